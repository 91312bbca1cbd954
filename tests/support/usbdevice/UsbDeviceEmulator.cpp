/*
 * Emulates the storage device behind its pipes. write sorts each frame into either the
 * acknowledgement or a request. A well-formed request is recorded, the fault injected for that
 * occurrence is looked up, and the reply is built at once and held until read. read hands that
 * reply over once and decides whether an acknowledgement is owed, which the next write must
 * supply. EmulatedDeviceBus lists one path per device and opens pipes that forward to the shared
 * emulator, counting them while open.
 */
#include "support/usbdevice/UsbDeviceEmulator.h"

#include <algorithm>

namespace testing_support {

using platform::IoResult;
using platform::IoStatus;

namespace {
// write compares whole frames against these bytes before any request parsing.
constexpr std::uint8_t kAck[] = {0x55, 0xFF, 0xFF, 0x00};
constexpr std::size_t kMaxPayload = 255;

// Whole frame lengths: 3 header bytes, the command, the parameter bytes and 2 CRC bytes. Open
// session is 3+1+1+2 = 7, directory 3+1+2+2 = 8, and a block 3+1+1+2+2+2 = 11, with table and
// address in bytes 5 to 8.
std::size_t requestLength(DeviceCommand command) {
  switch (command) {
    case DeviceCommand::OpenSession:
      return 7;
    case DeviceCommand::ReadDirectory:
      return 8;
    case DeviceCommand::ReadBlock:
      return 11;
  }
  return 0;
}
}  // namespace

// Starts at 0xFFFF; for each bit it shifts right and XORs 0xA001 when the bit shifted out was 1.
// An empty span gives 0xFFFF. Requests and replies carry it low byte first as their last two
// bytes.
std::uint16_t UsbDeviceEmulator::crc(std::span<const std::uint8_t> bytes) {
  unsigned value = 0xFFFF;
  for (std::uint8_t byte : bytes) {
    value ^= byte;
    for (int i = 0; i < 8; ++i) value = (value & 1U) ? (value >> 1U) ^ 0xA001U : value >> 1U;
  }
  return static_cast<std::uint16_t>(value);
}

int UsbDeviceEmulator::count(DeviceCommand command) const {
  return static_cast<int>(std::count(commands.begin(), commands.end(), command));
}

IoResult UsbDeviceEmulator::write(std::span<const std::uint8_t> data) {
  // Only a frame equal to all four acknowledgement bytes counts as one; any other frame is parsed
  // as a request.
  if (data.size() == std::size(kAck) && std::equal(data.begin(), data.end(), std::begin(kAck))) return takeAck(data);

  // A new request ends the exchange under way: a reply not yet read is dropped and its fault
  // forgotten.
  if (m_ackExpected) violations.append(QStringLiteral("request while an acknowledgement was due"));
  m_ackExpected = false;
  m_replyPending = false;
  m_current = nullptr;
  const std::size_t n = data.size();
  // Fewer than 6 bytes cannot hold header, command and CRC. Every rejected frame is reported as
  // written in full, so the host sees no I/O error, only a violation. No reply is pending, so the
  // next read times out.
  if (n < 6 || data[0] != 0x55 || data[1] != 0xFF || data[2] != 0xFF) {
    violations.append(QStringLiteral("malformed request of %1 bytes").arg(n));
    return IoResult::done(n);
  }
  // CRC over all but the last two bytes, compared low byte first: 0x1234 must arrive as 34 12.
  const std::uint16_t expected = crc(data.first(n - 2));
  if (data[n - 2] != (expected & 0xFF) || data[n - 1] != (expected >> 8)) {
    violations.append(QStringLiteral("request with a wrong CRC"));
    return IoResult::done(n);
  }
  const auto command = static_cast<DeviceCommand>(data[3]);
  // The range is tested first, so requestLength is only reached with one of the three commands.
  if (data[3] < 0x80 || data[3] > 0x82 || n != requestLength(command)) {
    violations.append(QStringLiteral("unknown request %1 of %2 bytes").arg(data[3], 0, 16).arg(n));
    return IoResult::done(n);
  }
  // The fixed parameter bytes: 00 for open session, 01 01 for the directory, 04 before a block's
  // table number and address.
  const bool parametersGood = command == DeviceCommand::OpenSession     ? data[4] == 0x00
                              : command == DeviceCommand::ReadDirectory ? data[4] == 0x01 && data[5] == 0x01
                                                                        : data[4] == 0x04;
  if (!parametersGood) {
    violations.append(QStringLiteral("request %1 with wrong parameter bytes").arg(data[3], 0, 16));
    return IoResult::done(n);
  }
  // Recorded before the lookup, so count(command) is already the 1-based occurrence inject takes:
  // the first open session looks up {OpenSession, 1}.
  commands.push_back(command);
  const auto found = m_faults.find({command, count(command)});
  // Map nodes do not move when inject adds more entries, so the pointer stays usable for the whole
  // exchange.
  m_current = found == m_faults.end() ? nullptr : &found->second;
  // The command is recorded, but the request is not, and no reply becomes pending.
  if (m_current && m_current->fault == DeviceFault::WriteFails) {
    return IoResult::failed(IoStatus::Io, QStringLiteral("Emulated write failure"));
  }
  requests.emplace_back(data.begin(), data.end());
  m_reply = replyTo(command, data, m_current);
  m_replyPending = true;
  // The full reply is still built; only the reported count is one byte short.
  if (m_current && m_current->fault == DeviceFault::ShortWrite) return IoResult::done(n - 1);
  return IoResult::done(n);
}

IoResult UsbDeviceEmulator::takeAck(std::span<const std::uint8_t> data) {
  // Clearing the owed acknowledgement here keeps idle() true after the failed write.
  if (m_current && m_current->fault == DeviceFault::NoAck) {
    m_ackExpected = false;
    return IoResult::failed(IoStatus::Io, QStringLiteral("Emulated acknowledgement failure"));
  }
  // Counted even when not owed, after the violation is noted.
  if (!m_ackExpected) violations.append(QStringLiteral("acknowledgement without a good reply"));
  m_ackExpected = false;
  ++acknowledgements;
  return IoResult::done(data.size());
}

IoResult UsbDeviceEmulator::read(std::span<std::uint8_t> buffer) {
  // Each reply can be read once; a second read, or one after a rejected request, times out.
  if (!m_replyPending) return IoResult::failed(IoStatus::Timeout, QStringLiteral("Emulated time-out: no reply"));
  m_replyPending = false;
  if (m_current && m_current->fault == DeviceFault::ReadFails) {
    return IoResult::failed(IoStatus::Io, QStringLiteral("Emulated read failure"));
  }
  if (m_current && m_current->fault == DeviceFault::ReadTimesOut) {
    return IoResult::failed(IoStatus::Timeout, QStringLiteral("Emulated time-out"));
  }
  // A buffer smaller than the reply gets a prefix, and then no acknowledgement is owed.
  const std::size_t n = std::min(buffer.size(), m_reply.size());
  std::copy_n(m_reply.begin(), n, buffer.begin());
  // The host owes an acknowledgement only for a reply that it received whole and sound.
  const bool sound = n == m_reply.size() && n >= 4 && m_reply[0] == 0xAA &&
                     crc(std::span(m_reply).first(n - 2)) == (m_reply[n - 2] | (m_reply[n - 1] << 8));
  // For example, a ReplyLength fault of 3 leaves too few bytes for lead and CRC, so nothing is
  // owed. WrongLead and BadCrc fail the lead or CRC test the same way.
  m_ackExpected = sound;
  return IoResult::done(n);
}

std::vector<std::uint8_t> UsbDeviceEmulator::frame(std::vector<std::uint8_t> payload, std::size_t length) {
  // Lead byte, a byte the host does not read, the payload cut or padded to fit, CRC; a length
  // below 4 keeps the first bytes of the shortest frame.
  const std::size_t body = std::max<std::size_t>(length, 4) - 2;
  // Length 7 with an empty payload gives body 5: AA 01, three zero bytes, then the CRC of those 5
  // bytes in bytes 5 and 6. Length 2 builds the 4-byte frame and keeps only AA 01. Length 0 gives
  // an empty reply, which replyTo checks for.
  std::vector<std::uint8_t> out(body + 2, 0);
  out[0] = 0xAA;
  out[1] = 0x01;
  std::copy_n(payload.begin(), std::min(payload.size(), body - 2), out.begin() + 2);
  const std::uint16_t c = crc(std::span(out).first(body));
  out[body] = static_cast<std::uint8_t>(c & 0xFF);
  out[body + 1] = static_cast<std::uint8_t>(c >> 8);
  out.resize(length);
  return out;
}

std::vector<std::uint8_t> UsbDeviceEmulator::replyTo(DeviceCommand command, std::span<const std::uint8_t> request,
                                                     const Fault* fault) const {
  std::vector<std::uint8_t> payload;
  std::size_t length = 0;
  switch (command) {
    case DeviceCommand::OpenSession:
      length = 7;
      break;
    case DeviceCommand::ReadDirectory:
      // Fixed at construction, 34 by default. That leaves 30 payload bytes after lead, spare byte
      // and CRC: room for five tables of three low-byte-first words. Further tables are cut off,
      // and spare room stays zero.
      length = m_directoryReplyLength;
      for (const EmulatedTable& t : m_tables) {
        for (std::uint16_t word : {t.number, t.address, t.length}) {
          payload.push_back(static_cast<std::uint8_t>(word & 0xFF));
          payload.push_back(static_cast<std::uint8_t>(word >> 8));
        }
      }
      payload.resize(length - 4, 0);
      break;
    case DeviceCommand::ReadBlock:
      // Table number from request bytes 5 and 6, address from 7 and 8, both low byte first. An
      // unknown table or an address outside its data leaves the reply as a bare 4-byte frame.
      payload = blockPayload(static_cast<std::uint16_t>(request[5] | (request[6] << 8)),
                             static_cast<std::uint16_t>(request[7] | (request[8] << 8)));
      if (fault && fault->fault == DeviceFault::ZeroPayload) payload.clear();
      length = payload.size() + 4;
      break;
  }
  // Overrides the length for any command after the payload is built, so frame cuts or zero-pads
  // that payload.
  if (fault && fault->fault == DeviceFault::ReplyLength) length = fault->replyLength;
  std::vector<std::uint8_t> reply = frame(std::move(payload), length);
  // Applied after framing, so the CRC still covers the lead 0xAA; a WrongLead reply also fails the
  // CRC test.
  if (fault && fault->fault == DeviceFault::WrongLead && !reply.empty()) reply[0] = 0x55;
  if (fault && fault->fault == DeviceFault::BadCrc && !reply.empty()) reply.back() ^= 0x5A;
  return reply;
}

// The first table with the number decides. Take a table at 0x100 with 300 bytes: address 0x100
// gives 255 bytes, 0x1FF gives the last 45, and 0x22C is past the end and gives nothing.
std::vector<std::uint8_t> UsbDeviceEmulator::blockPayload(std::uint16_t table, std::uint16_t address) const {
  for (const EmulatedTable& t : m_tables) {
    if (t.number != table) continue;
    if (address < t.address || static_cast<std::size_t>(address - t.address) >= t.data.size()) return {};
    const std::size_t offset = address - t.address;
    const std::size_t n = std::min(kMaxPayload, t.data.size() - offset);
    return {t.data.begin() + static_cast<std::ptrdiff_t>(offset),
            t.data.begin() + static_cast<std::ptrdiff_t>(offset + n)};
  }
  return {};
}

namespace {
// A call against the pipe's direction is noted as a violation but still passed on. The shared_ptr
// keeps the device alive, and openPipes falls when the pipe is destroyed.
class EmulatedPipe final : public platform::Pipe {
 public:
  EmulatedPipe(std::shared_ptr<UsbDeviceEmulator> device, platform::PipeDirection direction)
      : m_device(std::move(device)), m_direction(direction) {
    ++m_device->openPipes;
  }
  ~EmulatedPipe() override { --m_device->openPipes; }

