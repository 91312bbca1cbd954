/*
 * Discovers the storage device on the bus, holds one write pipe and one read pipe, and performs
 * blocking reads and writes whose failures show the system error box. OpenUsbDevice counts the
 * interfaces through FindUsbDevices, which opens each one in turn, so the pipes of the last one
 * remain. The link counts as open only when exactly one device is present.
 */
#include "station/link/DeviceLink.h"

#include "platform/FailureTexts.h"
#include "platform/SafeFormat.h"

namespace station {

namespace {
constexpr int kReadCountTrace = 248;
}  // namespace

DeviceLink::DeviceLink(platform::DeviceBus& bus, platform::Dialogs& dialogs, const LanguageTables& texts,
                       TraceSink trace)
    : m_bus(bus), m_dialogs(dialogs), m_texts(texts), m_trace(std::move(trace)) {}

bool DeviceLink::OpenUsbDevice() {
  const int count = FindUsbDevices();
  m_deviceCount = count;
  // Two or more devices leave the link closed with no pipes held.
  if (count >= 2) {
    m_linkOpen = false;
    release();
    return false;
  }
  flushWritePipe();
  flushReadPipe();
  m_linkOpen = count == 1;
  return m_linkOpen;
}

int DeviceLink::FindUsbDevices() {
  int index = 0;
  for (const QString& path : m_bus.presentInterfaces()) {
    // Each call releases the pair held before it, and every interface is counted even when its
    // pipes fail to open.
    OpenDevicePipes(path);
    ++index;
  }
  return index;
}

bool DeviceLink::OpenDevicePipes(const QString& interfacePath) {
  if (interfacePath.isEmpty()) return false;
  // The pair held is closed before the new one opens: a device plugged in again under the same
  // entry must not be reached through the old pipes' claim of the interface.
  release();
  platform::PipeOpening write = m_bus.openPipe(interfacePath, platform::PipeDirection::Write);
  m_writePipe = std::move(write.pipe);
  platform::PipeOpening read = m_bus.openPipe(interfacePath, platform::PipeDirection::Read);
  m_readPipe = std::move(read.pipe);
  // One box, with the cause of the last failure.
  if (!read.result.ok())
    showSystemError(read.result.error);
  else if (!write.result.ok())
    showSystemError(write.result.error);
  // Returns true whenever a path is given, whether or not the pipes opened.
  return true;
}

std::vector<std::uint8_t> DeviceLink::ReadPipe(std::size_t n, std::size_t& count) {
  std::vector<std::uint8_t> buffer(n, 0);
  count = 0;
  const platform::IoResult result =
      m_readPipe ? m_readPipe->read(buffer)
                 : platform::IoResult::failed(platform::IoStatus::NoDevice,
                                              platform::failureText(platform::Failure::DeviceReadPipeClosed));
  if (!result.ok()) {
    // The buffer is zeroed again on failure, so no bytes from a failed read survive, and count
    // stays 0.
    std::fill(buffer.begin(), buffer.end(), 0);
    showSystemError(result.error);
    return buffer;
  }
  // count is capped at n, so a result that claims more bytes than were asked cannot exceed the
  // buffer.
  count = std::min(result.count, n);
  m_trace(platform::safeFormat(m_texts.message(kReadCountTrace), static_cast<long long>(count)));
  return buffer;
}

bool DeviceLink::WritePipe(std::span<const std::uint8_t> frame) {
  const platform::IoResult result =
      m_writePipe ? m_writePipe->write(frame)
                  : platform::IoResult::failed(platform::IoStatus::NoDevice,
                                               platform::failureText(platform::Failure::DeviceWritePipeClosed));
  if (!result.ok()) {
    showSystemError(result.error);
    return false;
  }
  // A write that reports success but moved fewer bytes than the frame is a failure, and its text
  // carries both counts.
  if (result.count != frame.size()) {
    showSystemError(platform::failureText(platform::Failure::DeviceFrameShort, {static_cast<long long>(result.count),
                                                                                static_cast<long long>(frame.size())}));
    return false;
  }
  return true;
}

void DeviceLink::flushWritePipe() {
  if (m_writePipe) m_writePipe->flush();
}

void DeviceLink::flushReadPipe() {
  if (m_readPipe) m_readPipe->flush();
}

void DeviceLink::release() {
  m_readPipe.reset();
  m_writePipe.reset();
}

void DeviceLink::showSystemError(const QString& text) {
  if (!text.isEmpty()) m_dialogs.showError(text);
}

}  // namespace station
