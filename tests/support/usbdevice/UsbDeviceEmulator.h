#pragma once

#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/usb/DeviceBus.h"

namespace testing_support {

enum class DeviceCommand : std::uint8_t { OpenSession = 0x80, ReadDirectory = 0x81, ReadBlock = 0x82 };

enum class DeviceFault {
  WriteFails,    // the request's write fails
  ShortWrite,    // the device takes one byte less than the request
  ReadFails,     // the reply's read fails
  ReadTimesOut,  // no reply comes: the read times out
  WrongLead,     // the reply begins with 0x55
  BadCrc,        // the reply's CRC is wrong
  ReplyLength,   // the reply has exactly `replyLength` bytes (a good CRC when it has room for one)
  ZeroPayload,   // a block reply without payload
  NoAck          // the acknowledgement after the reply cannot be written
};

// One table of the device: the directory's three words and the bytes served from Address on.
struct EmulatedTable {
  std::uint16_t number = 0;
  std::uint16_t address = 0;
  std::uint16_t length = 0;
  std::vector<std::uint8_t> data;
};

// The journal storage device, from its protocol: it checks every request frame and its CRC-16,
// answers open session, the table directory and table blocks (at most 255 payload bytes,
// stopping at the table's end), and expects the acknowledgement after every good reply. What
// it does not like goes into `violations`.
class UsbDeviceEmulator {
 public:
  explicit UsbDeviceEmulator(std::size_t directoryReplyLength = 34) : m_directoryReplyLength(directoryReplyLength) {}

  // The tables in directory order.
  void setTables(std::vector<EmulatedTable> tables) { m_tables = std::move(tables); }
  // The fault for the given occurrence (from 1) of a command.
  void inject(DeviceCommand command, int occurrence, DeviceFault fault, std::size_t replyLength = 0) {
    m_faults[{command, occurrence}] = {fault, replyLength};
  }
  bool failWritePipeOpen = false;
  bool failReadPipeOpen = false;

  std::vector<std::vector<std::uint8_t>> requests;  // every well-formed request, in order
  std::vector<DeviceCommand> commands;              // their commands
  int acknowledgements = 0;
  QStringList violations;
  // Pipes of this device now open.
  int openPipes = 0;

  int count(DeviceCommand command) const;
  // Every exchange ended as the protocol wants it: no request left without its acknowledgement.
  bool idle() const { return !m_ackExpected && !m_replyPending; }

  platform::IoResult write(std::span<const std::uint8_t> frame);
  platform::IoResult read(std::span<std::uint8_t> buffer);

  static std::uint16_t crc(std::span<const std::uint8_t> bytes);

 private:
  struct Fault {
    DeviceFault fault;
    std::size_t replyLength;
  };
  platform::IoResult takeAck(std::span<const std::uint8_t> frame);
  std::vector<std::uint8_t> replyTo(DeviceCommand command, std::span<const std::uint8_t> request,
                                    const Fault* fault) const;
  std::vector<std::uint8_t> blockPayload(std::uint16_t table, std::uint16_t address) const;
  static std::vector<std::uint8_t> frame(std::vector<std::uint8_t> payload, std::size_t length);

  std::size_t m_directoryReplyLength;
  std::vector<EmulatedTable> m_tables;
  std::map<std::pair<DeviceCommand, int>, Fault> m_faults;
  std::vector<std::uint8_t> m_reply;
  const Fault* m_current = nullptr;  // the fault of the exchange under way
  bool m_replyPending = false;
  bool m_ackExpected = false;
};

// The class directory with any number of emulated devices. `calls` counts every call into the
// bus, so a test can prove that nothing touched the device.
class EmulatedDeviceBus final : public platform::DeviceBus {
 public:
  UsbDeviceEmulator& addDevice(std::size_t directoryReplyLength = 34);
  std::vector<std::shared_ptr<UsbDeviceEmulator>> devices;
  int calls = 0;

  QStringList presentInterfaces() override;
  platform::PipeOpening openPipe(const QString& interfacePath, platform::PipeDirection direction) override;
};

}  // namespace testing_support
