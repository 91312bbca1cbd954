#include "desk/link/JournalReceiver.h"

#include <algorithm>
#include <array>

#include "desk/link/JournalProtocol.h"
#include "platform/Sleeper.h"
#include "platform/serial/ByteLink.h"

namespace desk {

namespace {

using namespace desk::reception;

constexpr int kAckEchoWaitMs = 400;
constexpr int kEndingWaitMs = 200;

struct Cancelled {};
// The line failed: no byte will come any more, so waiting out the hunt would only spin.
struct LineLost {};

class Receiver {
 public:
  Receiver(platform::ByteLink& link, platform::Sleeper& sleeper, std::stop_token stop, const ReceptionHooks& hooks)
      : m_link(link), m_sleeper(sleeper), m_stop(std::move(stop)), m_hooks(hooks) {}

  ReceptionOutcome run() {
    ReceptionOutcome outcome;
    outcome.journal.image.assign(kImageSize, 0);
    try {
      outcome.ending = receive(outcome);
    } catch (const Cancelled&) {
      outcome.ending = ReceptionEnding::Cancelled;
    }
    outcome.journal.blocksReceived = m_blocks;
    outcome.journal.bytesReceived = static_cast<std::size_t>(m_blocks) * kPayloadSize;
    outcome.journal.complete = outcome.ending == ReceptionEnding::Complete;
    outcome.readFailed = m_link.readFailed();
    return outcome;
  }

 private:
  ReceptionEnding receive(ReceptionOutcome& outcome) {
    try {
      if (receiveBlocks(outcome)) {
        m_sleeper.sleep(kEndingWaitMs);
        return ReceptionEnding::Complete;
      }
    } catch (const LineLost&) {
    }
    if (m_blocks == 0) {
      reachEnding(ReceptionEnding::Silent);
      return ReceptionEnding::Silent;
    }
    reachEnding(ReceptionEnding::Partial);
    m_sleeper.sleep(kEndingWaitMs);
    return ReceptionEnding::Partial;
  }

  // True once every block needed is stored and acknowledged; false when the panel fell silent.
  bool receiveBlocks(ReceptionOutcome& outcome) {
    int huntCount = 0;
    int huntLimit = kFirstHuntLimit;
    int needed = kMaxBlocks;
    report(0);
    for (;;) {
      // A lead byte read as the last byte of a hunt still ends it: the limit decides.
      std::optional<std::uint8_t> lead;
      while (lead != kFrameLead && huntCount < huntLimit) {
        lead = read();
        ++huntCount;
      }
      if (huntCount >= huntLimit) return false;
      m_frame[0] = kFrameLead;
      if (read() != kFrameSecond) continue;  // the hunt goes on with its count
      m_frame[1] = kFrameSecond;

      huntCount = 0;
      huntLimit = kLaterHuntLimit;
      // A byte that does not come cuts the frame short: it is dropped like a frame with a bad CRC.
      if (!readFrameBody()) continue;
      if (Crc8(std::span(m_frame).first(kCrcOffset)) != m_frame[kCrcOffset]) continue;

      if (m_blocks == 0) {
        outcome.eventCount = m_frame[kPayloadOffset] * 256 + m_frame[kPayloadOffset + 1];
        needed = blocksNeeded(outcome.eventCount);
      }
      std::copy_n(m_frame.begin() + kPayloadOffset, kPayloadSize,
                  outcome.journal.image.begin() + static_cast<std::ptrdiff_t>(kPayloadSize) * m_blocks);
      ++m_blocks;
      const bool last = m_blocks >= needed;
      acknowledge(makeBlockAck(m_blocks - 1), last);
      if (last) {
        report(100);
        return true;
      }
      report(m_blocks * 100 / needed);
    }
  }

  bool readFrameBody() {
    for (std::size_t i = 2; i < kFrameSize; ++i) {
      const auto byte = read();
      if (!byte) return false;
      m_frame[i] = *byte;
    }
    return true;
  }

  // The last block's acknowledgement is the complete ending, so the ending is claimed before its
  // first byte goes out: a cancel that came first withholds it, and the panel does not count the
  // journal as delivered; once claimed, nothing (a stop during the write, the echo, a failing
  // line) takes back a journal the panel has let go.
  void acknowledge(const BlockAck& ack, bool last) {
    if (last) reachEnding(ReceptionEnding::Complete);
    if (m_link.ackStyle() == platform::AckStyle::EchoEachByte) {
      for (std::size_t i = 0; i < ack.size(); ++i) {
        m_link.write(std::span(&ack[i], 1));
        read();  // the line's echo of the byte just sent
      }
      return;
    }
    m_link.write(ack);
    checkStop();
    m_sleeper.sleep(kAckEchoWaitMs);
    BlockAck echo{};
    m_link.readBytes(echo);
    afterRead();
  }

  std::optional<std::uint8_t> read() {
    const auto byte = m_link.readByte();
    afterRead();
    return byte;
  }

  void afterRead() const {
    checkStop();
    if (!m_ended && m_link.readFailed()) throw LineLost{};
  }

  void checkStop() const {
    if (!m_ended && m_stop.stop_requested()) throw Cancelled{};
  }

  void reachEnding(ReceptionEnding ending) {
    checkStop();
    if (m_hooks.endingReached && !m_hooks.endingReached(ending)) throw Cancelled{};
    m_ended = true;
  }

  void report(int percent) {
    if (m_hooks.progress) m_hooks.progress(percent);
  }

  platform::ByteLink& m_link;
  platform::Sleeper& m_sleeper;
  std::stop_token m_stop;
  const ReceptionHooks& m_hooks;
  std::array<std::uint8_t, kFrameSize> m_frame{};
  int m_blocks = 0;
  bool m_ended = false;  // the ending is reached: a stop or a failing line no longer count
};

}  // namespace

ReceptionOutcome receiveJournal(platform::ByteLink& link, platform::Sleeper& sleeper, std::stop_token stop,
                                const ReceptionHooks& hooks) {
  return Receiver(link, sleeper, std::move(stop), hooks).run();
}

}  // namespace desk
