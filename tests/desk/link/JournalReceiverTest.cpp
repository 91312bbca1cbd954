/*
 * Runs desk::receiveJournal over scripted links and checks what it stores, which acknowledgements
 * it writes, how many reads it makes and how it ends. The ReceiverTest fixture queues generated
 * panel frames or zero bytes on a ScriptedLink, records the progress percentages and the sleeper's
 * waits, and holds a stop_source that tests trigger from read or write callbacks. Cases cover the
 * blocks an event count needs, bad CRCs, the hunt limits while waiting for a frame, a cancel at
 * each stage, both acknowledgement styles, failed reads, and the rule that a stop or a lost line
 * after the ending has been claimed keeps the journal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "desk/link/JournalProtocol.h"
#include "desk/link/JournalReceiver.h"
#include "platform/serial/FtdiLibrary.h"
#include "platform/serial/SerialLinks.h"
#include "support/CaseNames.h"
#include "support/panel/PanelFrames.h"
#include "support/panel/ScriptedFtdiLibrary.h"
#include "support/panel/ScriptedLink.h"
#include "tests/desk/link/ReceptionFakes.h"

using desk::ReceptionEnding;
using desk::ReceptionOutcome;
using testing_support::panelFrame;
using testing_support::panelImage;
using testing_support::ScriptedLink;

namespace {

class ReceiverTest : public ::testing::Test {
 protected:
  // Queues whole frames for blocks first to first + count - 1 of one image, in order.
  void addFrames(const std::vector<std::uint8_t>& image, int first, int count) {
    for (int block = first; block < first + count; ++block) link.add(panelFrame(image, block));
  }
  // Zero bytes are idle input that the receiver reads through while hunting for a frame start.
  void addZeros(int count) { link.incoming.insert(link.incoming.end(), static_cast<std::size_t>(count), 0); }

  ReceptionOutcome receive() { return receiveOver(link); }
  // The receiver gets the fixture's sleeper and stop token; endingReached is passed as the test
  // set it, and tests that leave it unset still reach Complete.
  ReceptionOutcome receiveOver(ScriptedLink& over) {
    desk::ReceptionHooks hooks;
    hooks.progress = [this](int percent) { progress.push_back(percent); };
    hooks.endingReached = endingReached;
    return desk::receiveJournal(over, sleeper, stop.get_token(), hooks);
  }

  // The acknowledgements the receiver wrote, whole or cut short.
  std::size_t ackBytes() const { return link.written.size(); }
  // The block index sits in byte 3 of each six-byte acknowledgement; a trailing acknowledgement
  // cut short is skipped by the i + 6 bound.
  std::vector<int> ackIndexes() const {
    std::vector<int> indexes;
    for (std::size_t i = 0; i + 6 <= link.written.size(); i += 6) indexes.push_back(link.written[i + 3]);
    return indexes;
  }

  ScriptedLink link;
  InstantSleeper sleeper;
  std::stop_source stop;
  std::vector<int> progress;
  // Called when the receiver reaches its ending; returning false makes the reception end Cancelled
  // instead.
  std::function<bool(ReceptionEnding)> endingReached;
};

// Shows that the part of the 16000-byte image past what was received stays zero.
bool isZero(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

struct FrameCountCase {
  int eventCount;
  int blocks;
};

class FramesBeforeCompletion : public ReceiverTest, public ::testing::WithParamInterface<FrameCountCase> {};

// All 125 frames are offered, but the receiver must stop after the blocks the event count needs,
// acknowledging each, storing 128 bytes per block and leaving the rest of the image zero.
TEST_P(FramesBeforeCompletion, AcknowledgesAndStoresExactlyTheBlocksNeeded) {
  const auto image = panelImage(GetParam().eventCount);
  addFrames(image, 0, 125);

  const ReceptionOutcome outcome = receive();

  EXPECT_EQ(outcome.ending, ReceptionEnding::Complete);
  EXPECT_EQ(outcome.eventCount, GetParam().eventCount);
  EXPECT_EQ(outcome.journal.blocksReceived, GetParam().blocks);
  EXPECT_EQ(ackBytes(), static_cast<std::size_t>(GetParam().blocks) * 6);
  ASSERT_EQ(outcome.journal.image.size(), 16000u);
  const std::size_t stored = static_cast<std::size_t>(GetParam().blocks) * 128;
  EXPECT_EQ(outcome.journal.bytesReceived, stored);
  EXPECT_TRUE(
      std::equal(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(stored), outcome.journal.image.begin()));
  EXPECT_TRUE(isZero(std::span(outcome.journal.image).subspan(stored)));
  EXPECT_EQ(progress.front(), 0);
  EXPECT_EQ(progress.back(), 100);
}

// Up to 7 events need 5 blocks and each further 8 events one more (8 gives 6, 951 gives 123, 952
// gives 124); from 960 to 967 it stays at 124, and 968 or more take all 125 blocks of the
// 16000-byte image.
INSTANTIATE_TEST_SUITE_P(EventCounts, FramesBeforeCompletion,
                         ::testing::Values(FrameCountCase{0, 5}, FrameCountCase{7, 5}, FrameCountCase{8, 6},
                                           FrameCountCase{951, 123}, FrameCountCase{952, 124}, FrameCountCase{967, 124},
                                           FrameCountCase{968, 125}, FrameCountCase{65535, 125},
                                           // The first count for which the rule gives 125 blocks: 124 are enough.
                                           FrameCountCase{960, 124}),
                         [](const auto& info) { return "Events" + std::to_string(info.param.eventCount); });

// Block 1 first arrives spoiled with a bad CRC and gets no acknowledgement; the good block 1 after
// it fills slot 1, so acknowledgements run 0 to 4 with no gap or repeat and none of the spoiled
// bytes is stored.
TEST_F(ReceiverTest, BadCrcFrameIsNotAcknowledgedAndTheNextGoesIntoTheSameSlot) {
  const auto image = panelImage(0);
  link.add(panelFrame(image, 0));
  auto spoiled = panelImage(0);
  std::fill(spoiled.begin() + 128, spoiled.begin() + 256, 0xEE);
  link.add(panelFrame(spoiled, 1, /*corruptCrc=*/true));
  addFrames(image, 1, 4);

  const ReceptionOutcome outcome = receive();

  EXPECT_EQ(outcome.ending, ReceptionEnding::Complete);
  EXPECT_EQ(ackIndexes(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(std::equal(image.begin(), image.begin() + 640, outcome.journal.image.begin()));
}

// With nothing to read, the hunt for the first frame gives up after exactly 800 reads, writing
// nothing and leaving the image all zero.
TEST_F(ReceiverTest, SilenceBeforeTheFirstBlockEndsAfterEightHundredReads) {
  const ReceptionOutcome outcome = receive();

  EXPECT_EQ(outcome.ending, ReceptionEnding::Silent);
  EXPECT_EQ(link.reads, 800);
  EXPECT_TRUE(link.written.empty());
  EXPECT_EQ(outcome.journal.blocksReceived, 0);
  EXPECT_TRUE(isZero(outcome.journal.image));
}

// After two blocks the hunt limit drops to 300 reads, and the ending is Partial with the 256 bytes
// received, after one wait of 200.
TEST_F(ReceiverTest, SilenceAfterBlocksGivesThePartialImageAfterThreeHundredReads) {
  const auto image = panelImage(100);
  addFrames(image, 0, 2);
  int readsBeforeSilence = 0;
  // Notes the read at which the queue is first found empty with both acknowledgements written, the
  // point the 300 reads are counted from.
  link.afterRead = [&](int reads) {
    if (link.incoming.empty() && readsBeforeSilence == 0 && link.written.size() == 12) readsBeforeSilence = reads;
  };

  const ReceptionOutcome outcome = receive();

  EXPECT_EQ(outcome.ending, ReceptionEnding::Partial);
  EXPECT_EQ(outcome.eventCount, 100);
  EXPECT_EQ(outcome.journal.blocksReceived, 2);
  EXPECT_EQ(outcome.journal.bytesReceived, 256u);
  EXPECT_FALSE(outcome.journal.complete);
  EXPECT_TRUE(isZero(std::span(outcome.journal.image).subspan(256)));
  EXPECT_EQ(link.reads - readsBeforeSilence, 300);
  EXPECT_EQ(sleeper.waits(), std::vector<int>{200});
}

// A lead byte that is not followed by a matching second byte still counts toward the 800-read hunt
// limit, which runs out before the queued frame is reached.
TEST_F(ReceiverTest, LeadByteWithoutSecondKeepsTheHuntCount) {
  addZeros(500);
  link.add(std::vector<std::uint8_t>{0x55, 0x00});
  addZeros(299);  // 500 + 1 + 299 reads: the limit, before the frame below is reached
  link.add(panelFrame(panelImage(0), 0));

  EXPECT_EQ(receive().ending, ReceptionEnding::Silent);
  EXPECT_TRUE(link.written.empty());
}

// The lead byte of a valid frame comes as read 800, the last one the hunt allows, and the
// reception still ends Silent with nothing written.
TEST_F(ReceiverTest, LeadByteReadAsTheLastHuntByteStillEndsSilent) {
  addZeros(799);
  link.add(panelFrame(panelImage(0), 0));

  EXPECT_EQ(receive().ending, ReceptionEnding::Silent);
  EXPECT_TRUE(link.written.empty());
}

// A frame whose tail repeats its last byte sent, with that byte as its CRC: filled up with stale
// bytes after the panel stopped, it would pass the check.
TEST_F(ReceiverTest, FrameCutShortIsDroppedNotCompletedFromStaleBytes) {
  constexpr std::size_t cut = 100;
  testing_support::PanelFrame phantom{};
  bool found = false;
  // Tries fill and offset-50 values until the bytes from position 99 on all equal the fill and the
  // CRC over the first 132 bytes equals byte 132; ASSERT_TRUE stops the test if no pair works.
  for (int fill = 0; fill < 256 && !found; ++fill) {
    for (int free = 0; free < 256 && !found; ++free) {
      phantom = panelFrame(panelImage(0), 0);
      phantom[50] = static_cast<std::uint8_t>(free);
      std::fill(phantom.begin() + cut - 1, phantom.end(), static_cast<std::uint8_t>(fill));
      found = desk::reception::Crc8(std::span(phantom).first(132)) == phantom[132];
    }
  }
  ASSERT_TRUE(found);
  // Only the first 100 bytes are sent; the last of them equals every byte after it, so rebuilding
  // the frame from stale bytes would pass the CRC, and the Silent ending with nothing written
  // shows the cut frame is dropped.
  link.add(std::span(phantom).first(cut));

  const ReceptionOutcome outcome = receive();

  EXPECT_EQ(outcome.ending, ReceptionEnding::Silent);
  EXPECT_TRUE(link.written.empty());
}

// A stop at read 50 of the hunt ends Cancelled right there, with no further read and no wait.
TEST_F(ReceiverTest, CancelDuringTheHuntEndsWithoutAnything) {
  link.afterRead = [&](int reads) {
    if (reads == 50) stop.request_stop();
  };

  const ReceptionOutcome outcome = receive();

  EXPECT_EQ(outcome.ending, ReceptionEnding::Cancelled);
  EXPECT_EQ(link.reads, 50);
  EXPECT_TRUE(sleeper.waits().empty());
}

// Read 60 falls inside the first 133-byte frame, so nothing is stored and no acknowledgement goes
// out.
TEST_F(ReceiverTest, CancelInsideAFrameSendsNoAcknowledgement) {
  addFrames(panelImage(0), 0, 5);
  link.afterRead = [&](int reads) {
    if (reads == 60) stop.request_stop();
  };

  const ReceptionOutcome outcome = receive();

  EXPECT_EQ(outcome.ending, ReceptionEnding::Cancelled);
  EXPECT_EQ(outcome.journal.blocksReceived, 0);
  EXPECT_TRUE(link.written.empty());
}

// A stop seen after the second acknowledgement byte is written keeps the other four bytes from
// going out, and the reception is Cancelled.
TEST_F(ReceiverTest, CancelAfterAnAcknowledgementByteStopsTheAcknowledgement) {
  addFrames(panelImage(0), 0, 5);
  link.afterRead = [&](int) {
    if (link.written.size() == 2) stop.request_stop();
  };

  EXPECT_EQ(receive().ending, ReceptionEnding::Cancelled);
  EXPECT_EQ(link.written.size(), 2u);
}

// In this style the six bytes go out in one write and their echoes are read back after it; each
// block brings one wait of 400, five in all, and byte 3 of the fourth acknowledgement carries
// index 3.
TEST_F(ReceiverTest, AdapterStyleWritesTheWholeAcknowledgementThenReadsItsEcho) {
  ScriptedLink adapterLink(platform::AckStyle::WholeThenEcho);
  for (int block = 0; block < 5; ++block) adapterLink.add(panelFrame(panelImage(0), block));

  const ReceptionOutcome outcome = receiveOver(adapterLink);

  EXPECT_EQ(outcome.ending, ReceptionEnding::Complete);
  ASSERT_EQ(adapterLink.written.size(), 30u);
  EXPECT_EQ(adapterLink.written[18 + 3], 3);
  const std::vector<int> waits = sleeper.waits();
  EXPECT_EQ(std::count(waits.begin(), waits.end(), 400), 5);
  EXPECT_EQ(adapterLink.incoming.size(), 0u);  // every echo was read back
}

// A failed read ends the reception at once with readFailed set, rather than being counted toward
// the 800-read hunt limit.
TEST_F(ReceiverTest, FailingReadsEndSilentAndAreReported) {
  link.failReads = true;

  const ReceptionOutcome outcome = receive();

  EXPECT_EQ(outcome.ending, ReceptionEnding::Silent);
  EXPECT_TRUE(outcome.readFailed);
  // A failed line is not waited out read after read until the hunt limit.
  EXPECT_EQ(link.reads, 1);
}

// Through the adapter's own code over the adapter library: pulled out after two blocks, it ends
// the reception at the first read that fails, with what was stored, not 300 silent reads later.
TEST_F(ReceiverTest, AnAdapterUnpluggedAfterTwoBlocksEndsTheReceptionAtItsFailedRead) {
  auto library = std::make_unique<testing_support::ScriptedFtdiLibrary>();
  testing_support::ScriptedFtdiLibrary& chip = *library;
  const auto image = panelImage(100);
  for (int block = 0; block < 2; ++block) {
    const auto frame = panelFrame(image, block);
    chip.incoming.insert(chip.incoming.end(), frame.begin(), frame.end());
  }
  chip.echo = true;
  chip.drained = -4;  // the USB layer's "no device"
  auto adapter = platform::makeFtdiAdapterOver(std::move(library));
  ASSERT_TRUE(adapter->open(0));
  // Short time-outs: a receiver that read on past the failure shows in the count, not the run time.
  ASSERT_TRUE(adapter->setTimeouts(10, 10));
  auto adapterLink = platform::makeAdapterLink(*adapter);

  // No hooks are given.
  const ReceptionOutcome outcome = desk::receiveJournal(adapterLink, sleeper, stop.get_token(), {});

  EXPECT_EQ(outcome.ending, ReceptionEnding::Partial);
  EXPECT_TRUE(outcome.readFailed);
  EXPECT_EQ(outcome.journal.blocksReceived, 2);
  EXPECT_TRUE(std::equal(image.begin(), image.begin() + 256, outcome.journal.image.begin()));
  const auto first = testing_support::expectedAck(0);
  const auto second = testing_support::expectedAck(1);
  std::vector<std::uint8_t> acks(first.begin(), first.end());
  acks.insert(acks.end(), second.begin(), second.end());
  // Both acknowledgements reached the chip whole before the failed read ended the reception.
  EXPECT_EQ(chip.written, acks);
  EXPECT_EQ(chip.drainedReads, 1);
}

struct LineLossCase {
  const char* name;
  int readsBeforeLoss;  // counted from the first read
  ReceptionEnding ending;
  int blocks;
};

class LineLoss : public ReceiverTest, public ::testing::WithParamInterface<LineLossCase> {};

// Frames are 133 bytes, each acknowledgement 6 bytes with 6 echo reads.
TEST_P(LineLoss, EndsAtTheFirstFailedReadWithWhatWasStored) {
  const LineLossCase& c = GetParam();
  addFrames(panelImage(100), 0, 3);
  link.afterRead = [&](int reads) {
    if (reads == c.readsBeforeLoss) link.failReads = true;
  };

  const ReceptionOutcome outcome = receive();

  EXPECT_EQ(outcome.ending, c.ending);
  EXPECT_EQ(outcome.journal.blocksReceived, c.blocks);
  EXPECT_TRUE(outcome.readFailed);
  EXPECT_EQ(link.reads, c.readsBeforeLoss + 1);
  // The wait of 200 is taken only when at least one block was stored, that is on a Partial ending.
  EXPECT_EQ(sleeper.waits(), c.blocks > 0 ? std::vector<int>{200} : std::vector<int>{});
}

// Reads 1 to 133 are frame 0 and 134 to 139 its echoes, so the read after 70 fails inside frame 0
// and the one after 135 during an echo with block 0 stored; 278 = 2 × (133 + 6) ends the second
// block's echoes, so the next read is a hunt read, and the read after 300 falls inside the third
// frame.
INSTANTIATE_TEST_SUITE_P(Receiver, LineLoss,
                         ::testing::Values(LineLossCase{"InsideTheFirstFrame", 70, ReceptionEnding::Silent, 0},
                                           LineLossCase{"WhileHuntingAfterTwoBlocks", 278, ReceptionEnding::Partial, 2},
                                           LineLossCase{"InsideTheThirdFrame", 300, ReceptionEnding::Partial, 2},
                                           LineLossCase{"DuringAnEcho", 135, ReceptionEnding::Partial, 1}),
                         testing_support::byName);

struct BoundaryCase {
  const char* name;
  platform::AckStyle style;
  int frames;  // of an image of 8 events, which needs 6
  ReceptionEnding ending;
};

class CancelAtTheEnding : public ReceiverTest, public ::testing::WithParamInterface<BoundaryCase> {};

// The owner learns of the ending before its 200 ms wait; a stop that comes from then on (the user's
// cancel a moment too late) keeps the journal.
TEST_P(CancelAtTheEnding, AStopOnceTheEndingIsReachedKeepsWhatWasReceived) {
  const BoundaryCase& c = GetParam();
  ScriptedLink styled(c.style);
  const auto image = panelImage(8);
  for (int block = 0; block < c.frames; ++block) styled.add(panelFrame(image, block));
  std::vector<ReceptionEnding> reached;
  std::vector<int> waitsBefore;
  // The hook claims the ending, records the waits so far and only then requests the stop.
  endingReached = [&](ReceptionEnding ending) {
    reached.push_back(ending);
    waitsBefore = sleeper.waits();
    stop.request_stop();
    return true;
  };

  const ReceptionOutcome outcome = receiveOver(styled);

  EXPECT_EQ(outcome.ending, c.ending);
  EXPECT_EQ(reached, std::vector<ReceptionEnding>{c.ending});
  // No wait of 200 had been taken when the hook ran, and the receiver still takes it after the
  // stop as its last wait.
  EXPECT_EQ(std::count(waitsBefore.begin(), waitsBefore.end(), 200), 0);
  const std::vector<int> waits = sleeper.waits();
  EXPECT_EQ(waits.back(), 200);
  // The image of 8 events needs 6 blocks; with only 3 frames the ending is Partial and 3 blocks
  // are kept.
  EXPECT_EQ(outcome.journal.blocksReceived, std::min(c.frames, 6));
  EXPECT_TRUE(std::equal(image.begin(), image.begin() + 128 * std::min(c.frames, 6), outcome.journal.image.begin()));
  // Every acknowledgement went out whole.
  EXPECT_EQ(styled.written.size(), 6u * static_cast<std::size_t>(std::min(c.frames, 6)));
}

INSTANTIATE_TEST_SUITE_P(Receiver, CancelAtTheEnding,
                         ::testing::Values(BoundaryCase{"CompleteEchoingEachByte", platform::AckStyle::EchoEachByte, 6,
                                                        ReceptionEnding::Complete},
                                           BoundaryCase{"CompleteWholeThenEcho", platform::AckStyle::WholeThenEcho, 6,
                                                        ReceptionEnding::Complete},
                                           BoundaryCase{"Partial", platform::AckStyle::EchoEachByte, 3,
                                                        ReceptionEnding::Partial}),
                         testing_support::byName);

// The stop comes once all 30 bytes of the five acknowledgements are written, while their echoes
// are still being read, and the journal is still kept Complete.
TEST_F(ReceiverTest, AStopBetweenTheLastAcknowledgementAndItsEchoKeepsTheJournal) {
  addFrames(panelImage(0), 0, 5);
  link.afterRead = [&](int) {
    if (link.written.size() == 30) stop.request_stop();
  };

  const ReceptionOutcome outcome = receive();

  EXPECT_EQ(outcome.ending, ReceptionEnding::Complete);
  EXPECT_EQ(outcome.journal.blocksReceived, 5);
}

TEST_F(ReceiverTest, ACancelThatTookTheReceptionFirstDiscardsItEvenWithEveryBlockIn) {
  addFrames(panelImage(0), 0, 5);
  // A hook that returns false hands the ending to the cancel: no wait is taken and the fifth
  // acknowledgement is never written.
  endingReached = [](ReceptionEnding) { return false; };

  const ReceptionOutcome outcome = receive();

  EXPECT_EQ(outcome.ending, ReceptionEnding::Cancelled);
  EXPECT_TRUE(sleeper.waits().empty());
  // The panel does not get the last acknowledgement either: it does not count the journal as
  // delivered, and the next reception brings it again.
  EXPECT_EQ(ackIndexes(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(ackBytes(), 24u);
}

class CancelDuringTheLastAcknowledgement : public ReceiverTest,
                                           public ::testing::WithParamInterface<platform::AckStyle> {};

// The user's cancel arriving while the last acknowledgement is on the line: the panel gets it
// whole and counts the journal as delivered, so the program must keep the journal too.
TEST_P(CancelDuringTheLastAcknowledgement, KeepsTheJournalThePanelCountsAsDelivered) {
  ScriptedLink styled(GetParam());
  for (int block = 0; block < 5; ++block) styled.add(panelFrame(panelImage(0), block));
  // More than 24 bytes written means the fifth acknowledgement is on the line; it still goes out
  // whole, 30 bytes in all, and the journal is Complete.
  styled.afterWrite = [&](std::size_t written) {
    if (written > 24) stop.request_stop();
  };

  const ReceptionOutcome outcome = receiveOver(styled);

  EXPECT_EQ(outcome.ending, ReceptionEnding::Complete);
  EXPECT_EQ(outcome.journal.blocksReceived, 5);
  EXPECT_EQ(styled.written.size(), 30u);
}

INSTANTIATE_TEST_SUITE_P(Receiver, CancelDuringTheLastAcknowledgement,
                         ::testing::Values(platform::AckStyle::EchoEachByte, platform::AckStyle::WholeThenEcho),
                         [](const auto& info) {
                           return std::string(info.param == platform::AckStyle::EchoEachByte ? "EchoingEachByte"
                                                                                             : "WholeThenEcho");
                         });

struct LineGoneCase {
  const char* name;
  platform::AckStyle style;
  std::size_t lastAckBytesSent;  // of the last acknowledgement, before the line goes
};

class LineGoneOnceTheEndingIsClaimed : public ReceiverTest, public ::testing::WithParamInterface<LineGoneCase> {};

// The cable pulled just as the last block is acknowledged: the panel may already count the
// journal as delivered and will not send it again, so every block received is kept as a whole
// journal, and the failed line is still reported so that the link is opened afresh.
TEST_P(LineGoneOnceTheEndingIsClaimed, KeepsTheCompleteJournal) {
  const LineGoneCase& c = GetParam();
  ScriptedLink styled(c.style);
  const auto image = panelImage(0);
  for (int block = 0; block < 5; ++block) styled.add(panelFrame(image, block));
  // Every later read and write fails.
  const auto lineGoes = [&styled] { styled.failReads = styled.failWrites = true; };
  constexpr std::size_t kEarlierAcks = 4 * 6;
  std::vector<ReceptionEnding> reached;
  endingReached = [&](ReceptionEnding ending) {
    reached.push_back(ending);
    // With 0 the line goes inside the hook, before any byte of the fifth acknowledgement.
    if (c.lastAckBytesSent == 0) lineGoes();
    return true;
  };
  styled.afterWrite = [&](std::size_t written) {
    // Otherwise the line goes once that many bytes of the fifth acknowledgement are written past
    // the 24 of the first four.
    if (c.lastAckBytesSent > 0 && written == kEarlierAcks + c.lastAckBytesSent) lineGoes();
  };

  const ReceptionOutcome outcome = receiveOver(styled);

  EXPECT_EQ(reached, std::vector<ReceptionEnding>{ReceptionEnding::Complete});
  EXPECT_EQ(outcome.ending, ReceptionEnding::Complete);
  EXPECT_TRUE(outcome.journal.complete);
  EXPECT_EQ(outcome.journal.blocksReceived, 5);
  EXPECT_TRUE(std::equal(image.begin(), image.begin() + 640, outcome.journal.image.begin()));
  // The failed line is reported even though the ending is Complete, and no byte is written after
  // it goes.
  EXPECT_TRUE(outcome.readFailed);
  EXPECT_EQ(styled.written.size(), kEarlierAcks + c.lastAckBytesSent);
}

// Echoing each byte, 1 cuts after the first byte and 6 after the last byte, before its echo; in
// the whole-then-echo style, 6 is the full write before any echo is read.
INSTANTIATE_TEST_SUITE_P(
    Receiver, LineGoneOnceTheEndingIsClaimed,
    ::testing::Values(LineGoneCase{"EchoingEachByteBeforeTheFirstByte", platform::AckStyle::EchoEachByte, 0},
                      LineGoneCase{"EchoingEachByteAfterTheFirstByte", platform::AckStyle::EchoEachByte, 1},
                      LineGoneCase{"EchoingEachByteBeforeTheLastEcho", platform::AckStyle::EchoEachByte, 6},
                      LineGoneCase{"WholeThenEchoBeforeTheWrite", platform::AckStyle::WholeThenEcho, 0},
                      LineGoneCase{"WholeThenEchoBeforeTheEcho", platform::AckStyle::WholeThenEcho, 6}),
    testing_support::byName);
