#pragma once

#include <map>
#include <memory>

#include "platform/usb/DeviceBus.h"

namespace platform {

struct PipeTimeouts {
  unsigned writeMs = 2000;
  unsigned readMs = 5000;
};

// The journal storage device through libusb-1.0. udev links each present device into the class
// directory (packaging/udev); opening an entry wraps its usbfs node, claims interface 0 and uses
// its first bulk OUT endpoint as the write pipe and its first bulk IN endpoint as the read pipe.
class LibusbDeviceBus final : public DeviceBus {
 public:
  explicit LibusbDeviceBus(QString classDirectory = QStringLiteral("/dev/journal-storage"), PipeTimeouts timeouts = {});
  ~LibusbDeviceBus() override;

  QStringList presentInterfaces() override;
  PipeOpening openPipe(const QString& interfacePath, PipeDirection direction) override;

  struct Session;

 private:
  QString m_root;
  PipeTimeouts m_timeouts;
  // Both pipes of one device share its claimed interface; the session ends with its last pipe.
  std::map<QString, std::weak_ptr<Session>> m_sessions;
};

// The error text for a device node that could not be opened (errno value), naming the node.
// A permission error says that the udev rule is missing.
QString describeOpenFailure(const QString& path, int errnoValue);
// The error text for a libusb result, naming the operation and the node.
QString describeUsbFailure(const QString& what, const QString& path, int libusbError);
IoStatus statusOfUsbError(int libusbError);

// The outcome of one bulk transfer. A write is whole or failed: any error, a time-out too, fails
// it with its cause even when part of the frame went out. A read that timed out after some bytes
// returns those bytes: the reply as far as it came. Any other error fails the read with its
// cause, whatever arrived before it.
IoResult bulkTransferResult(PipeDirection direction, const QString& path, int libusbResult, int transferred);

}  // namespace platform
