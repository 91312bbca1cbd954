/*
 * Runs the panel's side of the transfer on a thread of its own. start() launches run(), which
 * sends frames from panelFrame() over the PanelLine and reads each acknowledgement back through
 * awaitAck(). The counters are atomics and the recorded acks sit under m_mutex, so a test may read
 * them while the thread runs.
 */
#include "support/panel/PanelEmulator.h"

namespace testing_support {

PanelEmulator::PanelEmulator(PanelLine& line, std::vector<std::uint8_t> image, PanelBehaviour behaviour)
    : m_line(line), m_image(std::move(image)), m_behaviour(std::move(behaviour)) {}

PanelEmulator::~PanelEmulator() {
  // A stop request ends the loop at the next block or ack byte, but a receive already waiting
  // still runs out its ackTimeout.
  if (m_thread.joinable()) {
    m_thread.request_stop();
    m_thread.join();
  }
}

void PanelEmulator::start() {
  m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
}

void PanelEmulator::join() {
  if (m_thread.joinable()) m_thread.join();
}

std::vector<PanelAck> PanelEmulator::acks() const {
  std::lock_guard lock(m_mutex);
  return m_acks;
}

void PanelEmulator::run(std::stop_token stop) {
  if (m_behaviour.neverAnswer) return;
  std::set<int> spoiled;
  int firstTries = 0;
  for (int block = 0; block < kPanelBlocks && !stop.stop_requested();) {
    if (m_behaviour.silentAfter >= 0 && m_acknowledged >= m_behaviour.silentAfter) return;
    if (m_behaviour.hangUpAfter >= 0 && m_acknowledged >= m_behaviour.hangUpAfter) {
      const PanelFrame frame = panelFrame(m_image, block);
      // The first 66 of the frame's 133 bytes.
      m_line.send(std::span(frame).first(frame.size() / 2));
      // Give the PC time to take the half frame before its line goes.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      m_hungUpAt = std::chrono::steady_clock::now();
      m_line.hangUp();
      return;
    }
    const bool corrupt = m_behaviour.corruptOnce.contains(block) && !spoiled.contains(block);
    if (corrupt) spoiled.insert(block);
    const PanelFrame frame = panelFrame(m_image, block, corrupt);
    m_line.send(frame);
    ++m_framesSent;
    if (m_behaviour.baudRate > 0)
      std::this_thread::sleep_for(std::chrono::microseconds(frame.size() * 10'000'000 / m_behaviour.baudRate));
    const bool hangUpOnThisAck = m_behaviour.hangUpOnAck == m_acknowledged + 1;
    const auto ack = awaitAck(stop, !hangUpOnThisAck);
    if (!ack) {
      // A spoiled frame is sent again, clean this time because spoiled remembers it. Block 0 is
      // sent up to firstBlockTries times in all (20 by default) unless it was spoiled; any other
      // silence ends the run.
      if (corrupt || (block == 0 && ++firstTries < m_behaviour.firstBlockTries)) continue;
      return;
    }
    {
      std::lock_guard lock(m_mutex);
      m_acks.push_back(*ack);
    }
    if (*ack != expectedAck(block)) {
      ++m_wrongAcks;
      return;
    }
    ++m_acknowledged;
    ++block;
    if (hangUpOnThisAck) {
      m_hungUpAt = std::chrono::steady_clock::now();
      m_line.hangUp();
      return;
    }
  }
}

std::optional<PanelAck> PanelEmulator::awaitAck(const std::stop_token& stop, bool echoLastByte) {
  PanelAck ack{};
  for (std::size_t i = 0; i < ack.size(); ++i) {
    if (stop.stop_requested()) return std::nullopt;
    const auto byte = m_line.receive(m_behaviour.ackTimeout);
    if (!byte) return std::nullopt;
    if (i + 1 < ack.size() || echoLastByte) m_line.send(std::span(&*byte, 1));
    ack[i] = *byte;
  }
  return ack;
}

}  // namespace testing_support
