/*
 * Gives the PC's side of PanelAdapterWire: each PanelAdapter shares the wire's mutex, byte queues
 * and condition variable with the panel, which fills m_toPc through send() and drains m_toPanel
 * through receive(). An adapter remembers the wire's plugging count when it opens, and replug()
 * raises that count, so an adapter opened before a replug fails its set-ups, reads and writes
 * while one opened after it works. Each change to a queue or to the unplugged flag notifies
 * m_changed, waking a waiting PC read as well as a waiting panel receive.
 */
#include "support/panel/PanelAdapter.h"

namespace testing_support {

class PanelAdapter final : public platform::UsbSerialAdapter {
 public:
  explicit PanelAdapter(PanelAdapterWire& wire) : m_wire(wire) {}

  bool open(int) override {
    std::lock_guard lock(m_wire.m_mutex);
    // The failure is used up at once: the flag is cleared, so the open after it succeeds.
    if (m_wire.m_failOpen) {
      m_wire.m_failOpen = false;
      return false;
    }
    ++m_wire.m_opens;
    // A snapshot, not a reference: comparing it with the wire's count later tells whether this
    // adapter outlived a replug.
    m_plugging = m_wire.m_plugging;
    m_open = true;
    return true;
  }
  bool isOpen() const override { return m_open; }
  bool reset() override { return setUp(); }
  bool setBaudRate(int baudRate) override {
    if (!setUp()) return false;
    std::lock_guard lock(m_wire.m_mutex);
    m_wire.m_baudRates.push_back(baudRate);
    return true;
  }
  bool setDataCharacteristics8N1() override { return setUp(); }
  bool setTimeouts(int readMilliseconds, int) override {
    m_readTimeout = std::chrono::milliseconds(readMilliseconds);
    return setUp();
  }
  bool purge(unsigned mask) override {
    std::lock_guard lock(m_wire.m_mutex);
    // Only the receive queue is cleared, and bytes the PC already wrote stay for the panel. A
    // closed adapter still clears the queue but returns false.
    if (mask & platform::kAdapterPurgeReceive) m_wire.m_toPc.clear();
    return m_open;
  }

  std::ptrdiff_t read(std::span<std::uint8_t> buffer) override {
    if (!m_open) return -1;
    std::unique_lock lock(m_wire.m_mutex);
    if (m_wire.m_failRead || m_wire.m_unplugged || m_plugging != m_wire.m_plugging) return -1;
    // Waits for enough bytes to fill the whole buffer, for a hang-up, or for the read time-out
    // (100 ms until setTimeouts), then hands over whatever arrived. A time-out therefore returns 0
    // or a short count: a 133-byte buffer with 60 bytes queued returns 60 after the wait.
    m_wire.m_changed.wait_for(lock, m_readTimeout,
                              [&] { return m_wire.m_unplugged || m_wire.m_toPc.size() >= buffer.size(); });
    if (m_wire.m_unplugged) return -1;
    std::size_t count = 0;
    for (; count < buffer.size() && !m_wire.m_toPc.empty(); ++count) {
      buffer[count] = m_wire.m_toPc.front();
      m_wire.m_toPc.pop_front();
    }
    return static_cast<std::ptrdiff_t>(count);
  }

  std::ptrdiff_t write(std::span<const std::uint8_t> bytes) override {
    if (!m_open) return -1;
    {
      std::lock_guard lock(m_wire.m_mutex);
      if (m_wire.m_unplugged || m_plugging != m_wire.m_plugging) return -1;
      m_wire.m_toPanel.insert(m_wire.m_toPanel.end(), bytes.begin(), bytes.end());
    }
    m_wire.m_changed.notify_all();
    return static_cast<std::ptrdiff_t>(bytes.size());
  }

  void close() override {
    std::lock_guard lock(m_wire.m_mutex);
    // Counted only for an open adapter, so closing twice counts once.
    if (m_open) ++m_wire.m_closes;
    m_open = false;
  }

  QString lastError() const override {
    std::lock_guard lock(m_wire.m_mutex);
    return m_plugging == m_wire.m_plugging ? QStringLiteral("fake adapter") : QStringLiteral("fake adapter: no device");
  }

 private:
  bool setUp() {
    std::lock_guard lock(m_wire.m_mutex);
    // A closed or outdated adapter fails without using up one of the scripted failures.
    if (!m_open || m_plugging != m_wire.m_plugging) return false;
    if (m_wire.m_failSetUps > 0) {
      --m_wire.m_failSetUps;
      return false;
    }
    return true;
  }

  PanelAdapterWire& m_wire;
  bool m_open = false;
  int m_plugging = 0;
  std::chrono::milliseconds m_readTimeout{100};
};

std::unique_ptr<platform::UsbSerialAdapter> PanelAdapterWire::makeAdapter() {
  return std::make_unique<PanelAdapter>(*this);
}

void PanelAdapterWire::send(std::span<const std::uint8_t> bytes) {
  {
    std::lock_guard lock(m_mutex);
    m_toPc.insert(m_toPc.end(), bytes.begin(), bytes.end());
  }
  m_changed.notify_all();
}

std::optional<std::uint8_t> PanelAdapterWire::receive(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  if (!m_changed.wait_for(lock, timeout, [&] { return !m_toPanel.empty(); })) return std::nullopt;
  const std::uint8_t byte = m_toPanel.front();
  m_toPanel.pop_front();
  return byte;
}

void PanelAdapterWire::hangUp() {
  {
    std::lock_guard lock(m_mutex);
    m_unplugged = true;
  }
  m_changed.notify_all();
}

void PanelAdapterWire::failNextSetUps(int count) {
  std::lock_guard lock(m_mutex);
  m_failSetUps = count;
}

void PanelAdapterWire::replug() {
  std::lock_guard lock(m_mutex);
  ++m_plugging;
  m_unplugged = false;
}

void PanelAdapterWire::failNextOpen() {
  std::lock_guard lock(m_mutex);
  m_failOpen = true;
}

void PanelAdapterWire::setFailReads(bool fail) {
  std::lock_guard lock(m_mutex);
  m_failRead = fail;
}

int PanelAdapterWire::opens() const {
  std::lock_guard lock(m_mutex);
  return m_opens;
}

std::vector<int> PanelAdapterWire::baudRates() const {
  std::lock_guard lock(m_mutex);
  return m_baudRates;
}

int PanelAdapterWire::closes() const {
  std::lock_guard lock(m_mutex);
  return m_closes;
}

}  // namespace testing_support
