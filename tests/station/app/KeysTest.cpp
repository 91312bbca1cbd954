/*
 * Drives the three system windows and the boot window with key events, sent straight to one
 * widget, and checks what each key does. Escape must leave every window and its journal on screen.
 * Return and Enter in the filter controls must not run a report, while a click or Space on the
 * report button does. On the boot window, Return and Enter press whichever button has focus. The
 * fixture's TearDown rejects each window, then queues a Yes answer before closing the boot window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "StationFixture.h"

using namespace station;
using platform::DialogAnswer;
using station_app_test::StationFixture;

namespace {

// A key as the user types it into one widget: press and release, unhandled parts travelling up
// to the window.
void typeKey(QWidget* target, int key) {
  // sendEvent delivers each event synchronously, so a check right after typeKey already sees its
  // whole effect.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

class Keys : public StationFixture {
 protected:
  void TearDown() override {
    for (SystemTypeWindow* w : windows()) w->reject();
    dialogs.answers = {DialogAnswer::Yes};
    app->bootForm().close();
    StationFixture::TearDown();
  }
  std::vector<SystemTypeWindow*> windows() { return {&app->MainFormQ(), &app->MainFormNX(), &app->MainForm()}; }
  // Each window has one of the two name edits, and the other member is null; the non-null one is
  // returned.
  static QLineEdit* nameEdit(SystemTypeWindow& w) { return w.PartNameEdit ? w.PartNameEdit : w.ObjNameEdit; }
  // Counts the boxes whose text is exactly the "nothing found" message, so each report run that
  // finds no record adds one to the count.
  std::size_t reportMisses() const {
    std::size_t n = 0;
    for (const auto& box : dialogs.boxes) n += box.text == "Не найдено записей, соответствующих критерию отбора!";
    return n;
  }
};

TEST_F(Keys, EscapeLeavesEachSystemWindowAndItsJournalOnScreen) {
  for (SystemTypeWindow* w : windows()) {
    SCOPED_TRACE(w->variant().formName.toStdString());
    w->show();
    // A marker cell: if Escape cleared or closed the journal, the check after the loop would fail.
    w->journalGrid().setCell(3, 1, QStringLiteral("12.03.24"));
    // Escape on the window, in an editable combo box and in the name edit.
    w->BySystem->click();
    w->Rpu->click();
    w->ByZone->click();
    for (QWidget* target :
         {static_cast<QWidget*>(w), static_cast<QWidget*>(w->RpuCmB), static_cast<QWidget*>(nameEdit(*w))}) {
      typeKey(target, Qt::Key_Escape);
      EXPECT_TRUE(w->isVisible()) << target->objectName().toStdString();
    }
    EXPECT_EQ(w->journalGrid().cell(3, 1), "12.03.24");
    // The close box still closes it.
    w->close();
    EXPECT_FALSE(w->isVisible());
  }
}

TEST_F(Keys, EnterInTheFilterControlsDoesNotRunTheReportButClickAndSpaceDo) {
  for (SystemTypeWindow* w : windows()) {
    SCOPED_TRACE(w->variant().formName.toStdString());
    dialogs.boxes.clear();
    w->show();
    w->MainPageC->setCurrentIndex(1);  // the filter page, where the report button is on view
    w->ByZone->click();
    ASSERT_TRUE(w->CreateReportButton->isEnabled());
    nameEdit(*w)->setText(QStringLiteral("склад"));
    for (QWidget* target :
         {static_cast<QWidget*>(nameEdit(*w)), static_cast<QWidget*>(w->ByZone), static_cast<QWidget*>(w)}) {
      // Both the main Return key and the keypad Enter key are tried on every target.
      for (int key : {Qt::Key_Return, Qt::Key_Enter}) typeKey(target, key);
    }
    // No report ran, since each run would have added one "nothing found" box.
    EXPECT_EQ(reportMisses(), 0u);
    EXPECT_TRUE(w->isVisible());
    w->CreateReportButton->click();
    EXPECT_EQ(reportMisses(), 1u);
    // Space pressed and released on the button clicks it, and runs the report a second time.
    typeKey(w->CreateReportButton, Qt::Key_Space);
    EXPECT_EQ(reportMisses(), 2u);
    w->reject();
  }
}

TEST_F(Keys, EnterOnTheBootWindowPressesTheFocusedContinueButton) {
  BootForm& boot = app->bootForm();
  boot.show();
  SystemTypeWindow* shown = nullptr;
  // Records the window the boot form shows, and queues its reject, so the next key can show it
  // again.
  QObject::connect(&boot, &BootForm::systemWindowShown, [&](SystemTypeWindow* w) {
    shown = w;
    QTimer::singleShot(0, w, [w] { w->reject(); });
  });
  // Choosing item 2 and running the click handler leaves focus on the continue button, as the
  // assertion requires.
  boot.SysTypeRdG->setItemIndex(2);
  boot.SysTypeRdGClick();
  ASSERT_EQ(boot.focusWidget(), boot.BootButton);
  typeKey(boot.BootButton, Qt::Key_Return);
  EXPECT_EQ(shown, &app->MainFormQ());
  // Reset, so the Enter key has to show the window by itself.
  shown = nullptr;
  typeKey(boot.BootButton, Qt::Key_Enter);
  EXPECT_EQ(shown, &app->MainFormQ());
}

TEST_F(Keys, EnterOnTheFocusedExitButtonAsksTheExitQuestion) {
  BootForm& boot = app->bootForm();
  boot.show();
  boot.ExitButton->setFocus();
  ASSERT_EQ(boot.focusWidget(), boot.ExitButton);
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    dialogs.boxes.clear();
    // Answering No keeps the boot window open, so the next key can be tried on it.
    dialogs.answers = {DialogAnswer::No};
    QTest::keyClick(boot.focusWidget(), key);
    ASSERT_EQ(dialogs.boxes.size(), 1u) << key;
    expectExitQuestion(dialogs.boxes.front());
    EXPECT_TRUE(boot.isVisible()) << key;
  }
}

}  // namespace
