#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <cerrno>

#include "StationFixture.h"
#include "platform/FailureTexts.h"
#include "support/CaseNames.h"

using platform::DialogAnswer;

namespace {

// The boxes of the program's own failures, with the shipped message libraries, in the language
// the INI file chooses; the system's reason stays as the system gives it (in the toolkit's
// translation, when it has one).
struct FailureCase {
  const char* name;
  const char* iniValue;
  const char* notSaved;    // %1 the file
  const char* notAReport;  // %1 the file
};

class FailureBoxes : public station_app_test::StationFixture, public ::testing::WithParamInterface<FailureCase> {
 protected:
  FailureBoxes() { language = QString::fromUtf8(GetParam().iniValue); }
  void SetUp() override {
    StationFixture::SetUp();
    for (const char* name : {"rusmess.lng", "engmess.lng"}) {
      QFile::remove(dir.file(name));
      ASSERT_TRUE(QFile::copy(QStringLiteral(JOURNAL_BIN_DIR "/") + name, dir.file(name))) << name;
    }
    app->bootForm().show();  // applies the language
  }
  void TearDown() override {
    dialogs.answers = {DialogAnswer::Yes};
    app->bootForm().close();
    StationFixture::TearDown();
    platform::useFailureFormats({});
  }
};

TEST_P(FailureBoxes, SpeakTheLanguageTheIniChooses) {
  station::SystemTypeWindow& q = app->MainFormQ();
  const QString unwritable = dir.file("no such folder/journal.rpt");
  dialogs.fileNames = {unwritable};
  q.SaveButton->click();

  const QString empty = dir.writeBytes("empty.rpt", "");
  dialogs.fileNames = {empty};
  q.OpenButton->click();

  EXPECT_EQ(dialogs.texts().join(" | ").toStdString(),
            QStringList({QString::fromUtf8(GetParam().notSaved).arg(unwritable) + ". " + platform::systemReason(ENOENT),
                         QString::fromUtf8(GetParam().notAReport).arg(empty)})
                .join(" | ")
                .toStdString());
}

INSTANTIATE_TEST_SUITE_P(Languages, FailureBoxes,
                         ::testing::Values(FailureCase{"Russian", "Russian", "Не удаётся создать файл \"%1\"",
                                                       "Файл \"%1\" не является файлом отчёта: он пуст."},
                                           FailureCase{"English", "English", "Cannot create file \"%1\"",
                                                       "The file \"%1\" is not a report file: it is empty."},
                                           // The windows keep their Russian design texts, and so do these boxes.
                                           FailureCase{"NoLanguage", "", "Не удаётся создать файл \"%1\"",
                                                       "Файл \"%1\" не является файлом отчёта: он пуст."}),
                         testing_support::byName);

}  // namespace
