#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace platform {

enum AdapterPurge : unsigned { kAdapterPurgeReceive = 0x1, kAdapterPurgeTransmit = 0x2 };

// The USB-serial adapter, device index 0. Calls return false (or -1) on failure with a text in
// lastError().
class UsbSerialAdapter {
 public:
  virtual ~UsbSerialAdapter() = default;

  virtual bool open(int deviceIndex) = 0;
  virtual bool isOpen() const = 0;
  virtual bool reset() = 0;
  virtual bool setBaudRate(int baudRate) = 0;
  // 8 data bits, one stop bit, no parity.
  virtual bool setDataCharacteristics8N1() = 0;
  virtual bool setTimeouts(int readMilliseconds, int writeMilliseconds) = 0;
  virtual bool purge(unsigned mask) = 0;
  // Waits until the buffer is full or the read time-out passes: bytes read, -1 on an error.
  virtual std::ptrdiff_t read(std::span<std::uint8_t> buffer) = 0;
  virtual std::ptrdiff_t write(std::span<const std::uint8_t> bytes) = 0;
  virtual void close() = 0;
  virtual QString lastError() const = 0;
};

// The libftdi1 adapter of the programs.
std::unique_ptr<UsbSerialAdapter> makeFtdiAdapter();

}  // namespace platform
