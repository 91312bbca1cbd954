#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "DeskWindowFixture.h"
#include "desk/decode/JournalImageBuilder.h"
#include "desk/window/MainForm.h"
#include "support/panel/PanelAdapter.h"
#include "support/panel/PanelEmulator.h"
#include "tests/desk/link/ReceptionTextsAsShown.h"

namespace desk {
namespace {

class ReceptionTest : public testing::DeskWindowFixture {
 protected:
  ReceptionDevices devices() {
    ReceptionDevices d;
    d.makeAdapter = [this] { return wire.makeAdapter(); };
    d.sleeper = std::make_shared<testing_support::RecordingSleeper>();
    return d;
  }
  bool waitForEnd(TMainForm& w) {
    auto* controller = w.findChild<ReceptionController*>();
    if (!controller->receiving()) return true;
    QEventLoop loop;
    QObject::connect(controller, &ReceptionController::receptionEnded, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return !controller->receiving();
  }

  testing_support::PanelAdapterWire wire;
};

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

TEST_F(ReceptionTest, ClosingDuringAReceptionStopsTheWorkerWithoutAsking) {
  TMainForm w(context(), devices());
  w.show();
  find<QPushButton>(w, "ReadButton")->click();
  auto* controller = w.findChild<ReceptionController*>();
  ASSERT_TRUE(controller->receiving());

  EXPECT_TRUE(w.close());
  QCoreApplication::processEvents();

  EXPECT_FALSE(controller->receiving());
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(w.statusText(), reception_texts::kReceiving);
}

}  // namespace
}  // namespace desk
