/*
 * Checks that Qt's own message box buttons follow the language chosen in the INI once the boot
 * form applies it. Cases cover Russian, English, Russian again and no language at all. Each case
 * shows the boot form, builds a plain QMessageBox and compares its Yes and No texts; TearDown
 * answers the exit question before closing.
 */
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>

#include "StationFixture.h"
#include "support/CaseNames.h"

using platform::DialogAnswer;

namespace {

struct ToolkitCase {
  const char* name;
  const char* iniValue;
  const char* yes;
  const char* no;
};

class ToolkitTexts : public station_app_test::StationFixture, public ::testing::WithParamInterface<ToolkitCase> {
 protected:
  // The constructor runs before SetUp, so the language is set in time to be written into the INI.
  ToolkitTexts() { language = QString::fromUtf8(GetParam().iniValue); }
  void TearDown() override {
    dialogs.answers = {DialogAnswer::Yes};
    app->bootForm().close();
    StationFixture::TearDown();
  }
};

QString shownText(QMessageBox& box, QMessageBox::StandardButton button) {
  // Mnemonic ampersands are removed so that only the visible text is compared.
  return box.button(button)->text().remove(u'&');
}

TEST_P(ToolkitTexts, AYesNoBoxSpeaksTheLanguageTheIniChooses) {
  // A box of the toolkit's own asked for after the language was applied.
  app->bootForm().show();
  QMessageBox box(QMessageBox::Question, QStringLiteral("c"), QStringLiteral("t"), QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(shownText(box, QMessageBox::Yes), QString::fromUtf8(GetParam().yes));
  EXPECT_EQ(shownText(box, QMessageBox::No), QString::fromUtf8(GetParam().no));
}

// Russian first: run in one process, the languages after it must not keep its translation.
INSTANTIATE_TEST_SUITE_P(Languages, ToolkitTexts,
                         ::testing::Values(ToolkitCase{"Russian", "Russian", "Да", "Нет"},
                                           ToolkitCase{"English", "English", "Yes", "No"},
                                           ToolkitCase{"RussianAgain", "Russian", "Да", "Нет"},
                                           ToolkitCase{"NoLanguage", "", "Yes", "No"}),
                         testing_support::byName);

}  // namespace
