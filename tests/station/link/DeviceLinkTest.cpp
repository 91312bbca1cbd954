/*
 * Tests DeviceLink and DeviceCommands against an emulated USB bus that records pipes, requests,
 * acknowledgements and protocol violations. The link opens a pipe pair only when exactly one
 * device is present. Reads are zero-filled past what arrived. Every request and reply is traced
 * byte by byte into a memo that the link and the commands share. Commands build the framed
 * requests, check each reply's lead, length and CRC, and acknowledge only replies that pass. The
 * fixture's member order matters, because the commands hold a reference to the link, which must
 * already be constructed.
 */
#include <gtest/gtest.h>

#include "LinkTestSupport.h"
#include "station/link/DeviceCommands.h"
#include "station/link/DeviceLink.h"
#include "station/link/Frames.h"
#include "support/CaseNames.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"

namespace {

using testing_support::DeviceCommand;
using testing_support::DeviceFault;

// Both the link and the commands write to the same memo lambda, so a test sees one interleaved
// trace of the whole exchange.
class LinkFixture : public ::testing::Test {
 protected:
  testing_support::EmulatedDeviceBus bus;
  testing_support::ScriptedDialogs dialogs;
  testing_support::RecordingSleeper sleeper;
  station::LanguageTables texts = link_test::messageTexts();
  QStringList memo;
  station::DeviceLink link{bus, dialogs, texts, [this](const QString& line) { memo.append(line); }};
  // The default commands use the Q download variant. The NX directory test builds its own commands
  // on the same link.
  station::DeviceCommands commands{
      link, dialogs, sleeper, texts, station::downloadVariant(station::SystemType::Q), [this](const QString& line) {
        memo.append(line);
      }};
};

class DeviceCount : public LinkFixture, public ::testing::WithParamInterface<int> {};

// With 0 or 2 devices the link still reports the count, but it opens no pipes and shows no box.
// Any message is left to the caller.
TEST_P(DeviceCount, OnlyExactlyOneDeviceOpensTheLink) {
  const int count = GetParam();
  for (int i = 0; i < count; ++i) bus.addDevice();
  EXPECT_EQ(link.OpenUsbDevice(), count == 1);
  EXPECT_EQ(link.DeviceCount(), count);
  EXPECT_EQ(link.holdsPipes(), count == 1);
  // A single device gets exactly its read and write pipes. Devices left unopened keep none.
  for (const auto& device : bus.devices) EXPECT_EQ(device->openPipes, count == 1 ? 2 : 0);
  EXPECT_TRUE(dialogs.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Link, DeviceCount, ::testing::Values(0, 1, 2), testing_support::byNumber("Devices"));

// Failing to open the read pipe shows the platform's cause once, as an error box. OpenUsbDevice
// still returns true for the single device.
TEST_F(LinkFixture, APipeThatRefusesToOpenShowsItsCauseOnceAndStillCounts) {
  bus.addDevice().failReadPipeOpen = true;
  EXPECT_TRUE(link.OpenUsbDevice());
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].caption, "Error");
  EXPECT_EQ(dialogs.boxes[0].text, "Emulated: access denied");
  EXPECT_EQ(dialogs.boxes[0].icon, platform::DialogIcon::Error);
}

// Searching again on an open link must close the earlier pair first. Otherwise the device would
// show 4 open pipes, not 2.
TEST_F(LinkFixture, ASecondSearchReplacesThePairAndReleaseClosesIt) {
  auto& device = bus.addDevice();
  ASSERT_TRUE(link.OpenUsbDevice());
  ASSERT_TRUE(link.OpenUsbDevice());
  EXPECT_EQ(device.openPipes, 2);
  link.release();
  EXPECT_EQ(device.openPipes, 0);
  EXPECT_FALSE(link.holdsPipes());
}

