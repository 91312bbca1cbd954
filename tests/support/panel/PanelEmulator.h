#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <thread>
#include <vector>

#include "support/panel/PanelFrames.h"

namespace testing_support {

// The panel's end of a line.
class PanelLine {
 public:
  virtual ~PanelLine() = default;
  virtual void send(std::span<const std::uint8_t> bytes) = 0;
  virtual std::optional<std::uint8_t> receive(std::chrono::milliseconds timeout) = 0;
  // The line goes away under the PC: a pty's far end closes, an adapter is unplugged.
  virtual void hangUp() = 0;
};

struct PanelBehaviour {
  std::set<int> corruptOnce;  // blocks whose first sending carries a bad CRC
  int silentAfter = -1;       // stops sending once this many blocks were acknowledged
  // Once this many blocks were acknowledged, sends the first half of the next frame and hangs
  // the line up.
  int hangUpAfter = -1;
  // Takes this acknowledgement (counted from 1) whole and counts its block as delivered, then
  // hangs the line up instead of echoing its last byte.
  int hangUpOnAck = -1;
  bool neverAnswer = false;  // sends nothing at all
  std::chrono::milliseconds ackTimeout{300};
  int baudRate = 0;  // when set, each frame takes its time on the wire (10 bits a byte)
  // The first block is offered again until the PC answers, so the PC may start listening (and
  // purge its line) after the panel has begun.
  int firstBlockTries = 20;
};

// Sends the image block by block, each frame until the PC acknowledges it; a later frame the PC
// does not acknowledge is sent again only when the panel spoiled it on purpose, otherwise the
// panel takes the silence for the end. Echoes every byte it receives, as the line does.
class PanelEmulator {
 public:
  PanelEmulator(PanelLine& line, std::vector<std::uint8_t> image, PanelBehaviour behaviour = {});
  ~PanelEmulator();

  void start();
  void join();

  int framesSent() const { return m_framesSent; }
  int blocksAcknowledged() const { return m_acknowledged; }
  // Every acknowledgement the panel received, and whether each matched the block it answered.
  std::vector<PanelAck> acks() const;
  int wrongAcks() const { return m_wrongAcks; }
  // When the panel hung the line up (read it after join()).
  std::chrono::steady_clock::time_point hungUpAt() const { return m_hungUpAt; }

 private:
  void run(std::stop_token stop);
  std::optional<PanelAck> awaitAck(const std::stop_token& stop, bool echoLastByte);

  PanelLine& m_line;
  std::vector<std::uint8_t> m_image;
  PanelBehaviour m_behaviour;
  std::jthread m_thread;
  std::atomic<int> m_framesSent{0};
  std::atomic<int> m_acknowledged{0};
  std::atomic<int> m_wrongAcks{0};
  mutable std::mutex m_mutex;
  std::vector<PanelAck> m_acks;
  std::chrono::steady_clock::time_point m_hungUpAt{};
};

}  // namespace testing_support
