#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QWidget>

#include "desk/window/DeskContext.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

namespace desk::testing {

// A fresh start folder and fresh doubles for each test.
class DeskWindowFixture : public ::testing::Test {
 protected:
  DeskContext context(QDate today = QDate(2009, 12, 5)) { return DeskContext{dialogs, shell, folder.path(), today}; }

  template <typename T>
  static T* find(const QObject& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  testing_support::ScriptedDialogs dialogs;
  testing_support::RecordingShell shell;
  testing_support::TempFolder folder;
};

}  // namespace desk::testing
