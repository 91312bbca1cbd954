#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/serial/SerialPort.h"
#include "platform/serial/UsbSerialAdapter.h"

namespace platform {

// The calls of the adapter library (libftdi1) that the USB-serial adapter makes, one for each, so
// that tests can stand in for the library and the chip. Results are the library's: 0 or a count
// for success, a negative code for a failure, whose words errorString() then gives.
class FtdiLibrary {
 public:
  virtual ~FtdiLibrary() = default;

  // Lists the adapters with the adapter maker's own ids and keeps the list: their number.
  virtual int findAll() = 0;
  // The usbfs node of adapter `index` of the list kept, to tell a user refused it why.
  virtual QString listedNode(int index) const = 0;
  virtual int openListed(int index) = 0;
  virtual int usbReset() = 0;
  virtual int setBaudRate(int baudRate) = 0;
  virtual int setLineProperty(int dataBits, StopBits stopBits, Parity parity) = 0;
  // The time-outs of the library's USB transfers, in milliseconds.
  virtual void setTimeouts(int readMilliseconds, int writeMilliseconds) = 0;
  // Drops what waits in the chip: the bytes received, the bytes to send or both.
  virtual int flush(bool receive, bool transmit) = 0;
  // What the chip has now, at most buffer.size() bytes: their number, 0 when it has none.
  virtual int readData(std::span<std::uint8_t> buffer) = 0;
  virtual int writeData(std::span<const std::uint8_t> bytes) = 0;
  virtual int close() = 0;
  virtual QString errorString() const = 0;
};

// The library hands on the USB layer's codes; this one is a transfer that saw nothing within its
// time-out, which is silence on the line, not a failure of it.
inline constexpr int kFtdiTransferTimedOut = -7;

// libftdi1 itself.
std::unique_ptr<FtdiLibrary> makeLibftdi();

// The adapter over the given library; makeFtdiAdapter() is this over makeLibftdi().
std::unique_ptr<UsbSerialAdapter> makeFtdiAdapterOver(std::unique_ptr<FtdiLibrary> library);

}  // namespace platform