// count starts at 99 so the test proves ReadPipe overwrites it. The session reply is 7 bytes, so
// items 7..19 of the 20-byte buffer must be zero, and the count is traced as "M248 7".
TEST_F(LinkFixture, ReadPipeTracesTheCountAndZeroFillsWhatDidNotArrive) {
  link_test::loadDevice(bus.addDevice(), station::SystemType::Q);
  ASSERT_TRUE(link.OpenUsbDevice());
  ASSERT_TRUE(link.WritePipe(station::frames::openSessionRequest()));
  std::size_t count = 99;
  const auto buffer = link.ReadPipe(20, count);
  EXPECT_EQ(count, 7u);
  ASSERT_EQ(buffer.size(), 20u);
  EXPECT_EQ(buffer[0], 0xAA);
  EXPECT_TRUE(std::all_of(buffer.begin() + 7, buffer.end(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(memo, QStringList{"M248 7"});
  EXPECT_TRUE(dialogs.boxes.empty());
}

// With no request pending the emulator times out. The read reports 0 bytes, returns the full 7
// zeros, and shows the time-out cause.
TEST_F(LinkFixture, ATimedOutReadIsAFailedReadWithItsCause) {
  bus.addDevice();
  ASSERT_TRUE(link.OpenUsbDevice());
  std::size_t count = 99;
  const auto buffer = link.ReadPipe(7, count);  // nothing was asked: no reply comes
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(buffer, std::vector<std::uint8_t>(7, 0));
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, "Emulated time-out: no reply");
}

TEST_F(LinkFixture, RequestsAreTracedByteByByte) {
  link_test::loadDevice(bus.addDevice(), station::SystemType::Q);
  ASSERT_TRUE(link.OpenUsbDevice());
  ASSERT_TRUE(commands.OpenSession());
  // Each traced byte is lower-case hex without padding, so 0x00 appears as "0". The session
  // request is 7 bytes long, with CRC low byte first.
  const QStringList expected{"M249",
                             "M195",
                             "TxRxBuffer[0] - 55",
                             "TxRxBuffer[1] - ff",
                             "TxRxBuffer[2] - ff",
                             "TxRxBuffer[3] - 80",
                             "TxRxBuffer[4] - 0",
                             "TxRxBuffer[5] - 49",
                             "TxRxBuffer[6] - e8",
                             "M196"};
  EXPECT_EQ(memo.mid(0, expected.size()), expected);
  // The trace ends with the 4-byte acknowledgement frame sent after a good reply.
  EXPECT_EQ(memo.mid(memo.size() - 5), (QStringList{"M195", "TxRxBuffer[0] - 55", "TxRxBuffer[1] - ff",
                                                    "TxRxBuffer[2] - ff", "TxRxBuffer[3] - 0"}));
  // Opening the session waits once, for 20, and acknowledges exactly once.
  EXPECT_EQ(sleeper.waits, std::vector<int>{20});
  EXPECT_EQ(bus.devices[0]->acknowledgements, 1);
}

// The NX directory is 16 bytes long and carries two descriptors. The first becomes the journal,
// and the second becomes the additional information, whose length 64 appears in the trace.
TEST_F(LinkFixture, DirectoryOfTheNxWindowHasTwoDescriptors) {
  auto& device = bus.addDevice(16);
  device.setTables({{5, 0, 4096, {}}, {2, 0, 64, {}}});
  station::DeviceCommands nx{
      link, dialogs, sleeper, texts, station::downloadVariant(station::SystemType::NX), [this](const QString& line) {
        memo.append(line);
      }};
  ASSERT_TRUE(link.OpenUsbDevice());
  station::DownloadTables tables;
  EXPECT_EQ(nx.ReadTableDirectory(tables), station::DirectoryOutcome::Read);
  EXPECT_EQ(tables.JournalDescriptor.Number, 5);
  EXPECT_EQ(tables.JournalDescriptor.Address, 0);
  EXPECT_EQ(tables.JournalDescriptor.Length, 4096);
  EXPECT_EQ(tables.AdditionalInfoDescriptor.Number, 2);
  EXPECT_EQ(tables.AdditionalInfoDescriptor.Length, 64);
  EXPECT_TRUE(memo.contains("M259 64"));
  EXPECT_TRUE(device.idle());
}

// A journal length of 0 is an outcome of its own, not an error. The directory is still
// acknowledged, no box appears, and the section-name length is traced.
TEST_F(LinkFixture, ADirectoryWithoutJournalIsAcknowledgedAndReportedWithoutMessage) {
  auto& device = bus.addDevice();
  device.setTables({{1, 0, 0, {}}, {2, 0, 7, {}}});
  ASSERT_TRUE(link.OpenUsbDevice());
  station::DownloadTables tables;
  EXPECT_EQ(commands.ReadTableDirectory(tables), station::DirectoryOutcome::EmptyJournal);
  EXPECT_EQ(tables.SectionNameDescriptor.Length, 7);
  EXPECT_EQ(device.acknowledgements, 1);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(memo.contains("Длина таблицы SectNames - 7"));
}

// length is the reply size the emulator sends, result is the expected return of ReadTableBlock,
// and boxes are the messages expected in order.
struct ReplyLengthCase {
  std::size_t length;
  int result;
  QStringList boxes;
};

class BlockReplyLength : public LinkFixture, public ::testing::WithParamInterface<ReplyLengthCase> {};

// Only the first block reply is cut to c.length. A failed read, result -1, must leave the buffer
// empty and send no acknowledgement. A good one appends exactly result bytes, matching the start
// of the stored table.
TEST_P(BlockReplyLength, AppendsOnlyACheckedPayloadAndAcknowledgesOnlyIt) {
  const ReplyLengthCase& c = GetParam();
  auto& device = bus.addDevice();
  device.setTables({{3, 0, 600, link_test::journalBytes(600)}});
  device.inject(DeviceCommand::ReadBlock, 1, DeviceFault::ReplyLength, c.length);
  ASSERT_TRUE(link.OpenUsbDevice());
  std::vector<std::uint8_t> buffer;
  EXPECT_EQ(commands.ReadTableBlock(3, 0, buffer), c.result);
  // max(result, 0) maps the failing -1 to an empty buffer.
  EXPECT_EQ(buffer.size(), static_cast<std::size_t>(std::max(c.result, 0)));
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), link_test::journalBytes(600).begin()));
  EXPECT_EQ(dialogs.texts(), c.boxes);
  EXPECT_EQ(device.acknowledgements, c.result >= 0 ? 1 : 0);
  EXPECT_TRUE(device.violations.isEmpty()) << device.violations.join("; ").toStdString();
  EXPECT_TRUE(memo.contains(QStringLiteral("M262 %1").arg(c.length)));
}

