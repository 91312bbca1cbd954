/*
 * Runs receptions through the main window against a PanelEmulator that answers over a shared
 * PanelAdapterWire. devices() gives the window a factory that makes adapters on that wire, along
 * with a shared RecordingSleeper. waitForEnd() runs an event loop until the controller emits
 * receptionEnded or ten seconds pass. The tests cover a completed read, a cancel, a close during a
 * reception, and how long contents open in the two grids.
 */
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "DeskWindowFixture.h"
#include "desk/decode/JournalImageBuilder.h"
#include "desk/files/EventFile.h"
#include "desk/window/MainForm.h"
#include "platform/ui/TextGridView.h"
#include "support/GridViewChecks.h"
#include "support/panel/PanelAdapter.h"
#include "support/panel/PanelEmulator.h"
#include "tests/desk/link/ReceptionTextsAsShown.h"
#include "tools/sample/SampleJournals.h"

namespace desk {
namespace {

class ReceptionTest : public testing::DeskWindowFixture {
 protected:
  // The window calls makeAdapter whenever it needs an adapter, so each one is built on the
  // fixture's wire.
  ReceptionDevices devices() {
    ReceptionDevices d;
    d.makeAdapter = [this] { return wire.makeAdapter(); };
    d.sleeper = std::make_shared<testing_support::RecordingSleeper>();
    return d;
  }
  // Returns true at once when no reception is running. Otherwise it returns whether the controller
  // has stopped, so a timeout yields false.
  bool waitForEnd(TMainForm& w) {
    auto* controller = w.findChild<ReceptionController*>();
    if (!controller->receiving()) return true;
    QEventLoop loop;
    QObject::connect(controller, &ReceptionController::receptionEnded, &loop, &QEventLoop::quit);
    // A ten-second cap makes a stuck worker fail the test instead of hanging it.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return !controller->receiving();
  }

