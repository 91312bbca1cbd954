#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <libusb.h>

#include "platform/usb/LibusbDeviceBus.h"
#include "support/TempFolder.h"

namespace {

using platform::IoStatus;
using platform::PipeDirection;

TEST(LibusbDeviceBus, PresentInterfacesAreTheEntriesOfTheClassDirectoryInOrder) {
  testing_support::TempFolder folder;
  folder.write("2-1", "");
  folder.write("1-4", "");
  ASSERT_TRUE(QFile::link(folder.file("gone"), folder.file("3-1")));  // a device unplugged meanwhile
  platform::LibusbDeviceBus bus(folder.path());
  EXPECT_EQ(bus.presentInterfaces(), (QStringList{folder.file("1-4"), folder.file("2-1"), folder.file("3-1")}));
  EXPECT_TRUE(platform::LibusbDeviceBus(folder.file("missing")).presentInterfaces().isEmpty());
}

TEST(LibusbDeviceBus, ANodeThatIsGoneIsNoDeviceWithTheSystemText) {
  testing_support::TempFolder folder;
  platform::LibusbDeviceBus bus(folder.path());
  const auto opening = bus.openPipe(folder.file("1-4"), PipeDirection::Write);
  EXPECT_FALSE(opening.pipe);
  EXPECT_EQ(opening.result.status, IoStatus::NoDevice);
  EXPECT_TRUE(opening.result.error.contains(folder.file("1-4")));
  EXPECT_TRUE(opening.result.error.contains("No such file")) << opening.result.error.toStdString();
}

TEST(LibusbDeviceBus, AFileThatIsNoUsbDeviceIsRefusedWithTheLibraryText) {
  testing_support::TempFolder folder;
  const QString path = folder.write("1-4", "not a device");
  platform::LibusbDeviceBus bus(folder.path());
  const auto opening = bus.openPipe(path, PipeDirection::Read);
  EXPECT_FALSE(opening.pipe);
  EXPECT_FALSE(opening.result.ok());
  EXPECT_TRUE(opening.result.error.startsWith("USB")) << opening.result.error.toStdString();
  EXPECT_TRUE(opening.result.error.contains(path));
}

TEST(LibusbDeviceBus, APermissionErrorSaysTheUdevRuleIsMissing) {
  EXPECT_TRUE(platform::describeOpenFailure("/dev/journal-storage/1-4", EACCES).contains("udev rule"));
  EXPECT_TRUE(platform::describeOpenFailure("/dev/journal-storage/1-4", EACCES).contains("Permission denied"));
  EXPECT_FALSE(platform::describeOpenFailure("/dev/journal-storage/1-4", EIO).contains("udev rule"));
  EXPECT_TRUE(platform::describeUsbFailure("USB interface 0 claim", "/x", LIBUSB_ERROR_ACCESS).contains("udev rule"));
  EXPECT_EQ(platform::statusOfUsbError(LIBUSB_ERROR_TIMEOUT), IoStatus::Timeout);
  EXPECT_EQ(platform::statusOfUsbError(LIBUSB_ERROR_ACCESS), IoStatus::NoAccess);
  EXPECT_EQ(platform::statusOfUsbError(LIBUSB_ERROR_PIPE), IoStatus::Io);
}

TEST(LibusbDeviceBus, AWriteIsWholeOrFailsWithItsCauseAndAReadKeepsWhatCameBeforeATimeOut) {
  const auto partWritten = platform::bulkTransferResult(PipeDirection::Write, "/x", LIBUSB_ERROR_TIMEOUT, 5);
  EXPECT_EQ(partWritten.status, IoStatus::Timeout);
  EXPECT_TRUE(partWritten.error.contains(QString::fromUtf8(libusb_strerror(LIBUSB_ERROR_TIMEOUT))))
      << partWritten.error.toStdString();
  EXPECT_TRUE(partWritten.error.startsWith("USB write"));
  EXPECT_EQ(platform::bulkTransferResult(PipeDirection::Write, "/x", LIBUSB_SUCCESS, 11).count, 11u);

  const auto partRead = platform::bulkTransferResult(PipeDirection::Read, "/x", LIBUSB_ERROR_TIMEOUT, 7);
  EXPECT_TRUE(partRead.ok());
  EXPECT_EQ(partRead.count, 7u);
  const auto nothingRead = platform::bulkTransferResult(PipeDirection::Read, "/x", LIBUSB_ERROR_TIMEOUT, 0);
  EXPECT_EQ(nothingRead.status, IoStatus::Timeout);
  EXPECT_TRUE(nothingRead.error.startsWith("USB read"));
}

}  // namespace
