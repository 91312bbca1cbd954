/*
 * Tests JournalDownload end to end from GetJournalButtonClick. It runs against an emulated device,
 * a fake window that records statuses, progress, archive actions, grid clears and decodes, and
 * scripted dialogs, a sleeper and a shell. A download opens the session, reads the table
 * directory, reads the table blocks, and then reads the journal in blocks. It acknowledges each
 * good reply, decodes, and re-arms the archive. The cases inject a fault into one exchange and
 * check where the download stops and what the user sees. Other cases check short replies after a
 * good download, odd journal lengths, re-entry while busy, closing, and the hand-over to an
 * external reader for NX and NXM.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "LinkTestSupport.h"
#include "platform/FailureTexts.h"
#include "station/link/JournalDownload.h"
#include "support/CaseNames.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"

namespace {

using station::SystemType;
using testing_support::DeviceCommand;
using testing_support::DeviceFault;

class DownloadFixture : public ::testing::Test {
 protected:
  testing_support::EmulatedDeviceBus bus;
  testing_support::ScriptedDialogs dialogs;
  testing_support::RecordingSleeper sleeper;
  testing_support::RecordingShell shell;
  station::LanguageTables texts = link_test::messageTexts();
  link_test::FakeWindow window;
  // Held by pointer so make can build a fresh download per test. A test keeping a reference from
  // make must not call make again.
  std::unique_ptr<station::JournalDownload> download;

  // Each device gets the directory length of its system type and the standard content, unless
  // content overrides parts of it.
  testing_support::UsbDeviceEmulator& device(SystemType type, const link_test::DeviceContent& content = {}) {
    auto& d = bus.addDevice(link_test::directoryLength(type));
    link_test::loadDevice(d, type, content);
    return d;
  }
  // "/opt/journal" is the program directory that the hand-over cases expect the reader to be
  // started from.
  station::JournalDownload& make(SystemType type) {
    download = std::make_unique<station::JournalDownload>(type, window, dialogs, bus, sleeper, shell, texts,
                                                          QStringLiteral("/opt/journal"));
    return *download;
  }
  // This is the common ending of a failed download: status M304, progress back to 0, nothing
  // decoded, and the archive left disabled.
  void expectFailureEnding() const {
    EXPECT_EQ(window.statuses.last(), "M304");
    EXPECT_EQ(window.progress.back(), 0);
    EXPECT_EQ(window.decodes, 0);
    EXPECT_EQ(window.archive, QStringList{"disable"});
  }
};

// blocks is the number of ReadBlock requests expected, statuses the full status sequence, and
// pendingRuns how often the window was asked to run pending work.
struct WholeDownload {
  SystemType type;
  int blocks;
  QStringList statuses;
  int pendingRuns;
};

class WholeDownloads : public DownloadFixture, public ::testing::WithParamInterface<WholeDownload> {};

TEST_P(WholeDownloads, ReadTheTablesAndTheJournalAndRefreshTheWorkingTable) {
  const WholeDownload& c = GetParam();
  auto& d = device(c.type);
  make(c.type).GetJournalButtonClick();

  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.texts().join("; ").toStdString();
  EXPECT_TRUE(d.violations.isEmpty()) << d.violations.join("; ").toStdString();
  EXPECT_TRUE(d.idle());
  EXPECT_EQ(d.count(DeviceCommand::OpenSession), 1);
  EXPECT_EQ(d.count(DeviceCommand::ReadDirectory), 1);
  EXPECT_EQ(d.count(DeviceCommand::ReadBlock), c.blocks);
  // Session and directory are acknowledged once each, and every block once, so Q gives 2 + 21 =
  // 23.
  EXPECT_EQ(d.acknowledgements, 2 + c.blocks);

  // 4096 bytes in 17 blocks: 16 of 255 and one of 16, each followed by the share received.
  const std::vector<int> expectedProgress{0,  6,  12, 18, 24, 31, 37, 43,  49,  56,
                                          62, 68, 74, 80, 87, 93, 99, 100, 100, 0};
  EXPECT_EQ(window.progress, expectedProgress);
  EXPECT_EQ(window.statuses, c.statuses);
  // Only the Q window runs pending work, once per journal block, which gives 17.
  EXPECT_EQ(window.pendingRuns, c.pendingRuns);
  // The waits come in a fixed order: 200, then the session's 20, then 100.
  EXPECT_EQ(sleeper.waits, (std::vector<int>{200, 20, 100}));

  ASSERT_EQ(window.decodes, 1);
  EXPECT_EQ(window.decodedJournal, link_test::journalBytes(4096));
  // The buffer view shares the decoded journal, so both must hold the same bytes.
  EXPECT_EQ(window.bufferView, window.decodedJournal);
  EXPECT_EQ(download->tmpListB().size(), 4096u);
  const station::DownloadTables& tables = window.decodedTables;
  // 0x1234 is 4660, the first number of the "enable" entry below. The second number, 256, is 4096
  // / 16 records.
  EXPECT_EQ(tables.JournalVector, 0x1234);
  EXPECT_EQ(tables.JournalDescriptor.Length, 4096);
  // NX reads only the additional information before the journal, so it has no section names and no
  // device table.
  if (c.type == SystemType::NX) {
    EXPECT_TRUE(tables.SectionNames.isEmpty());
    EXPECT_TRUE(tables.RegisteredDevices.empty());
    EXPECT_TRUE(window.memo.contains("M302"));
    EXPECT_TRUE(window.memo.contains("M305"));
  } else {
    EXPECT_EQ(tables.SectionNames, (QStringList{QString::fromUtf8("Аб"), "B"}));
    EXPECT_EQ(tables.SectionPointers, (std::vector<std::int32_t>{1, 258}));
    ASSERT_EQ(tables.RegisteredDevices.size(), 2u);
    EXPECT_EQ(tables.RegisteredDevices[1].Type, 20);
    for (const char* line : {"M375", "Таблица указателей имен разделов", "Таблица дополнительной информации",
                             "Таблица информации о зарег-ых приборах", "Сам журнал событий", "M318", "M319", "M320 1=5",
                             "M321 1=20", "Номер таблицы SectNames - 2", "M368 4"}) {
      EXPECT_TRUE(window.memo.contains(QString::fromUtf8(line))) << line;
    }
  }
  EXPECT_EQ(window.archive, (QStringList{"disable", "enable 4660 256", "refresh"}));
  EXPECT_EQ(window.gridClears, 1);
  EXPECT_FALSE(download->busy());
}

INSTANTIATE_TEST_SUITE_P(Download, WholeDownloads,
                         ::testing::Values(WholeDownload{SystemType::Q, 21, {"M139", "M140", "M139", "M307"}, 17},
                                           WholeDownload{SystemType::NXM, 21, {"M139", "M140", "M139", "M307"}, 0},
                                           WholeDownload{SystemType::NX, 18, {"M139", "M140", "M307"}, 0}),
                         [](const auto& info) {
                           return std::string(info.param.type == SystemType::Q    ? "Q"
                                              : info.param.type == SystemType::NX ? "NX"
                                                                                  : "NXM");
                         });

class DeviceCountDownload : public DownloadFixture, public ::testing::WithParamInterface<int> {};

// With no device the status and box are M137, and with several they are M138. No request reaches
// any device, though the link still knows how many it saw.
TEST_P(DeviceCountDownload, NoneOrSeveralDevicesEndWithStatusAndBox) {
  const int count = GetParam();
  for (int i = 0; i < count; ++i) device(SystemType::Q);
  make(SystemType::Q).GetJournalButtonClick();
  const QString text = count == 0 ? "M137" : "M138";
  EXPECT_EQ(window.statuses, QStringList{text});
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, text);
  EXPECT_EQ(dialogs.boxes[0].caption, "M100");
  EXPECT_EQ(dialogs.boxes[0].icon, platform::DialogIcon::Error);
  EXPECT_EQ(window.archive, QStringList{"disable"});
  for (const auto& d : bus.devices) EXPECT_TRUE(d->requests.empty());
  EXPECT_EQ(download->link().DeviceCount(), count);
}

INSTANTIATE_TEST_SUITE_P(Download, DeviceCountDownload, ::testing::Values(0, 2, 3),
                         testing_support::byNumber("Devices"));

// occurrence is which request of that command gets the fault: 1 for the first. boxes and status
// are what the user must see.
struct FaultCase {
  const char* name;
  SystemType type;
  DeviceCommand command;
  int occurrence;
  DeviceFault fault;
  QStringList boxes;
  const char* status;
};

class Faults : public DownloadFixture, public ::testing::WithParamInterface<FaultCase> {};

// Because the count of the failing command equals its occurrence, the download stopped at that
// exchange and sent nothing further of that kind.
TEST_P(Faults, ShowTheirMessagesInOrderAndNeverAcknowledgeABadReply) {
  const FaultCase& c = GetParam();
  auto& d = device(c.type);
  d.inject(c.command, c.occurrence, c.fault);
  make(c.type).GetJournalButtonClick();

  EXPECT_EQ(dialogs.texts(), c.boxes);
  EXPECT_EQ(window.statuses.last(), QString::fromUtf8(c.status));
  EXPECT_EQ(window.progress.back(), 0);
  EXPECT_EQ(window.decodes, 0);
  EXPECT_EQ(window.archive, QStringList{"disable"});
  EXPECT_TRUE(d.violations.isEmpty()) << d.violations.join("; ").toStdString();
  // Nothing more was asked after the failing exchange.
  EXPECT_EQ(d.count(c.command), c.occurrence);
  EXPECT_FALSE(download->busy());
}

// These are the causes the emulator reports. Where present, they come first in the box list,
// before the download's own message.
const char* const kWriteFailed = "Emulated write failure";
const char* const kReadFailed = "Emulated read failure";
const char* const kTimedOut = "Emulated time-out";
const char* const kAckFailed = "Emulated acknowledgement failure";
const char* const kBlockNotSent = "Не могу отправить команду чтения таблицы !";

// Most faults end with box M303 and status M304. A failed first block on Q or NXM ends with M322
// instead. On Q the block number selects the table: 1 for section names, 2 for pointers, 3 for
// additional info, 4 for devices, and 5 onward for the journal. On NX, block 1 is the additional
// info.
INSTANTIATE_TEST_SUITE_P(Download, Faults,
                         ::testing::Values(FaultCase{"SessionWrite",
                                                     SystemType::Q,
                                                     DeviceCommand::OpenSession,
                                                     1,
                                                     DeviceFault::WriteFails,
                                                     {kWriteFailed, "M250", "M303"},
                                                     "M304"},
                                           FaultCase{"SessionTimeout",
                                                     SystemType::Q,
                                                     DeviceCommand::OpenSession,
                                                     1,
                                                     DeviceFault::ReadTimesOut,
                                                     {kTimedOut, "M251", "M303"},
                                                     "M304"},
                                           FaultCase{"SessionLead",
                                                     SystemType::NX,
                                                     DeviceCommand::OpenSession,
                                                     1,
                                                     DeviceFault::WrongLead,
                                                     {"M251", "M303"},
                                                     "M304"},
                                           FaultCase{"SessionCrc",
                                                     SystemType::NXM,
                                                     DeviceCommand::OpenSession,
                                                     1,
                                                     DeviceFault::BadCrc,
                                                     {"M197", "M303"},
                                                     "M304"},
                                           FaultCase{"SessionNoReplyBytes",
                                                     SystemType::Q,
                                                     DeviceCommand::OpenSession,
                                                     1,
                                                     DeviceFault::ReplyLength,
                                                     {"M251", "M303"},
                                                     "M304"},
                                           FaultCase{"SessionAck",
                                                     SystemType::Q,
                                                     DeviceCommand::OpenSession,
                                                     1,
                                                     DeviceFault::NoAck,
                                                     {kAckFailed, "M252", "M303"},
                                                     "M304"},
                                           FaultCase{"DirectoryWrite",
                                                     SystemType::Q,
                                                     DeviceCommand::ReadDirectory,
                                                     1,
                                                     DeviceFault::WriteFails,
                                                     {kWriteFailed, "M354", "M303"},
                                                     "M304"},
                                           FaultCase{"DirectoryShortWrite",
                                                     SystemType::NX,
                                                     DeviceCommand::ReadDirectory,
                                                     1,
                                                     DeviceFault::ShortWrite,
                                                     {"Накопитель журнала принял 7 из 8 байт кадра.", "M354", "M303"},
                                                     "M304"},
                                           FaultCase{"DirectoryRead",
                                                     SystemType::Q,
                                                     DeviceCommand::ReadDirectory,
                                                     1,
                                                     DeviceFault::ReadFails,
                                                     {kReadFailed, "M251", "M303"},
                                                     "M304"},
                                           FaultCase{"DirectoryCrc",
                                                     SystemType::Q,
                                                     DeviceCommand::ReadDirectory,
                                                     1,
                                                     DeviceFault::BadCrc,
                                                     {"M197", "M303"},
                                                     "M304"},
                                           FaultCase{"DirectoryAck",
                                                     SystemType::NX,
                                                     DeviceCommand::ReadDirectory,
                                                     1,
                                                     DeviceFault::NoAck,
                                                     {kAckFailed, "M252", "M303"},
                                                     "M304"},
                                           FaultCase{"SectionNamesWrite",
                                                     SystemType::Q,
                                                     DeviceCommand::ReadBlock,
                                                     1,
                                                     DeviceFault::WriteFails,
                                                     {kWriteFailed, kBlockNotSent, "M322"},
                                                     "M322"},
                                           FaultCase{"SectionNamesZeroPayload",
                                                     SystemType::NXM,
                                                     DeviceCommand::ReadBlock,
                                                     1,
                                                     DeviceFault::ZeroPayload,
                                                     {"M322"},
                                                     "M322"},
                                           FaultCase{"PointersRead",
                                                     SystemType::Q,
                                                     DeviceCommand::ReadBlock,
                                                     2,
                                                     DeviceFault::ReadFails,
                                                     {kReadFailed, "M251", "M303"},
                                                     "M304"},
                                           FaultCase{"AdditionalInfoCrc",
                                                     SystemType::Q,
                                                     DeviceCommand::ReadBlock,
                                                     3,
                                                     DeviceFault::BadCrc,
                                                     {"M197", "Ошибка чтения журнaла!"},
                                                     "Ошибка чтения журнaла событий!"},
                                           FaultCase{"DevicesTimeout",
                                                     SystemType::NXM,
                                                     DeviceCommand::ReadBlock,
                                                     4,
                                                     DeviceFault::ReadTimesOut,
                                                     {kTimedOut, "M251", "M303"},
                                                     "M304"},
                                           FaultCase{"JournalLead",
                                                     SystemType::Q,
                                                     DeviceCommand::ReadBlock,
                                                     5,
                                                     DeviceFault::WrongLead,
                                                     {"M251", "M303"},
                                                     "M304"},
                                           FaultCase{"JournalZeroPayload",
                                                     SystemType::Q,
                                                     DeviceCommand::ReadBlock,
                                                     7,
                                                     DeviceFault::ZeroPayload,
                                                     {"M303"},
                                                     "M304"},
                                           FaultCase{"JournalAck",
                                                     SystemType::NXM,
                                                     DeviceCommand::ReadBlock,
                                                     21,
                                                     DeviceFault::NoAck,
                                                     {kAckFailed, "M252", "M303"},
                                                     "M304"},
                                           FaultCase{"NxBlockWrite",
                                                     SystemType::NX,
                                                     DeviceCommand::ReadBlock,
                                                     1,
                                                     DeviceFault::WriteFails,
                                                     {kWriteFailed, "M260", "M303"},
                                                     "M304"},
                                           FaultCase{"NxAdditionalInfoCrc",
                                                     SystemType::NX,
                                                     DeviceCommand::ReadBlock,
                                                     1,
                                                     DeviceFault::BadCrc,
                                                     {"M197", "M303"},
                                                     "M304"},
                                           FaultCase{"NxJournalShort",
                                                     SystemType::NX,
                                                     DeviceCommand::ReadBlock,
                                                     2,
                                                     DeviceFault::ReplyLength,
                                                     {"M251", "M303"},
                                                     "M304"}),
                         testing_support::byName);

// replyLength is the cut-short reply size, and firstBox is the message expected before M303.
struct ShortReplyCase {
  const char* name;
  SystemType type;
  DeviceCommand command;
  std::size_t replyLength;
  const char* firstBox;
};

class ShortReplies : public DownloadFixture, public ::testing::WithParamInterface<ShortReplyCase> {};

// A reply cut short whose last bytes happen to be the CRC of the bytes before them (AA 81 BF 70
// for the directory) must not read as a directory of zeros, nor as an open session.
TEST_P(ShortReplies, FailAsABadReplyAndLeaveTheEarlierDownloadInPlace) {
  const ShortReplyCase& c = GetParam();
  auto& d = device(c.type);
  auto& download = make(c.type);
  download.GetJournalButtonClick();
  // The first download runs clean, so the second can be checked for leaving its results untouched.
  ASSERT_EQ(window.decodes, 1);
  const station::TableDescriptor journal = download.tables().JournalDescriptor;
  ASSERT_EQ(journal.Length, 4096);

  // Occurrence 2 hits the same command in the second download.
  d.inject(c.command, 2, DeviceFault::ReplyLength, c.replyLength);
  download.GetJournalButtonClick();

  EXPECT_EQ(dialogs.texts(), (QStringList{c.firstBox, "M303"}));
  EXPECT_EQ(window.statuses.last(), "M304");
  EXPECT_EQ(window.progress.back(), 0);
  EXPECT_EQ(window.decodes, 1);
  // The working table is neither emptied nor refilled; the save stays off.
  EXPECT_EQ(window.archive, (QStringList{"disable", "enable 4660 256", "refresh", "disable"}));
  EXPECT_EQ(download.tables().JournalDescriptor.Length, journal.Length);
  EXPECT_EQ(download.tables().JournalDescriptor.Number, journal.Number);
  // The first download acknowledged 2 + its blocks. A failing directory adds one more, for the
  // second session that succeeded before it.
  EXPECT_EQ(d.acknowledgements,
            2 + (c.type == SystemType::NX ? 18 : 21) + (c.command == DeviceCommand::ReadDirectory ? 1 : 0));
  EXPECT_EQ(d.count(DeviceCommand::ReadBlock), c.type == SystemType::NX ? 18 : 21);
}

// The full replies are 7 bytes for the session, 34 for the Q and NXM directory, and 16 for the NX
// directory. Each "OneShort" case is one byte less. Length 0 is a missing reply (M251), and every
// other length fails the check (M197).
INSTANTIATE_TEST_SUITE_P(
    Download, ShortReplies,
    ::testing::Values(ShortReplyCase{"SessionNothing", SystemType::Q, DeviceCommand::OpenSession, 0, "M251"},
                      ShortReplyCase{"SessionFour", SystemType::NXM, DeviceCommand::OpenSession, 4, "M197"},
                      ShortReplyCase{"SessionOneShort", SystemType::NX, DeviceCommand::OpenSession, 6, "M197"},
                      ShortReplyCase{"DirectoryNothing", SystemType::NXM, DeviceCommand::ReadDirectory, 0, "M251"},
                      ShortReplyCase{"DirectoryFour", SystemType::Q, DeviceCommand::ReadDirectory, 4, "M197"},
                      ShortReplyCase{"DirectoryTen", SystemType::NXM, DeviceCommand::ReadDirectory, 10, "M197"},
                      ShortReplyCase{"DirectoryOneShort", SystemType::Q, DeviceCommand::ReadDirectory, 33, "M197"},
                      ShortReplyCase{"NxDirectoryFour", SystemType::NX, DeviceCommand::ReadDirectory, 4, "M197"},
                      ShortReplyCase{"NxDirectoryTen", SystemType::NX, DeviceCommand::ReadDirectory, 10, "M197"},
                      ShortReplyCase{"NxDirectoryOneShort", SystemType::NX, DeviceCommand::ReadDirectory, 15, "M197"}),
    testing_support::byName);

// 40 bytes is 2.5 records, and a journal of that length ends the download as a failure.
TEST_F(DownloadFixture, AJournalOfFortyBytesIsAFailure) {
  link_test::DeviceContent content;
  content.journal = link_test::journalBytes(40);
  device(SystemType::Q, content);
  make(SystemType::Q).GetJournalButtonClick();
  EXPECT_EQ(dialogs.texts(), QStringList{"M303"});
  expectFailureEnding();
}

TEST_F(DownloadFixture, AJournalEndingInAPartRecordIsAFailureAfterAllItsBlocks) {
  // 17 good blocks: only the whole length shows the half record at the end.
  link_test::DeviceContent content;
  // 4104 bytes is 256 records plus 8 items. That still fits in 17 blocks (16 × 255 + 24), so the
  // failure shows only after the last one.
  content.journal = link_test::journalBytes(4096 + 8);
  device(SystemType::Q, content);
  make(SystemType::Q).GetJournalButtonClick();
  EXPECT_EQ(dialogs.texts(), QStringList{"M303"});
  expectFailureEnding();
}

// An empty journal reads no block at all. It finishes with M307, decodes nothing, and refreshes
// without enabling the archive.
TEST_F(DownloadFixture, AnEmptyJournalFinishesWithoutReadingOrArming) {
  link_test::DeviceContent content;
  content.journal.clear();
  auto& d = device(SystemType::NXM, content);
  make(SystemType::NXM).GetJournalButtonClick();
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(d.count(DeviceCommand::ReadBlock), 0);
  EXPECT_EQ(window.statuses.last(), "M307");
  EXPECT_EQ(window.decodes, 0);
  EXPECT_EQ(window.archive, (QStringList{"disable", "refresh"}));
  EXPECT_TRUE(d.idle());
}

TEST_F(DownloadFixture, AJournalStartingAtItsEndDecodesNoRecords) {
  auto& d = device(SystemType::NX);
  // The journal address 300 lies past its length 200. Only the additional-information block is
  // read, and it sets the vector to 5.
  d.setTables({{1, 300, 200, link_test::journalBytes(10)}, {4, 0, 2, {0x05, 0x00}}});
  make(SystemType::NX).GetJournalButtonClick();
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(d.count(DeviceCommand::ReadBlock), 1);
  ASSERT_EQ(window.decodes, 1);
  EXPECT_TRUE(window.decodedJournal.empty());
  // "enable 5 0" shows the vector 5 with 0 records.
  EXPECT_EQ(window.archive, (QStringList{"disable", "enable 5 0", "refresh"}));
}

TEST_F(DownloadFixture, ProgressStaysWithinZeroAndHundred) {
  auto& d = device(SystemType::NX);
  // The device holds 400 bytes while the descriptor says 300. All 400 are decoded, and progress
  // must still be clamped, since 400 / 300 would be 133%.
  d.setTables({{1, 0, 300, link_test::journalBytes(400)}, {4, 0, 2, {0x05, 0x00}}});
  make(SystemType::NX).GetJournalButtonClick();
  EXPECT_EQ(window.decodedJournal.size(), 400u);
  for (int p : window.progress) EXPECT_TRUE(p >= 0 && p <= 100) << p;
}

// The second device's section names lack a terminating zero. The earlier "Аб" and "B" must be
// cleared, not kept, and the download still finishes and decodes.
TEST_F(DownloadFixture, SectionNamesWithoutZeroLeaveNoNamesOfAnEarlierDevice) {
  device(SystemType::Q);
  auto& d = make(SystemType::Q);
  d.GetJournalButtonClick();
  ASSERT_EQ(d.tables().SectionNames.size(), 2);

  link_test::DeviceContent content;
  content.sectionNames = {'X', 'Y'};
  bus.devices.clear();
  device(SystemType::Q, content);
  d.GetJournalButtonClick();
  EXPECT_EQ(dialogs.texts(), QStringList{"M317"});
  EXPECT_TRUE(d.tables().SectionNames.isEmpty());
  EXPECT_EQ(window.statuses.last(), "M307");
  EXPECT_EQ(window.decodes, 2);
}

// A one-byte additional information fills only the low byte of the vector.
TEST_F(DownloadFixture, AOneByteAdditionalInformationGivesAVectorWithHighByteZero) {
  link_test::DeviceContent content;
  content.additionalInfo = {0xFE};
  device(SystemType::NX, content);
  make(SystemType::NX).GetJournalButtonClick();
  EXPECT_EQ(download->tables().JournalVector, 0x00FE);
}

// onPending fires during each of Q's 17 pending runs. Every nested click must start nothing and
// every close must be refused while busy. The pipes stay open after the download until FormClose
// releases them.
TEST_F(DownloadFixture, WhileTheJournalIsReadNoSecondDownloadNorCloseStarts) {
  auto& d = device(SystemType::Q);
  auto& q = make(SystemType::Q);
  std::vector<bool> closeAnswers;
  window.onPending = [&] {
    q.GetJournalButtonClick();
    closeAnswers.push_back(q.FormClose());
    EXPECT_TRUE(q.busy());
  };
  q.GetJournalButtonClick();
  EXPECT_EQ(d.count(DeviceCommand::OpenSession), 1);
  EXPECT_EQ(window.gridClears, 1);
  EXPECT_EQ(closeAnswers, std::vector<bool>(17, false));
  EXPECT_EQ(d.openPipes, 2);
  EXPECT_EQ(window.statuses.last(), "M307");
  EXPECT_FALSE(q.busy());
  EXPECT_TRUE(q.FormClose());
  EXPECT_EQ(d.openPipes, 0);
}

// A second download reuses the device without doubling its pipes. Closing releases the pipes,
// clears the tables, and can be repeated without error.
TEST_F(DownloadFixture, CloseReleasesPipesAndTablesAndASecondDownloadReplacesThePair) {
  auto& d = device(SystemType::NXM);
  auto& nxm = make(SystemType::NXM);
  nxm.GetJournalButtonClick();
  nxm.GetJournalButtonClick();
  EXPECT_EQ(d.openPipes, 2);
  EXPECT_TRUE(nxm.FormClose());
  EXPECT_EQ(d.openPipes, 0);
  EXPECT_TRUE(nxm.tables().SectionNames.isEmpty());
  EXPECT_TRUE(nxm.tables().RegisteredDevices.empty());
  EXPECT_TRUE(nxm.FormClose());
  EXPECT_TRUE(dialogs.boxes.empty());
}

// com and k629 are the window flags that select the hand-over, and program is the reader expected
// to be started.
struct HandOverCase {
  const char* name;
  SystemType type;
  bool com;
  bool k629;
  const char* program;
  int startError = 0;  // the errno the reader's start fails with; 0: it starts
};

class HandOver : public DownloadFixture, public ::testing::WithParamInterface<HandOverCase> {};

// With either flag set on NX or NXM the bus is never touched. The window closes only if the reader
// starts. A start failure shows an error box naming the program, the directory and the system
// reason.
TEST_P(HandOver, StartsTheReaderWithoutTouchingTheDeviceAndClosesOnlyOnceItRuns) {
  const HandOverCase& c = GetParam();
  device(c.type);
  window.com = c.com;
  window.k629 = c.k629;
  shell.startError = c.startError;
  make(c.type).GetJournalButtonClick();
  EXPECT_EQ(bus.calls, 0);
  EXPECT_EQ(shell.programs, QStringList{QString("/opt/journal/") + c.program});
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  const platform::MessageBoxRequest& box = dialogs.boxes[0];
  if (c.startError == 0) {
    EXPECT_EQ(box.text, "M100\nM101\nM102");
    EXPECT_EQ(box.caption, "M99");
    EXPECT_EQ(box.icon, platform::DialogIcon::Information);
  } else {
    // Nothing took the work over: the box says which program, where, and why, and the window stays.
    EXPECT_EQ(box.icon, platform::DialogIcon::Error);
    for (const QString& fact : {QString(c.program), QString("/opt/journal"), platform::systemReason(c.startError)}) {
      EXPECT_TRUE(box.text.contains(fact)) << box.text.toStdString() << " lacks " << fact.toStdString();
    }
  }
  EXPECT_EQ(window.closed, c.startError == 0);
  EXPECT_EQ(window.gridClears, 1);
  EXPECT_TRUE(window.statuses.isEmpty());
  EXPECT_FALSE(download->busy());
}

// NX hands over to add2.exe and NXM to add1.exe, whichever flag is set.
INSTANTIATE_TEST_SUITE_P(
    Download, HandOver,
    ::testing::Values(HandOverCase{"NX_Com", SystemType::NX, true, false, "add2.exe"},
                      HandOverCase{"NX_K629", SystemType::NX, false, true, "add2.exe"},
                      HandOverCase{"NXM_Com", SystemType::NXM, true, false, "add1.exe"},
                      HandOverCase{"NXM_ComAndK629", SystemType::NXM, true, true, "add1.exe"},
                      HandOverCase{"NX_ComReaderMissing", SystemType::NX, true, false, "add2.exe", ENOENT},
                      HandOverCase{"NXM_K629ReaderNotExecutable", SystemType::NXM, false, true, "add1.exe", EACCES}),
    testing_support::byName);

// The Q window ignores the com flag and downloads and decodes as usual.
TEST_F(DownloadFixture, TheQWindowHasNoHandOver) {
  device(SystemType::Q);
  window.com = true;
  make(SystemType::Q).GetJournalButtonClick();
  EXPECT_TRUE(shell.programs.isEmpty());
  EXPECT_FALSE(window.closed);
  EXPECT_EQ(window.decodes, 1);
}

}  // namespace
