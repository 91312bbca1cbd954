#pragma once

#include "platform/serial/ByteLink.h"
#include "platform/serial/SerialPort.h"
#include "platform/serial/UsbSerialAdapter.h"

namespace platform {

// Drops what waits in both directions of the device.
void purgeBoth(SerialPort& port);
void purgeBoth(UsbSerialAdapter& adapter);

// A byte link over a device with the read/write shape of SerialPort and UsbSerialAdapter.
template <typename Device>
class DeviceLink final : public ByteLink {
 public:
  DeviceLink(Device& device, AckStyle style) : m_device(device), m_style(style) {}

  AckStyle ackStyle() const override { return m_style; }

  std::optional<std::uint8_t> readByte() override {
    std::uint8_t byte = 0;
    if (readBytes(std::span(&byte, 1)) == 1) return byte;
    return std::nullopt;
  }

  std::size_t readBytes(std::span<std::uint8_t> buffer) override {
    const std::ptrdiff_t got = m_device.read(buffer);
    if (got < 0) {
      m_readFailed = true;
      return 0;
    }
    return static_cast<std::size_t>(got);
  }

  bool write(std::span<const std::uint8_t> bytes) override {
    return m_device.write(bytes) == static_cast<std::ptrdiff_t>(bytes.size());
  }

  void purge() override { purgeBoth(m_device); }
  bool readFailed() const override { return m_readFailed; }

 private:
  Device& m_device;
  AckStyle m_style;
  bool m_readFailed = false;
};

// The COM line echoes every byte the PC sends; the adapter's acknowledgement goes out whole.
inline DeviceLink<SerialPort> makeComLink(SerialPort& port) { return {port, AckStyle::EchoEachByte}; }
inline DeviceLink<UsbSerialAdapter> makeAdapterLink(UsbSerialAdapter& adapter) {
  return {adapter, AckStyle::WholeThenEcho};
}

}  // namespace platform
