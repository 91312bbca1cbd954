#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/serial/UsbSerialAdapter.h"
#include "support/panel/PanelEmulator.h"

namespace testing_support {

// An in-memory USB-serial adapter with the panel at the other end of its wire. makeAdapter()
// gives the PC's side (as many as the reception asks for, all on the same wire); the wire itself
// is the panel's PanelLine and records what the PC did with its adapters.
class PanelAdapterWire final : public PanelLine {
 public:
  std::unique_ptr<platform::UsbSerialAdapter> makeAdapter();

  void send(std::span<const std::uint8_t> bytes) override;
  std::optional<std::uint8_t> receive(std::chrono::milliseconds timeout) override;
  // The adapter is pulled out: every read and write of the PC fails from now on, a read already
  // waiting included.
  void hangUp() override;

  // Set before a reception: the next open fails; every read of the PC fails (at once).
  void failNextOpen();
  void setFailReads(bool fail);
  // The next `count` set-up calls (baud rate, reset, line, time-outs) fail.
  void failNextSetUps(int count);
  // Pulled out and plugged in again: adapters opened before are dead, a new opening works.
  void replug();

  int opens() const;
  std::vector<int> baudRates() const;  // every baud rate set, in order
  int closes() const;

 private:
  friend class PanelAdapter;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::uint8_t> m_toPc;
  std::deque<std::uint8_t> m_toPanel;
  bool m_failOpen = false;
  bool m_failRead = false;
  bool m_unplugged = false;
  int m_plugging = 0;  // how many times the adapter was plugged in again
  int m_failSetUps = 0;
  int m_opens = 0;
  int m_closes = 0;
  std::vector<int> m_baudRates;
};

}  // namespace testing_support
