/*
 * Exercises the libusb-backed device bus and its failure texts without real hardware. Interfaces
 * are files in a temporary folder standing for the class directory, and the free functions that
 * turn errno values, libusb codes and transfer results into statuses and messages are called
 * directly. Opening a pipe is tried on a missing node and on a plain file, the permission texts on
 * a node of the test user and, as root, on one of a foreign group, and bulkTransferResult on a
 * table of read and write outcomes.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <libusb.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>

#include "platform/usb/LibusbDeviceBus.h"
#include "support/CaseNames.h"
#include "support/TempFolder.h"

namespace {

using platform::IoStatus;
using platform::PipeDirection;

// Entries come back as full paths sorted by name, not in the order they were written, and a link
// whose target does not exist is still listed; a folder that does not exist yields an empty list.
TEST(LibusbDeviceBus, PresentInterfacesAreTheEntriesOfTheClassDirectoryInOrder) {
  testing_support::TempFolder folder;
  folder.write("2-1", "");
  folder.write("1-4", "");
  ASSERT_TRUE(QFile::link(folder.file("gone"), folder.file("3-1")));  // a device unplugged meanwhile
  platform::LibusbDeviceBus bus(folder.path());
  EXPECT_EQ(bus.presentInterfaces(), (QStringList{folder.file("1-4"), folder.file("2-1"), folder.file("3-1")}));
  EXPECT_TRUE(platform::LibusbDeviceBus(folder.file("missing")).presentInterfaces().isEmpty());
}

// A missing node gives no pipe, the NoDevice status and a message naming the path together with
// the system's text for a missing file.
TEST(LibusbDeviceBus, ANodeThatIsGoneIsNoDeviceWithTheSystemText) {
  testing_support::TempFolder folder;
  platform::LibusbDeviceBus bus(folder.path());
  const auto opening = bus.openPipe(folder.file("1-4"), PipeDirection::Write);
  EXPECT_FALSE(opening.pipe);
  EXPECT_EQ(opening.result.status, IoStatus::NoDevice);
  EXPECT_TRUE(opening.result.error.contains(folder.file("1-4")));
  EXPECT_TRUE(opening.result.error.contains("No such file")) << opening.result.error.toStdString();
}

// For an ordinary file only a failed status and the "USB (<path>): " prefix before libusb's text
// are required.
TEST(LibusbDeviceBus, AFileThatIsNoUsbDeviceIsRefusedWithTheLibraryText) {
  testing_support::TempFolder folder;
  const QString path = folder.write("1-4", "not a device");
  platform::LibusbDeviceBus bus(folder.path());
  const auto opening = bus.openPipe(path, PipeDirection::Read);
  EXPECT_FALSE(opening.pipe);
  EXPECT_FALSE(opening.result.ok());
  EXPECT_TRUE(opening.result.error.contains("USB (" + path + "): ")) << opening.result.error.toStdString();
}

// For EACCES on a node the test itself created, the text points to the missing udev rule ("правило
// udev") and keeps the system text; EIO gives no such hint, and LIBUSB_ERROR_ACCESS from an
// interface claim is treated like EACCES.
TEST(LibusbDeviceBus, APermissionErrorOnANodeRootKeepsSaysTheUdevRuleIsMissing) {
  testing_support::TempFolder folder;
  const QString node = folder.write("1-4", "");
  ASSERT_EQ(::chmod(QFile::encodeName(node).constData(), 0644), 0);
  EXPECT_TRUE(platform::describeOpenFailure(node, EACCES).contains("правило udev"))
      << platform::describeOpenFailure(node, EACCES).toStdString();
  EXPECT_TRUE(platform::describeOpenFailure(node, EACCES).contains("Permission denied"));
  EXPECT_FALSE(platform::describeOpenFailure(node, EIO).contains("правило udev"));
  EXPECT_TRUE(
      platform::describeUsbFailure("USB interface 0 claim", node, LIBUSB_ERROR_ACCESS).contains("правило udev"));
  // A node that is gone by now: both causes are named.
  const QString gone = platform::describeOpenFailure(folder.file("2-1"), EACCES);
  EXPECT_TRUE(gone.contains("правило udev") && gone.contains("войдите")) << gone.toStdString();
  // Timeouts and access errors keep statuses of their own, while a stalled pipe is a plain Io
  // failure.
  EXPECT_EQ(platform::statusOfUsbError(LIBUSB_ERROR_TIMEOUT), IoStatus::Timeout);
  EXPECT_EQ(platform::statusOfUsbError(LIBUSB_ERROR_ACCESS), IoStatus::NoAccess);
  EXPECT_EQ(platform::statusOfUsbError(LIBUSB_ERROR_PIPE), IoStatus::Io);
}

// With the rule installed the node belongs to the users' group; a user just added to it is
// refused until the next login, and that is what the box must say.
TEST(LibusbDeviceBus, APermissionErrorOnANodeOfAnotherGroupNamesTheGroupToJoin) {
  // With the file owned by group 65534 and mode 0660, only membership of that group would grant
  // access; the text must quote the group's name, or the bare number when the system has no entry
  // for it, and suggest usermod and a new login.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to a group one is not in needs root";
  testing_support::TempFolder folder;
  const QString node = folder.write("1-4", "");
  const QByteArray name = QFile::encodeName(node);
  ASSERT_EQ(::chown(name.constData(), 0, 65534), 0);
  ASSERT_EQ(::chmod(name.constData(), 0660), 0);
  const group* entry = ::getgrgid(65534);
  const QString groupName = entry ? QString::fromLocal8Bit(entry->gr_name) : QStringLiteral("65534");

  const QString text = platform::describeOpenFailure(node, EACCES);
  EXPECT_TRUE(text.contains(QStringLiteral("\"%1\"").arg(groupName))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("usermod -aG %1").arg(groupName))) << text.toStdString();
  EXPECT_TRUE(text.contains("войдите"));
  EXPECT_FALSE(text.contains("правило udev"));
}

// One bulk transfer outcome: libusb's return code, the byte count it reported, and the status and
// count bulkTransferResult must give.
struct TransferCase {
  const char* name;
  PipeDirection direction;
  int result;
  int transferred;
  IoStatus status;
  std::size_t count;  // when it succeeded
};

class BulkTransfers : public ::testing::TestWithParam<TransferCase> {};

// A device pulled out in the middle of its reply must show "No such device", not the CRC message
// that a short reply would bring.
TEST_P(BulkTransfers, OnlyATimedOutReadKeepsTheBytesThatCame) {
  const TransferCase& c = GetParam();
  const auto result = platform::bulkTransferResult(c.direction, "/dev/journal-storage/1-4", c.result, c.transferred);
  EXPECT_EQ(result.status, c.status);
  // A failure's message starts with the direction ("Запись по USB" for writes, "Чтение по USB" for
  // reads) and holds the node path and libusb_strerror of the code.
  if (result.ok()) {
    EXPECT_EQ(result.count, c.count);
    EXPECT_TRUE(result.error.isEmpty());
  } else {
    EXPECT_TRUE(result.error.startsWith(c.direction == PipeDirection::Write ? "Запись по USB" : "Чтение по USB"));
    EXPECT_TRUE(result.error.contains("/dev/journal-storage/1-4"));
    EXPECT_TRUE(result.error.contains(QString::fromUtf8(libusb_strerror(c.result)))) << result.error.toStdString();
  }
}

// Only a read that timed out after some bytes succeeds, with those bytes (7 here); an empty
// timed-out read is Timeout, a write that timed out part way is Timeout with nothing counted, and
// every other error drops whatever arrived.
INSTANTIATE_TEST_SUITE_P(
    LibusbDeviceBus, BulkTransfers,
    ::testing::Values(
        TransferCase{"ReadWhole", PipeDirection::Read, LIBUSB_SUCCESS, 34, IoStatus::Ok, 34},
        TransferCase{"ReadTimedOutWithBytes", PipeDirection::Read, LIBUSB_ERROR_TIMEOUT, 7, IoStatus::Ok, 7},
        TransferCase{"ReadTimedOutEmpty", PipeDirection::Read, LIBUSB_ERROR_TIMEOUT, 0, IoStatus::Timeout, 0},
        TransferCase{"ReadDeviceGoneWithBytes", PipeDirection::Read, LIBUSB_ERROR_NO_DEVICE, 12, IoStatus::NoDevice, 0},
        TransferCase{"ReadOverflowWithBytes", PipeDirection::Read, LIBUSB_ERROR_OVERFLOW, 259, IoStatus::Io, 0},
        TransferCase{"ReadStallWithBytes", PipeDirection::Read, LIBUSB_ERROR_PIPE, 3, IoStatus::Io, 0},
        TransferCase{"ReadIoErrorEmpty", PipeDirection::Read, LIBUSB_ERROR_IO, 0, IoStatus::Io, 0},
        TransferCase{"WriteWhole", PipeDirection::Write, LIBUSB_SUCCESS, 11, IoStatus::Ok, 11},
        TransferCase{"WriteTimedOutPartly", PipeDirection::Write, LIBUSB_ERROR_TIMEOUT, 5, IoStatus::Timeout, 0},
        TransferCase{"WriteDeviceGone", PipeDirection::Write, LIBUSB_ERROR_NO_DEVICE, 0, IoStatus::NoDevice, 0}),
    testing_support::byName);

}  // namespace
