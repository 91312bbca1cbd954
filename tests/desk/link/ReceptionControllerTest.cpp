/*
 * Tests for desk::ReceptionController that run whole receptions against a fake window and one of
 * three lines: a scripted COM port, a pseudo-terminal pair driven by a panel emulator, or an
 * emulated adapter wire. Each test first sets up fixture state (window controls, port script, wire
 * faults, sleeper), then builds a controller from devices(), clicks Read and runs the event loop
 * in waitForEnd until receptionEnded. It then checks what the window was told: decoded journals,
 * status texts, message boxes, progress and button states. The port factory checks `pty` each time
 * it is called, but the sleeper is copied when devices() runs, so `workerSleeper` must be set
 * before the controller is built.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <semaphore>

#include "desk/link/ReceptionController.h"
#include "platform/TextGrid.h"
#include "platform/serial/SerialPort.h"
#include "support/CaseNames.h"
#include "support/ScriptedDialogs.h"
#include "support/panel/PanelAdapter.h"
#include "support/panel/PanelEmulator.h"
#include "support/panel/PtyPair.h"
#include "tests/desk/link/ReceptionFakes.h"
#include "tests/desk/link/ReceptionTextsAsShown.h"

using testing_support::PanelAdapterWire;
using testing_support::PanelBehaviour;
using testing_support::PanelEmulator;
using testing_support::panelFrame;
using testing_support::panelImage;
using testing_support::PtyPair;

namespace {

// The main window as the reception sees it: its controls are plain state.
class FakeWindow final : public desk::ReceptionWindow {
 public:
  // Control state the controller reads or sets. The defaults are chosen so that each change the
  // controller makes shows up, e.g. journalSaved starts true so a test can see it turn false.
  bool comChosen = true;
  int portIndex = 0;
  int speed = 0;
  bool readEnabled = true;
  bool cancelEnabled = false;
  bool pagesEnabled = true;
  bool portNumberEnabled = true;
  bool speedEnabled = true;
  bool busy = false;
  int journalPageShown = 0;
  int progress = 0;
  // Every percentage ever set, so a test can find a value in the middle (50) even though the
  // reception ends with the progress back at 0.
  std::vector<int> progressSeen;
  // Appended to, never replaced, so tests can check both last() and whether a text appeared at any
  // time.
  QStringList statusTexts;
  platform::TextGrid grid1{7, 15};
  platform::TextGrid grid2{7, 15};
  testing_support::ScriptedDialogs boxes;
  std::vector<desk::ReceivedJournal> decoded;
  bool journalRead = false;
  bool journalSaved = true;

  bool comPortChosen() const override { return comChosen; }
  int portNumberIndex() const override { return portIndex; }
  int speedIndex() const override { return speed; }
  void setReadButtonEnabled(bool enabled) override { readEnabled = enabled; }
  void setCancelButtonEnabled(bool enabled) override { cancelEnabled = enabled; }
  void setPageControlEnabled(bool enabled) override { pagesEnabled = enabled; }
  void setPortNumberEnabled(bool enabled) override { portNumberEnabled = enabled; }
  void setSpeedEnabled(bool enabled) override { speedEnabled = enabled; }
  void showJournalPage() override { ++journalPageShown; }
  void setBusyCursor(bool on) override { busy = on; }
  void setProgress(int percent) override {
    progress = percent;
    progressSeen.push_back(percent);
  }
  void setStatusText(const QString& text) override { statusTexts << text; }
  platform::TextGrid& journalGrid() override { return grid1; }
  platform::TextGrid& reportGrid() override { return grid2; }
  platform::Dialogs& dialogs() override { return boxes; }
  void decodeJournalImage(desk::ReceivedJournal journal) override { decoded.push_back(std::move(journal)); }
  void setJournalRead(bool read) override { journalRead = read; }
  void setJournalSaved(bool saved) override { journalSaved = saved; }
};

// A COM port whose time-outs pass at once: reads take a script, writes are echoed.
struct ScriptedPortState {
  std::deque<std::uint8_t> incoming;
  QString openedPath;
  int baudRate = 0;
  int purges = 0;
  bool closed = false;
  bool refusesSpeed = false;  // the line cannot be set to the speed asked for
  // Running total of bytes written over the whole reception, handed to afterWrite; a test can stop
  // the worker at an exact byte count.
  std::size_t written = 0;
  // Called on the worker thread after each write, with the bytes written so far.
  std::function<void(std::size_t)> afterWrite;
};

class ScriptedPort final : public platform::SerialPort {
 public:
  explicit ScriptedPort(std::shared_ptr<ScriptedPortState> state) : m_state(std::move(state)) {}
  bool open(const QString& path) override {
    m_state->openedPath = path;
    return true;
  }
  // The port counts as open until close(); open() never fails here.
  bool isOpen() const override { return !m_state->closed; }
  bool setLineSettings(const platform::LineSettings& settings) override {
    if (m_state->refusesSpeed) return false;
    m_state->baudRate = settings.baudRate;
    return true;
  }
  platform::LineSettings lineSettings() const override { return {}; }
  bool setTimeouts(const platform::SerialTimeouts&) override { return true; }
  bool setDtr(bool) override { return true; }
  bool setRts(bool) override { return true; }
  bool purge(unsigned) override {
    ++m_state->purges;
    return true;
  }
  // Gives at most buffer.size() bytes from the front of `incoming` and 0 at once when the script
  // is used up, which is what lets silent-line tests end without real time-outs; after close() it
  // gives -1.
  std::ptrdiff_t read(std::span<std::uint8_t> buffer) override {
    if (m_state->closed) return -1;
    std::size_t count = 0;
    for (; count < buffer.size() && !m_state->incoming.empty(); ++count) {
      buffer[count] = m_state->incoming.front();
      m_state->incoming.pop_front();
    }
    return static_cast<std::ptrdiff_t>(count);
  }
  std::ptrdiff_t write(std::span<const std::uint8_t> bytes) override {
    // The echo goes in front of the frames still queued, so the controller reads back what it
    // wrote before the next scripted frame, as on a line that echoes.
    m_state->incoming.insert(m_state->incoming.begin(), bytes.begin(), bytes.end());
    m_state->written += bytes.size();
    if (m_state->afterWrite) m_state->afterWrite(m_state->written);
    return static_cast<std::ptrdiff_t>(bytes.size());
  }
  void close() override { m_state->closed = true; }
  // Gives the error text only for the refused-speed case; the warning test for that case looks for
  // exactly this text.
  QString lastError() const override { return m_state->refusesSpeed ? QStringLiteral("Invalid argument") : QString(); }

 private:
  // Shared with the fixture, so the test can read what happened after the controller has destroyed
  // the port.
  std::shared_ptr<ScriptedPortState> m_state;
};

class ReceptionControllerTest : public ::testing::Test {
 protected:
  desk::ReceptionDevices devices() {
    desk::ReceptionDevices devices;
    // Chooses a termios port on the pty's slave when a pty exists; otherwise it chooses a
    // ScriptedPort on the fixture's shared state. The choice is made at each call, not when
    // devices() runs.
    devices.makeSerialPort = [this]() -> std::unique_ptr<platform::SerialPort> {
      if (pty) return platform::makeTermiosSerialPort();
      return std::make_unique<ScriptedPort>(port);
    };
    // The silent-line test sets port index 2 and expects "com3" to be opened.
    devices.comDevicePath = [this](int n) { return pty ? pty->slavePath() : QStringLiteral("com%1").arg(n); };
    devices.makeAdapter = [this] { return wire.makeAdapter(); };
    // The sleeper is taken now, so a workerSleeper set after this call has no effect on that
    // controller.
    devices.sleeper = workerSleeper ? workerSleeper : sleeper;
    return devices;
  }

  // Runs the window thread's event loop until the reception has ended.
  bool waitForEnd(desk::ReceptionController& controller, int milliseconds = 10000) {
    // A reception that has already ended counts as success, since the signal would never come.
    if (!controller.receiving()) return true;
    QEventLoop loop;
    QObject::connect(&controller, &desk::ReceptionController::receptionEnded, &loop, &QEventLoop::quit);
    // The time-out only quits the loop; the result comes from receiving(), so a reception that ran
    // too long gives false.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return !controller.receiving();
  }

  // The panel's end of the line the window chooses: the adapter's wire, or a fresh pty for the
  // COM port (nothing when none could be had).
  testing_support::PanelLine* chooseLine(bool adapter) {
    // The window choice must agree with the line handed back, since the controller picks its
    // device from comChosen.
    window.comChosen = !adapter;
    if (adapter) return &wire;
    pty = std::make_unique<PtyPair>();
    // Tests assert that this is non-null, so a machine without ptys fails the test instead of
    // crashing it.
    return pty->ok() ? pty.get() : nullptr;
  }

  // Appends blocks 0 to count-1 of the image to the port script, in order. Each block yields 128
  // decoded bytes: three frames of image 100 give the 384 bytes the partial test expects.
  void addFrames(const std::vector<std::uint8_t>& image, int count) {
    for (int block = 0; block < count; ++block) {
      const auto frame = panelFrame(image, block);
      port->incoming.insert(port->incoming.end(), frame.begin(), frame.end());
    }
  }

  // A frame of an earlier transfer waits on the line when the reception starts: the purge drops
  // it, so block 0 comes from the panel.
  void receiveAfterAFrameLeftOn(testing_support::PanelLine& line) {
    // Sent before the emulator starts, from a different image (7), so a stale frame taken as block
    // 0 would show up as a mismatch in the first 640 bytes.
    line.send(panelFrame(panelImage(7), 0));
    const auto image = panelImage(0);
    PanelEmulator panel(line, image);
    desk::ReceptionController controller(window, devices());

    controller.ReadButtonClick();
    panel.start();
    ASSERT_TRUE(waitForEnd(controller));
    panel.join();

    ASSERT_EQ(window.decoded.size(), 1u);
    EXPECT_TRUE(window.decoded.front().complete);
    // Image 0 comes in 5 blocks of 128 bytes, hence 640.
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 640, window.decoded.front().image.begin()));
    // A wrong acknowledgement would mean the controller answered the stale frame.
    EXPECT_EQ(panel.wrongAcks(), 0);
  }

  FakeWindow window;
  // Records the fixed waits without sleeping, so scripted receptions run at full speed.
  std::shared_ptr<InstantSleeper> sleeper = std::make_shared<InstantSleeper>();
  std::shared_ptr<platform::Sleeper> workerSleeper;  // in place of `sleeper` when set
  // Starts empty, so a controller given only this port sees a silent line.
  std::shared_ptr<ScriptedPortState> port = std::make_shared<ScriptedPortState>();
  std::unique_ptr<PtyPair> pty;
  PanelAdapterWire wire;
};

}  // namespace

class PtyReception : public ReceptionControllerTest, public ::testing::WithParamInterface<int> {};

TEST_P(PtyReception, ReceivesAWholeJournalOverTheComLine) {
  // Parameter 0 is the first speed index (1200 baud) and 1 the second (4800); the slave's rate
  // must match.
  const int baudRate = GetParam() == 0 ? 1200 : 4800;
  window.speed = GetParam();
  pty = std::make_unique<PtyPair>();
  ASSERT_TRUE(pty->ok());
  const auto image = panelImage(8);
  PanelEmulator panel(*pty, image);
  // The emulator is started before Read is clicked, so the panel is already waiting on the line.
  panel.start();
  desk::ReceptionController controller(window, devices());

  controller.ReadButtonClick();
  // These button and status changes happen at once in ReadButtonClick, before the worker has done
  // anything.
  EXPECT_FALSE(window.readEnabled);
  EXPECT_TRUE(window.cancelEnabled);
  EXPECT_FALSE(window.pagesEnabled);
  EXPECT_EQ(window.statusTexts.last(), reception_texts::kReceiving);
  ASSERT_TRUE(waitForEnd(controller));
  // The receiver may end on the echo of the last acknowledgement byte before the panel has
  // counted that acknowledgement.
  panel.join();

  EXPECT_EQ(pty->slaveBaudRate(), baudRate);
  // An image of 8 events comes as 6 blocks, 768 bytes.
  EXPECT_EQ(panel.blocksAcknowledged(), 6);
  EXPECT_EQ(panel.wrongAcks(), 0);
  ASSERT_EQ(window.decoded.size(), 1u);
  const desk::ReceivedJournal& journal = window.decoded.front();
  EXPECT_TRUE(journal.complete);
  EXPECT_EQ(journal.blocksReceived, 6);
  EXPECT_TRUE(std::equal(image.begin(), image.begin() + 768, journal.image.begin()));
  EXPECT_EQ(window.statusTexts.last(), reception_texts::completeStatus(8));
  EXPECT_EQ(window.boxes.texts(), QStringList{reception_texts::completeMessage(8)});
  EXPECT_TRUE(window.readEnabled);
  EXPECT_FALSE(window.cancelEnabled);
  EXPECT_TRUE(window.pagesEnabled);
  EXPECT_TRUE(window.portNumberEnabled && window.speedEnabled);
  EXPECT_FALSE(window.busy);
  // The reception leaves the progress at 0, but 50 must have been shown along the way.
  EXPECT_EQ(window.progress, 0);
  EXPECT_TRUE(std::find(window.progressSeen.begin(), window.progressSeen.end(), 50) != window.progressSeen.end());
}

INSTANTIATE_TEST_SUITE_P(Speeds, PtyReception, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(info.param == 0 ? "Baud1200" : "Baud4800"); });

// Both grids are shrunk to two rows; cell (0,1) of the journal grid keeps its text while cell
// (4,1) of the report grid is emptied.
TEST_F(ReceptionControllerTest, StartingEmptiesTheGridsAndMarksTheJournalUnsaved) {
  window.grid1.setCell(0, 3, "   3");
  window.grid1.setCell(1, 3, "01.02.03");
  window.grid1.setCell(0, 1, "   1");
  window.grid2.setCell(4, 1, "zone");
  desk::ReceptionController controller(window, devices());

  controller.ReadButtonClick();

  EXPECT_TRUE(window.journalRead);
  EXPECT_FALSE(window.journalSaved);
  EXPECT_EQ(window.journalPageShown, 1);
  EXPECT_EQ(window.grid1.rows(), 2);
  EXPECT_EQ(window.grid1.cell(0, 1), "   1");
  EXPECT_EQ(window.grid2.rows(), 2);
  EXPECT_TRUE(window.grid2.cell(4, 1).isEmpty());
  // Lets the silent worker end before the fixture, and with it the window, is destroyed.
  ASSERT_TRUE(waitForEnd(controller));
}

TEST_F(ReceptionControllerTest, SilentComLineShowsTheSilenceAndDecodesNothing) {
  window.portIndex = 2;
  desk::ReceptionController controller(window, devices());

  controller.ReadButtonClick();
  ASSERT_TRUE(waitForEnd(controller));

  EXPECT_EQ(port->openedPath, "com3");
  EXPECT_TRUE(port->closed);
  // The scripted port expects exactly two purges over one silent reception.
  EXPECT_EQ(port->purges, 2);
  EXPECT_EQ(window.statusTexts.last(), reception_texts::kSilentStatus);
  EXPECT_EQ(window.boxes.texts(), QStringList{reception_texts::kSilentMessage});
  EXPECT_TRUE(window.decoded.empty());
  EXPECT_TRUE(window.readEnabled);
  EXPECT_FALSE(window.cancelEnabled);
  EXPECT_TRUE(window.pagesEnabled);
}

TEST_F(ReceptionControllerTest, AFrameLeftOnTheComLineIsNotTakenAsTheFirstBlock) {
  pty = std::make_unique<PtyPair>();
  ASSERT_TRUE(pty->ok());
  receiveAfterAFrameLeftOn(*pty);
}

// Three frames, then the script runs dry: the reception gives up as silent but still decodes the
// three blocks as a partial journal.
TEST_F(ReceptionControllerTest, SilenceAfterBlocksDecodesWhatWasReceived) {
  addFrames(panelImage(100), 3);
  desk::ReceptionController controller(window, devices());

  controller.ReadButtonClick();
  ASSERT_TRUE(waitForEnd(controller));

  ASSERT_EQ(window.decoded.size(), 1u);
  EXPECT_FALSE(window.decoded.front().complete);
  EXPECT_EQ(window.decoded.front().bytesReceived, 384u);
  EXPECT_EQ(window.boxes.texts(), QStringList{reception_texts::kSilentMessage});
  EXPECT_EQ(window.statusTexts.last(), reception_texts::kPartialStatus);
  EXPECT_TRUE(window.pagesEnabled);
}

// The pty has no panel on it, so the line stays silent until cancel.
TEST_F(ReceptionControllerTest, CancelOnlyAsksAndReadIsEnabledOnceTheWorkerHasEnded) {
  pty = std::make_unique<PtyPair>();
  ASSERT_TRUE(pty->ok());
  desk::ReceptionController controller(window, devices());
  controller.ReadButtonClick();
  // Lets the worker get into its reading before the cancel.
  QEventLoop pause;
  QTimer::singleShot(150, &pause, &QEventLoop::quit);
  pause.exec();

  controller.CancelButtonClick();
  // Cancel updates status and buttons at once, but Read stays off until the worker has really
  // ended.
  EXPECT_EQ(window.statusTexts.last(), reception_texts::kCancelledStatus);
  EXPECT_FALSE(window.cancelEnabled);
  EXPECT_TRUE(window.pagesEnabled);
  EXPECT_FALSE(window.readEnabled);
  controller.ReadButtonClick();  // still running: no second reception
  ASSERT_TRUE(waitForEnd(controller, 2000));

  EXPECT_TRUE(window.readEnabled);
  EXPECT_EQ(window.statusTexts.last(), reception_texts::kCancelledStatus);
  // A cancelled reception shows no box and decodes nothing, even though the line was silent.
  EXPECT_TRUE(window.boxes.boxes.empty());
  EXPECT_TRUE(window.decoded.empty());
  EXPECT_EQ(window.journalPageShown, 1);
}

TEST_F(ReceptionControllerTest, StopAndWaitEndsTheWorkerAndDropsItsEnding) {
  pty = std::make_unique<PtyPair>();
  ASSERT_TRUE(pty->ok());
  desk::ReceptionController controller(window, devices());
  controller.ReadButtonClick();

  controller.stopAndWait();
  // Delivers any ending the worker queued before it stopped; the test expects it to be dropped,
  // not shown.
  QCoreApplication::processEvents();

  EXPECT_FALSE(controller.receiving());
  EXPECT_TRUE(window.boxes.boxes.empty());
  EXPECT_TRUE(window.decoded.empty());
}

// One controller for both receptions: the adapter wire must be opened once, then set to 1200 and
// then 4800 baud.
TEST_F(ReceptionControllerTest, AdapterKeepsItsOpeningButTakesTheSpeedOfEachReception) {
  window.comChosen = false;
  desk::ReceptionController controller(window, devices());
  for (int speed : {0, 1}) {
    window.speed = speed;
    PanelEmulator panel(wire, panelImage(0));
    panel.start();
    controller.ReadButtonClick();
    ASSERT_TRUE(waitForEnd(controller));
    panel.join();
    // Image 0 comes as 5 blocks.
    EXPECT_EQ(panel.blocksAcknowledged(), 5);
    EXPECT_EQ(panel.wrongAcks(), 0);
  }

  EXPECT_EQ(wire.opens(), 1);
  EXPECT_EQ(wire.baudRates(), (std::vector<int>{1200, 4800}));
  ASSERT_EQ(window.decoded.size(), 2u);
  EXPECT_TRUE(window.decoded.back().complete);
  EXPECT_EQ(window.statusTexts.last(), reception_texts::completeStatus(0));
}

struct AdapterFault {
  const char* name;
  bool replug;     // pulled out and plugged in again between the two receptions
  int setUpFails;  // set-up calls that fail at the second reception
  // Counts of adapter opens and closes expected over both receptions.
  int opens;
  int closes;
};

class AdapterSetUp : public ReceptionControllerTest, public ::testing::WithParamInterface<AdapterFault> {};

// The first reception after a replug would otherwise go to the dead handle and end silent.
TEST_P(AdapterSetUp, AFailingSetUpCallOpensTheAdapterAfreshAndTheReceptionWorks) {
  const AdapterFault& c = GetParam();
  window.comChosen = false;
  desk::ReceptionController controller(window, devices());
  for (int reception = 0; reception < 2; ++reception) {
    if (reception == 1) {
      // A replug leaves the adapter handle the controller still holds dead; set-up failures make a
      // live handle refuse its settings.
      if (c.replug) wire.replug();
      wire.failNextSetUps(c.setUpFails);
    }
    PanelEmulator panel(wire, panelImage(0));
    panel.start();
    controller.ReadButtonClick();
    ASSERT_TRUE(waitForEnd(controller));
    panel.join();
    EXPECT_EQ(panel.blocksAcknowledged(), 5) << "reception " << reception;
  }

  EXPECT_EQ(wire.opens(), c.opens);
  EXPECT_EQ(wire.closes(), c.closes);
  ASSERT_EQ(window.decoded.size(), 2u);
  EXPECT_TRUE(window.decoded.back().complete);
  EXPECT_EQ(window.boxes.texts().count(reception_texts::kSilentMessage), 0);
}

// Replug alone and a single refused set-up each cost one reopen (2 opens, 1 close); both together
// cost two reopens (3 opens, 2 closes).
INSTANTIATE_TEST_SUITE_P(Adapter, AdapterSetUp,
                         ::testing::Values(AdapterFault{"Replugged", true, 0, 2, 1},
                                           AdapterFault{"SpeedRefused", false, 1, 2, 1},
                                           AdapterFault{"ReplugAndFirstSetUpRefused", true, 1, 3, 2}),
                         testing_support::byName);

TEST_F(ReceptionControllerTest, AnAdapterThatKeepsRefusingItsSetUpEndsSilentAndIsClosed) {
  window.comChosen = false;
  wire.failNextSetUps(100);
  desk::ReceptionController controller(window, devices());
  controller.ReadButtonClick();
  ASSERT_TRUE(waitForEnd(controller));

  // Two opens and two closes: the controller reopens the adapter once after the refusals, then
  // gives up and closes that handle as well.
  EXPECT_EQ(wire.opens(), 2);
  EXPECT_EQ(wire.closes(), 2);
  EXPECT_EQ(window.boxes.texts(), QStringList{reception_texts::kSilentMessage});
}

TEST_F(ReceptionControllerTest, AFrameLeftOnTheAdapterIsNotTakenAsTheFirstBlock) {
  window.comChosen = false;
  receiveAfterAFrameLeftOn(wire);
}

TEST_F(ReceptionControllerTest, AdapterIsOpenedAgainAfterAReadError) {
  window.comChosen = false;
  desk::ReceptionController controller(window, devices());
  // Reads fail during the first reception, which must end silent and close the adapter.
  wire.setFailReads(true);
  controller.ReadButtonClick();
  ASSERT_TRUE(waitForEnd(controller));
  EXPECT_EQ(window.boxes.texts(), QStringList{reception_texts::kSilentMessage});

  wire.setFailReads(false);
  PanelEmulator panel(wire, panelImage(0));
  panel.start();
  controller.ReadButtonClick();
  ASSERT_TRUE(waitForEnd(controller));

  // The second reception opens the adapter again after the close, hence 2 opens and 1 close.
  EXPECT_EQ(wire.opens(), 2);
  EXPECT_EQ(wire.closes(), 1);
  EXPECT_EQ(window.decoded.size(), 1u);
}

class CancelAtTheReceptionEnding : public ReceptionControllerTest, public ::testing::WithParamInterface<bool> {};

// The cancel click that is already on its way when the worker acknowledges the last block (or
// gives up on a silent line after some blocks) must not throw the journal away.
TEST_P(CancelAtTheReceptionEnding, ComesTooLateOnceTheEndingIsReachedAndTheButtonGoesOffBeforeTheWait) {
  const bool complete = GetParam();
  // Holds the worker at its 200 ms wait, which comes once the ending has been reached; every other
  // wait passes at once.
  auto holding = std::make_shared<HoldingSleeper>(200);
  // Set before the controller is built, because devices() copies the sleeper when it runs.
  workerSleeper = holding;
  // Image 8 in 6 frames gives a complete journal; 3 frames of image 100 give a silent line after 3
  // blocks.
  addFrames(panelImage(complete ? 8 : 100), complete ? 6 : 3);
  desk::ReceptionController controller(window, devices());
  // Declared after the controller so it is destroyed first: a failing assertion releases the
  // worker before the controller's destructor waits for it.
  const ReleaseOnExit release(*holding);

  controller.ReadButtonClick();
  ASSERT_TRUE(holding->waitUntilHeld(std::chrono::seconds(10)));
  ASSERT_TRUE(window.cancelEnabled);
  controller.CancelButtonClick();
  // The worker has reached its ending, so the cancel must not show the cancelled status.
  EXPECT_FALSE(window.statusTexts.contains(reception_texts::kCancelledStatus));
  QCoreApplication::processEvents();
  // Once the queued events have run, the cancel button is off while the worker is still held.
  EXPECT_FALSE(window.cancelEnabled);
  holding->release();
  ASSERT_TRUE(waitForEnd(controller));

  ASSERT_EQ(window.decoded.size(), 1u);
  EXPECT_EQ(window.decoded.front().complete, complete);
  EXPECT_EQ(window.decoded.front().blocksReceived, complete ? 6 : 3);
  EXPECT_EQ(window.statusTexts.last(), complete ? reception_texts::completeStatus(8) : reception_texts::kPartialStatus);
  EXPECT_FALSE(window.statusTexts.contains(reception_texts::kCancelledStatus));
  EXPECT_TRUE(window.readEnabled);
}

INSTANTIATE_TEST_SUITE_P(Endings, CancelAtTheReceptionEnding, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Complete" : "Partial"); });

// The cancel click that comes while the last acknowledgement is on the line: the panel gets it
// whole and counts the journal as delivered, so the program keeps the journal as well.
TEST_F(ReceptionControllerTest, ACancelWhileTheLastAcknowledgementIsSentComesTooLate) {
  // Image 0 comes as 5 frames, so the fifth acknowledgement is the last one.
  addFrames(panelImage(0), 5);
  std::binary_semaphore writing(0);
  std::binary_semaphore clicked(0);
  port->afterWrite = [&](std::size_t written) {
    // Each acknowledgement is 6 bytes (30 written in all), so 25 is four whole acknowledgements
    // plus the first byte of the last one. Only there does the worker stop, until the cancel has
    // been clicked.
    if (written != 4 * 6 + 1) return;
    writing.release();
    clicked.acquire();
  };
  desk::ReceptionController controller(window, devices());
  // Lets the worker go on whatever the test meets, before the controller waits for it.
  struct Release {
    std::binary_semaphore& clicked;
    ~Release() { clicked.release(); }
  } release{clicked};

  controller.ReadButtonClick();
  // Cancel is clicked only while the worker is inside the last acknowledgement.
  ASSERT_TRUE(writing.try_acquire_for(std::chrono::seconds(10)));
  controller.CancelButtonClick();
  clicked.release();
  ASSERT_TRUE(waitForEnd(controller));

  ASSERT_EQ(window.decoded.size(), 1u);
  EXPECT_TRUE(window.decoded.front().complete);
  EXPECT_EQ(window.statusTexts.last(), reception_texts::completeStatus(0));
  EXPECT_FALSE(window.statusTexts.contains(reception_texts::kCancelledStatus));
  // The whole last acknowledgement is still written after the cancel.
  EXPECT_EQ(port->written, 5u * 6u);
}

struct HangUpCase {
  const char* name;
  bool adapter;
  // With -1 no emulator is started and the test hangs the line up itself right after Read.
  int blocksBefore;  // -1: the line goes before the panel sends anything
};

class HangUp : public ReceptionControllerTest, public ::testing::WithParamInterface<HangUpCase> {};

// A line that hangs up gives 0 bytes at once, read after read; waited out to the hunt limit it
// would keep the reception (and a core) busy for 300 or 800 read time-outs.
TEST_P(HangUp, EndsTheReceptionAsAFailedReadWithinAReadTimeOut) {
  using Clock = std::chrono::steady_clock;
  const HangUpCase& c = GetParam();
  testing_support::PanelLine* line = chooseLine(c.adapter);
  ASSERT_NE(line, nullptr);
  std::optional<PanelEmulator> panel;
  if (c.blocksBefore >= 0) {
    PanelBehaviour behaviour;
    behaviour.hangUpAfter = c.blocksBefore;
    panel.emplace(*line, panelImage(100), behaviour);
    panel->start();
  }
  desk::ReceptionController controller(window, devices());

  controller.ReadButtonClick();
  // Used as the hang-up time only when the test hangs up itself; otherwise the emulator's own time
  // replaces it.
  Clock::time_point hungUp = Clock::now();
  if (!panel) line->hangUp();
  ASSERT_TRUE(waitForEnd(controller, 20000));
  const Clock::time_point ended = Clock::now();
  if (panel) {
    panel->join();
    hungUp = panel->hungUpAt();
  }

  // One read time-out is 100 or 110 ms; the bound leaves room for a loaded machine.
  EXPECT_LT(ended - hungUp, std::chrono::seconds(2));
  EXPECT_EQ(window.boxes.texts(), QStringList{reception_texts::kSilentMessage});
  EXPECT_TRUE(window.readEnabled);
  EXPECT_FALSE(window.cancelEnabled);
  // Only a hang-up after some blocks leaves a partial journal; a hang-up before any frame ends as
  // a silent line with nothing decoded.
  if (c.blocksBefore > 0) {
    ASSERT_EQ(window.decoded.size(), 1u);
    EXPECT_EQ(window.decoded.front().blocksReceived, c.blocksBefore);
    EXPECT_EQ(window.statusTexts.last(), reception_texts::kPartialStatus);
  } else {
    EXPECT_TRUE(window.decoded.empty());
    EXPECT_EQ(window.statusTexts.last(), reception_texts::kSilentStatus);
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, HangUp,
                         ::testing::Values(HangUpCase{"PtyBeforeAFrame", false, -1},
                                           HangUpCase{"PtyInsideTheThirdFrame", false, 2},
                                           HangUpCase{"AdapterUnpluggedBeforeAFrame", true, -1},
                                           HangUpCase{"AdapterUnpluggedInsideTheThirdFrame", true, 2}),
                         testing_support::byName);

class HangUpOnTheLastAcknowledgement : public ReceptionControllerTest, public ::testing::WithParamInterface<bool> {};

// The panel takes the last acknowledgement whole, counts the journal as delivered and the line
// goes before the acknowledgement's echo is back: the journal exists nowhere else now.
TEST_P(HangUpOnTheLastAcknowledgement, KeepsTheCompleteJournal) {
  testing_support::PanelLine* line = chooseLine(GetParam());
  ASSERT_NE(line, nullptr);
  PanelBehaviour behaviour;
  // Image 8 comes as 6 blocks, so the hang-up comes on the last acknowledgement.
  behaviour.hangUpOnAck = 6;  // the last of an image of 8 events
  const auto image = panelImage(8);
  PanelEmulator panel(*line, image, behaviour);
  panel.start();
  desk::ReceptionController controller(window, devices());

  controller.ReadButtonClick();
  ASSERT_TRUE(waitForEnd(controller));
  panel.join();

  EXPECT_EQ(panel.blocksAcknowledged(), 6);
  ASSERT_EQ(window.decoded.size(), 1u);
  EXPECT_TRUE(window.decoded.front().complete);
  EXPECT_EQ(window.decoded.front().blocksReceived, 6);
  EXPECT_TRUE(std::equal(image.begin(), image.begin() + 768, window.decoded.front().image.begin()));
  EXPECT_EQ(window.statusTexts.last(), reception_texts::completeStatus(8));
  EXPECT_EQ(window.boxes.texts(), QStringList{reception_texts::completeMessage(8)});
}

INSTANTIATE_TEST_SUITE_P(Lines, HangUpOnTheLastAcknowledgement, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "AdapterUnplugged" : "Pty"); });

namespace {
// Global because a Qt message handler is a plain function with nowhere else to put its texts.
QStringList g_warnings;
void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
  // Only warnings are kept; debug and info output from the reception does not count towards the
  // expected single warning.
  if (type == QtWarningMsg) g_warnings.append(text);
}

// Runs one reception to its end and gives what it wrote out as warnings; empty when it did not
// end. The window's own boxes stay in `window`.
QStringList receiveKeepingWarnings(desk::ReceptionController& controller, const std::function<bool()>& waitForEnd) {
  // The fixture's waitForEnd is passed in as a function because this free function cannot reach
  // the fixture.
  g_warnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
  controller.ReadButtonClick();
  const bool ended = waitForEnd();
  // The previous handler is put back before the return, so later tests log as usual.
  qInstallMessageHandler(previous);
  // When the reception did not end, a single marker text comes back, so the size check fails and
  // prints why.
  return ended ? g_warnings : QStringList{QStringLiteral("<the reception did not end>")};
}
}  // namespace

// The window says only that the panel did not send; why the port did not open is written out.
TEST_F(ReceptionControllerTest, APortThatDoesNotOpenEndsSilentAtOnceAndTellsWhy) {
  pty = std::make_unique<PtyPair>();
  ASSERT_TRUE(pty->ok());
  // A second port holds the slave open first, so the controller's own open fails.
  auto otherProgram = platform::makeTermiosSerialPort();
  ASSERT_TRUE(otherProgram->open(pty->slavePath()));
  desk::ReceptionController controller(window, devices());

  const auto start = std::chrono::steady_clock::now();
  const QStringList warnings = receiveKeepingWarnings(controller, [&] { return waitForEnd(controller); });

  // No read time-outs may be spent on a port that never opened.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(window.boxes.texts(), QStringList{reception_texts::kSilentMessage});
  EXPECT_TRUE(window.decoded.empty());
  ASSERT_EQ(warnings.size(), 1) << warnings.join("; ").toStdString();
  // The warning must name the device path the controller tried.
  EXPECT_TRUE(warnings.front().contains(pty->slavePath()));
  EXPECT_TRUE(warnings.front().contains("занят другой программой"));
}

TEST_F(ReceptionControllerTest, AComLineThatTakesNoSpeedEndsSilentAtOnceAndTellsWhy) {
  port->refusesSpeed = true;
  port->incoming.assign(133, 0x55);  // what a line at another speed would show
  desk::ReceptionController controller(window, devices());

  const QStringList warnings = receiveKeepingWarnings(controller, [&] { return waitForEnd(controller); });

  EXPECT_TRUE(port->closed);
  // Nothing is written to a line whose speed could not be set, and the port is still closed.
  EXPECT_EQ(port->written, 0u);
  EXPECT_EQ(window.boxes.texts(), QStringList{reception_texts::kSilentMessage});
  EXPECT_TRUE(window.decoded.empty());
  ASSERT_EQ(warnings.size(), 1) << warnings.join("; ").toStdString();
  EXPECT_TRUE(warnings.front().contains("Invalid argument"));
}

TEST_F(ReceptionControllerTest, AnAdapterThatDoesNotOpenEndsSilentAndTellsWhy) {
  window.comChosen = false;
  // Only the next open fails; the warning must carry the wire's own error text.
  wire.failNextOpen();
  desk::ReceptionController controller(window, devices());

  const QStringList warnings = receiveKeepingWarnings(controller, [&] { return waitForEnd(controller); });

  EXPECT_EQ(window.boxes.texts(), QStringList{reception_texts::kSilentMessage});
  ASSERT_EQ(warnings.size(), 1) << warnings.join("; ").toStdString();
  EXPECT_TRUE(warnings.front().contains("fake adapter"));
}