// The cases show 4 framing bytes around the payload: 20 bytes give 16 and 259 give 255. 0 bytes is
// a missing reply, and 1 to 3 bytes fail the check.
INSTANTIATE_TEST_SUITE_P(Link, BlockReplyLength,
                         ::testing::Values(ReplyLengthCase{0, -1, {"M251"}}, ReplyLengthCase{1, -1, {"M197"}},
                                           ReplyLengthCase{2, -1, {"M197"}}, ReplyLengthCase{3, -1, {"M197"}},
                                           ReplyLengthCase{4, 0, {}}, ReplyLengthCase{20, 16, {}},
                                           ReplyLengthCase{259, 255, {}}),
                         [](const auto& info) { return "Reply" + std::to_string(info.param.length) + "Bytes"; });

TEST_F(LinkFixture, ABlockExchangeIsTracedLineByLine) {
  auto& device = bus.addDevice();
  // Table 3 at address 0x0102 holds two payload bytes, so a single block returns 2.
  device.setTables({{3, 0x0102, 0x0104, {0x11, 0xA0}}});
  ASSERT_TRUE(link.OpenUsbDevice());
  std::vector<std::uint8_t> buffer;
  ASSERT_EQ(commands.ReadTableBlock(3, 0x0102, buffer), 2);
  std::vector<std::uint8_t> reply{0xAA, 0x01, 0x11, 0xA0};
  // The expected reply is built with the emulator's own CRC, appended low byte first like the
  // request.
  const std::uint16_t crc = testing_support::UsbDeviceEmulator::crc(reply);
  reply.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  reply.push_back(static_cast<std::uint8_t>(crc >> 8));
  QStringList expected{"M195"};
  // This is the request for table 3 at 0x0102. Both are sent as two bytes low first (03 00, then
  // 02 01) after command 0x82 and parameter length 4.
  const std::uint8_t request[] = {0x55, 0xFF, 0xFF, 0x82, 0x04, 0x03, 0x00, 0x02, 0x01, 0xA6, 0xAE};
  for (std::size_t i = 0; i < std::size(request); ++i) expected.append(station::byteTraceLine(i, request[i]));
  // The read asks for up to 259 bytes ("M261 259") and traces the 6 that came ("M262 6") before
  // dumping them.
  expected << "M196"
           << "M248 6"
           << "M261 259"
           << "M262 6";
  for (std::size_t i = 0; i < reply.size(); ++i) expected.append(station::byteTraceLine(i, reply[i]));
  // The acknowledgement follows the reply, and the device must be idle afterwards, with nothing
  // left unanswered.
  expected << "M195"
           << "TxRxBuffer[0] - 55"
           << "TxRxBuffer[1] - ff"
           << "TxRxBuffer[2] - ff"
           << "TxRxBuffer[3] - 0";
  EXPECT_EQ(memo, expected);
  EXPECT_EQ(buffer, (std::vector<std::uint8_t>{0x11, 0xA0}));
  EXPECT_TRUE(device.idle());
}

// A wrong first reply byte stops tracing after that byte. mid(11) skips the 11 request lines, so
// only reply byte 0 remains.
TEST_F(LinkFixture, AWrongLeadTracesOnlyThatByte) {
  auto& device = bus.addDevice();
  device.setTables({{3, 0, 100, link_test::journalBytes(100)}});
  device.inject(DeviceCommand::ReadBlock, 1, DeviceFault::WrongLead);
  ASSERT_TRUE(link.OpenUsbDevice());
  std::vector<std::uint8_t> buffer;
  EXPECT_EQ(commands.ReadTableBlock(3, 0, buffer), -1);
  EXPECT_EQ(memo.filter("TxRxBuffer").mid(11), QStringList{"TxRxBuffer[0] - 55"});
  EXPECT_EQ(dialogs.texts(), QStringList{"M251"});
}

// The emulator itself rejects a frame whose parameter bytes don't suit the command. It records a
// violation, registers no command, and leaves the next read to time out.
TEST(UsbDeviceEmulator, ARequestWithWrongParameterBytesIsAViolationAndGetsNoReply) {
  testing_support::UsbDeviceEmulator device;
  std::vector<std::uint8_t> frame{0x55, 0xFF, 0xFF, 0x81, 0x01, 0x02};
  const std::uint16_t crc = testing_support::UsbDeviceEmulator::crc(frame);
  frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  frame.push_back(static_cast<std::uint8_t>(crc >> 8));
  device.write(frame);
  EXPECT_EQ(device.violations.size(), 1);
  EXPECT_TRUE(device.commands.empty());
  std::uint8_t reply[34]{};
  EXPECT_EQ(device.read(reply).status, platform::IoStatus::Timeout);
}

}  // namespace