  IoResult write(std::span<const std::uint8_t> frame) override {
    if (m_direction != platform::PipeDirection::Write)
      m_device->violations.append(QStringLiteral("write on the read pipe"));
    return m_device->write(frame);
  }
  IoResult read(std::span<std::uint8_t> buffer) override {
    if (m_direction != platform::PipeDirection::Read)
      m_device->violations.append(QStringLiteral("read on the write pipe"));
    return m_device->read(buffer);
  }
  void flush() override {}

 private:
  std::shared_ptr<UsbDeviceEmulator> m_device;
  platform::PipeDirection m_direction;
};

// The index into devices is the whole identity: openPipe finds a device by rebuilding its path.
QString interfacePath(std::size_t index) { return QStringLiteral("/dev/journal-storage/device-%1").arg(index); }
}  // namespace

UsbDeviceEmulator& EmulatedDeviceBus::addDevice(std::size_t directoryReplyLength) {
  devices.push_back(std::make_shared<UsbDeviceEmulator>(directoryReplyLength));
  return *devices.back();
}

QStringList EmulatedDeviceBus::presentInterfaces() {
  ++calls;
  QStringList paths;
  for (std::size_t i = 0; i < devices.size(); ++i) paths.append(interfacePath(i));
  return paths;
}

platform::PipeOpening EmulatedDeviceBus::openPipe(const QString& path, platform::PipeDirection direction) {
  ++calls;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (interfacePath(i) != path) continue;
    const auto& device = devices[i];
    // Each direction can be refused on its own with NoAccess; a path matching no device gives
    // NoDevice.
    const bool refuse =
        direction == platform::PipeDirection::Write ? device->failWritePipeOpen : device->failReadPipeOpen;
    if (refuse) return {nullptr, IoResult::failed(IoStatus::NoAccess, QStringLiteral("Emulated: access denied"))};
    return {std::make_unique<EmulatedPipe>(device, direction), IoResult::done(0)};
  }
  return {nullptr, IoResult::failed(IoStatus::NoDevice, QStringLiteral("Emulated: no such device"))};
}

}  // namespace testing_support