  testing_support::PanelAdapterWire wire;
};

// The emulator serves an image of three records and is started before the read. JournalSaved is
// set first so the test can show that a reception clears it. The page control stays disabled while
// the reception runs.
TEST_F(ReceptionTest, ReadButtonBringsTheDecodedJournalIntoTheGrid) {
  testing::JournalImageBuilder image;
  testing::RecordFields event;
  event.code = 3;
  event.number = 4;
  event.section = 2;
  image.header(3, 1).room(2, 8).record(0, event).record(1, event).record(2, event);
  testing_support::PanelEmulator panel(wire, image.bytes());
  panel.start();
  TMainForm w(context(), devices());
  w.JournalSaved = true;

  find<QPushButton>(w, "ReadButton")->click();
  EXPECT_FALSE(find<QTabWidget>(w, "PageControl1")->isEnabled());
  ASSERT_TRUE(waitForEnd(w));

  // A header row plus the three received records.
  ASSERT_EQ(w.journalGrid().rows(), 4);
  EXPECT_EQ(w.journalGrid().rowTexts(3),
            QStringList({" 3", "01.01.09", "12:00:00", "Снят", "раздел №2 (гараж)", "по коду №4", ""}));
  EXPECT_EQ(w.statusText(), reception_texts::completeStatus(3));
  EXPECT_TRUE(w.JournalRead);
  EXPECT_FALSE(w.JournalSaved);
  EXPECT_TRUE(find<QPushButton>(w, "ReadButton")->isEnabled());
  EXPECT_FALSE(find<QPushButton>(w, "CancelButton")->isEnabled());
  EXPECT_TRUE(find<QTabWidget>(w, "PageControl1")->isEnabled());
  panel.join();
}

// Cancel enables the pages again at once, but Read stays disabled through a page switch until the
// worker has ended. Only then does the cancelled status appear.
TEST_F(ReceptionTest, SwitchingPagesAfterACancelLeavesReadDisabledUntilTheWorkerHasEnded) {
  TMainForm w(context(), devices());  // no panel on the wire: the worker keeps hunting
  auto* read = find<QPushButton>(w, "ReadButton");
  auto* pages = find<QTabWidget>(w, "PageControl1");

  read->click();
  find<QPushButton>(w, "CancelButton")->click();
  ASSERT_TRUE(pages->isEnabled());
  pages->setCurrentIndex(1);
  EXPECT_FALSE(read->isEnabled());
  EXPECT_FALSE(find<QPushButton>(w, "SaveButton")->isEnabled());

  ASSERT_TRUE(waitForEnd(w));
  EXPECT_TRUE(read->isEnabled());
  EXPECT_EQ(w.statusText(), reception_texts::kCancelledStatus);
}

// Closing stops the worker without showing any box, and the status line still shows the receiving
// text.
TEST_F(ReceptionTest, ClosingDuringAReceptionStopsTheWorkerWithoutAsking) {
  TMainForm w(context(), devices());
  w.show();
  find<QPushButton>(w, "ReadButton")->click();
  auto* controller = w.findChild<ReceptionController*>();
  ASSERT_TRUE(controller->receiving());

  EXPECT_TRUE(w.close());
  // Lets the stop request reach the controller before receiving() is checked.
  QCoreApplication::processEvents();

  EXPECT_FALSE(controller->receiving());
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(w.statusText(), reception_texts::kReceiving);
}

// The user scrolls each grid to its newest rows before the next content comes: every number is
// drawn whole, and every new content (a file, a reception, a filter result) opens at its first
// row.
TEST_F(ReceptionTest, EveryNumberIsDrawnWholeAndEachNewContentOpensAtItsFirstRow) {
  // Builds 12000 alarm lines in section 1 from RPD 5 for a long event file.
  QStringList events;
  for (int n = 0; n < 12000; ++n) {
    events.append(RowLine({"01.12.09", "10:00:00", "Тревога", "раздел №1 ", "Тревога:", "РПД №5"}));
  }
  ASSERT_TRUE(EventFile::save(folder.file("long.mes"), events).ok);
  TMainForm w(context(), devices());
  w.resize(800, 600);
  w.show();
  auto* journal = find<platform::TextGridView>(w, "StringGrid1");
  auto* report = find<platform::TextGridView>(w, "StringGrid2");
  // Queues the file name for the open dialog and then triggers Open. The grid must hold a header
  // plus 12000 rows and open at its first row.
  auto open = [&] {
    dialogs.fileNames.push_back(folder.file("long.mes"));
    find<QAction>(w, "Open")->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(w.journalGrid().rows(), 12001);
    EXPECT_TRUE(testing_support::showsFirstRow(*journal));
    EXPECT_TRUE(testing_support::drawnWhole(*journal, 12000));
  };
  open();

  // A reception of a whole image over the long file.
  ASSERT_TRUE(testing_support::scrollToEnd(*journal));
  // The received sample image replaces the long file with 968 events, again shown from the first
  // row.
  testing_support::PanelEmulator panel(wire, sample_data::deskJournalImage());
  panel.start();
  find<QPushButton>(w, "ReadButton")->click();
  ASSERT_TRUE(waitForEnd(w));
  panel.join();
  QCoreApplication::processEvents();
  ASSERT_EQ(w.journalGrid().rows(), 969);
  EXPECT_EQ(w.journalGrid().cell(0, 968), " 968");
  EXPECT_TRUE(testing_support::showsFirstRow(*journal));
  EXPECT_TRUE(testing_support::drawnWhole(*journal, 968));

  ASSERT_TRUE(testing_support::scrollToEnd(*journal));
  w.JournalSaved = true;
  open();

  // The same filter result twice, the grid scrolled to its end in between.
  find<QCheckBox>(w, "ByEvent")->click();
  find<QCheckBox>(w, "Alarm")->click();
  for (int search = 0; search < 2; ++search) {
    find<QPushButton>(w, "RunSearch")->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(w.reportGrid().rows(), 12001);
    EXPECT_TRUE(testing_support::showsFirstRow(*report)) << search;
    EXPECT_TRUE(testing_support::drawnWhole(*report, 12000)) << search;
    ASSERT_TRUE(testing_support::scrollToEnd(*report));
  }
}

}  // namespace
}  // namespace desk
