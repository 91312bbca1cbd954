#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "station/app/StationApplication.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/usbdevice/UsbDeviceEmulator.h"

namespace station_app_test {

using namespace station;

// A whole program in a temporary program folder, started from another current folder.
class StationFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_startFolder = QDir::currentPath();
    // The program's temporary files (exported workbooks) stay in the test's own folder.
    m_tmpDir = qgetenv("TMPDIR");
    QDir(dir.path()).mkdir("tmp");
    qputenv("TMPDIR", QFile::encodeName(dir.file("tmp")));
    dir.write("JournalStation.INI", language.isEmpty() ? QString() : "[Lang]\r\nDefault=" + language + "\r\n");
    dir.write("rusmess.lng", "1218 \"Внимание\"\n1324 \"Выйти?\"\n1242 \"Дата\"\n1247 \"Источник\"\n");
    app = std::make_unique<StationApplication>(StationServices{
        dialogs, shell, bus, sleeper, platform::ProgramPaths{dir.path(), dir.file("JournalStation")}, tables, today});
  }
  void TearDown() override {
    app.reset();
    QDir::setCurrent(m_startFolder);
    if (m_tmpDir.isEmpty()) {
      qunsetenv("TMPDIR");
    } else {
      qputenv("TMPDIR", m_tmpDir);
    }
  }

  void pressKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget() && QApplication::focusWidget()->window() == window
                          ? QApplication::focusWidget()
                          : window;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
  }

  // The boot window's exit question, in the test's own message library (entries 324 and 218).
  static void expectExitQuestion(const platform::MessageBoxRequest& box) {
    EXPECT_EQ(box.text, "Выйти?");
    EXPECT_EQ(box.caption, "Внимание");
    EXPECT_EQ(box.buttons, platform::DialogButtons::YesNo);
    EXPECT_EQ(box.icon, platform::DialogIcon::Question);
    EXPECT_EQ(box.defaultButton, 1);
  }

  // Opens the chosen window through the boot window, runs `whileShown` in it and closes it again.
  SystemTypeWindow* chooseAndOpen(int item, const std::function<void(SystemTypeWindow&)>& whileShown = {}) {
    SystemTypeWindow* shown = nullptr;
    auto c = QObject::connect(&app->bootForm(), &BootForm::systemWindowShown, [&](SystemTypeWindow* w) {
      shown = w;
      QTimer::singleShot(0, w, [w, &whileShown] {
        if (whileShown) whileShown(*w);
        w->reject();
      });
    });
    app->bootForm().SysTypeRdG->setItemIndex(item);
    app->bootForm().SysTypeRdGClick();
    app->bootForm().BootButtonClick();
    QObject::disconnect(c);
    return shown;
  }

  QString language = "Russian";
  QDate today{2031, 3, 14};
  testing_support::TempFolder dir;
  testing_support::ScriptedDialogs dialogs;
  testing_support::RecordingShell shell;
  testing_support::EmulatedDeviceBus bus;
  testing_support::RecordingSleeper sleeper;
  LanguageTables tables;
  std::unique_ptr<StationApplication> app;

 private:
  QString m_startFolder;
  QByteArray m_tmpDir;
};

// A program whose language, the filter words included, is in force, so that reports find rows.
class StationWithFilterWords : public StationFixture {
 protected:
  void SetUp() override {
    StationFixture::SetUp();
    QFile::copy(QStringLiteral(JOURNAL_BIN_DIR "/BySort.lng"), dir.file("BySort.lng"));
    app->bootForm().show();  // applies the language: the filter words
  }
  void TearDown() override {
    dialogs.answers = {platform::DialogAnswer::Yes};
    app->bootForm().close();
    StationFixture::TearDown();
  }
};

// A report of every day the period combos can give.
inline void reportWholePeriod(SystemTypeWindow& w) {
  w.ByDate->click();
  for (QComboBox* from : {w.DateFrom, w.MonthFrom, w.YearFrom}) from->setCurrentIndex(0);
  for (QComboBox* to : {w.DateTo, w.MonthTo, w.YearTo}) to->setCurrentIndex(to->count() - 1);
  w.CreateReportButton->click();
}

}  // namespace station_app_test
