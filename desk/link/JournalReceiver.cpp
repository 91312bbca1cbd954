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

class Receiver {
 public:
  Receiver(platform::ByteLink& link, platform::Sleeper& sleeper, std::stop_token stop,
           const std::function<void(int)>& progress)
      : m_link(link), m_sleeper(sleeper), m_stop(std::move(stop)), m_progress(progress) {}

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
      if (huntCount >= huntLimit) break;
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
      acknowledge(makeBlockAck(m_blocks - 1));
      if (m_blocks >= needed) {
        report(100);
        m_sleeper.sleep(kEndingWaitMs);
        return ReceptionEnding::Complete;
      }
      report(m_blocks * 100 / needed);
    }
    if (m_blocks == 0) return ReceptionEnding::Silent;
    m_sleeper.sleep(kEndingWaitMs);
    return ReceptionEnding::Partial;
  }

  bool readFrameBody() {
    for (std::size_t i = 2; i < kFrameSize; ++i) {
      const auto byte = read();
      if (!byte) return false;
      m_frame[i] = *byte;
    }
    return true;
  }

  void acknowledge(const BlockAck& ack) {
    if (m_link.ackStyle() == platform::AckStyle::EchoEachByte) {
      for (std::uint8_t byte : ack) {
        m_link.write(std::span(&byte, 1));
        read();  // the line's echo of the byte just sent
      }
      return;
    }
    m_link.write(ack);
    checkStop();
    m_sleeper.sleep(kAckEchoWaitMs);
    BlockAck echo{};
    m_link.readBytes(echo);
    checkStop();
  }

  std::optional<std::uint8_t> read() {
    const auto byte = m_link.readByte();
    checkStop();
    return byte;
  }

  void checkStop() const {
    if (m_stop.stop_requested()) throw Cancelled{};
  }

  void report(int percent) {
    if (m_progress) m_progress(percent);
  }

  platform::ByteLink& m_link;
  platform::Sleeper& m_sleeper;
  std::stop_token m_stop;
  const std::function<void(int)>& m_progress;
  std::array<std::uint8_t, kFrameSize> m_frame{};
  int m_blocks = 0;
};

}  // namespace

ReceptionOutcome receiveJournal(platform::ByteLink& link, platform::Sleeper& sleeper, std::stop_token stop,
                                const std::function<void(int percent)>& progress) {
  return Receiver(link, sleeper, std::move(stop), progress).run();
}

}  // namespace desk
