#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/usb/DeviceBus.h"
#include "station/texts/LanguageTables.h"

namespace station {

// Where the link writes its byte trace (the window's Memo1).
using TraceSink = std::function<void(const QString&)>;

// The window's link to the journal storage device: discovery with the rule on the number of
// devices, the pair of pipes it holds, and the blocking transfers with their error box.
class DeviceLink {
 public:
  DeviceLink(platform::DeviceBus& bus, platform::Dialogs& dialogs, const LanguageTables& texts, TraceSink trace);

  // Searches afresh. True when exactly one device is present (its pipes are then held, flushed).
  bool OpenUsbDevice();
  // Enumerates the present interfaces, opening the pipes of each; returns how many there were.
  int FindUsbDevices();
  // Opens the write pipe, then the read pipe of one interface in place of the pair held. False
  // only when the interface has no path; a pipe that fails to open shows the error box.
  bool OpenDevicePipes(const QString& interfacePath);

  // One read of up to n bytes. The buffer always has n bytes; what did not arrive stays 0.
  // count is the number received (0 after a failure, which shows the error box).
  std::vector<std::uint8_t> ReadPipe(std::size_t n, std::size_t& count);
  // One write of the whole frame; a failure or a short write shows the error box.
  bool WritePipe(std::span<const std::uint8_t> frame);
  void flushWritePipe();
  void flushReadPipe();

  // Closes the read pipe, then the write pipe.
  void release();

  bool LinkOpen() const { return m_linkOpen; }
  int DeviceCount() const { return m_deviceCount; }
  bool holdsPipes() const { return m_writePipe || m_readPipe; }

 private:
  void showSystemError(const QString& text);

  platform::DeviceBus& m_bus;
  platform::Dialogs& m_dialogs;
  const LanguageTables& m_texts;
  TraceSink m_trace;
  std::unique_ptr<platform::Pipe> m_writePipe;
  std::unique_ptr<platform::Pipe> m_readPipe;
  bool m_linkOpen = false;
  int m_deviceCount = 0;
};

}  // namespace station
