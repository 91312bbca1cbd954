#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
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

  // A name the user may pick that cannot be read as a file, and the box that says so.
  QString unreadableFile() {
    QDir(folder.path()).mkdir("dir.mes");
    return folder.file("dir.mes");
  }
  static QString cannotOpen(const QString& path) { return "Не удаётся открыть файл \"" + path + "\". Is a directory"; }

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
