/*
 * Opens bulk pipes to a USB device through its device node, using libusb without scanning the bus.
 * openPipe keeps one Session per interface path. A new Session opens the node, starts a libusb
 * context, wraps the descriptor, finds the bulk endpoints and claims interface 0. Each LibusbPipe
 * holds shared ownership of its Session, so a write pipe and a read pipe on one path share a
 * single handle, which is torn down when the last pipe goes. Every failure becomes an IoResult
 * whose status comes from errno or libusb and whose text is ready for the error box.
 */
#include "platform/usb/LibusbDeviceBus.h"

#include <fcntl.h>
#include <libusb.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>

#include "platform/FailureTexts.h"
#include "platform/usb/NodePermission.h"

namespace platform {

// NOT_FOUND is reported as NoDevice, so missing bulk endpoints read as a missing device; any code
// not listed here counts as Io.
IoStatus statusOfUsbError(int libusbError) {
  switch (libusbError) {
    case LIBUSB_SUCCESS:
      return IoStatus::Ok;
    case LIBUSB_ERROR_ACCESS:
      return IoStatus::NoAccess;
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND:
      return IoStatus::NoDevice;
    case LIBUSB_ERROR_TIMEOUT:
      return IoStatus::Timeout;
    default:
      return IoStatus::Io;
  }
}

// The permission hint is added only when the system refused access.
QString describeOpenFailure(const QString& path, int errnoValue) {
  QString text = failureText(Failure::DeviceNotOpened, {path, systemReason(errnoValue)});
  if (errnoValue == EACCES || errnoValue == EPERM) text += permissionHint(path, failureText(Failure::DeviceUdevRule));
  return text;
}

QString describeUsbFailure(const QString& what, const QString& path, int libusbError) {
  QString text = QStringLiteral("%1 (%2): %3.").arg(what, path, QString::fromUtf8(libusb_strerror(libusbError)));
  if (libusbError == LIBUSB_ERROR_ACCESS) text += permissionHint(path, failureText(Failure::DeviceUdevRule));
  return text;
}

// For example, a read that times out after 12 bytes gives done(12), and after 0 bytes a Timeout
// failure; a write that times out after 5 bytes is a failure, never a short count.
IoResult bulkTransferResult(PipeDirection direction, const QString& path, int libusbResult, int transferred) {
  const bool write = direction == PipeDirection::Write;
  // Only a time-out leaves a sound short reply behind; the bytes that came before a pulled plug,
  // an overflow or a stall are no reply, and the cause is what the user must see.
  const bool keptShortReply = !write && libusbResult == LIBUSB_ERROR_TIMEOUT && transferred > 0;
  if (libusbResult != LIBUSB_SUCCESS && !keptShortReply) {
    return IoResult::failed(
        statusOfUsbError(libusbResult),
        describeUsbFailure(failureText(write ? Failure::UsbWrite : Failure::UsbRead), path, libusbResult));
  }
  // The max keeps a negative count from wrapping to a huge size_t.
  return IoResult::done(static_cast<std::size_t>(std::max(transferred, 0)));
}

// One opened device: its node, its libusb context and handle, interface 0 claimed.
struct LibusbDeviceBus::Session {
  QString path;
  int fd = -1;
  libusb_context* context = nullptr;
  libusb_device_handle* handle = nullptr;
  bool claimed = false;
  unsigned char outEndpoint = 0;
  unsigned char inEndpoint = 0;

  // Each resource is freed only if it was made, so a Session whose open failed halfway is torn
  // down correctly. The order is the reverse of open: interface, handle, context, and last the
  // descriptor that the handle wraps.
  ~Session() {
    if (claimed) libusb_release_interface(handle, 0);
    if (handle) libusb_close(handle);
    if (context) libusb_exit(context);
    if (fd >= 0) ::close(fd);
  }

  // Each step needs the one before it. On failure the fields set so far stay, and the destructor
  // frees them once openPipe drops the Session.
  IoResult open(const QString& nodePath) {
    path = nodePath;
    fd = ::open(QFile::encodeName(nodePath).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      // EACCES or EPERM gives NoAccess, ENOENT gives NoDevice, and anything else gives Io.
      return IoResult::failed(error == EACCES || error == EPERM ? IoStatus::NoAccess
                              : error == ENOENT                 ? IoStatus::NoDevice
                                                                : IoStatus::Io,
                              describeOpenFailure(nodePath, error));
    }
    // The node is all we use: no enumeration of the whole bus.
    libusb_set_option(nullptr, LIBUSB_OPTION_NO_DEVICE_DISCOVERY);
    if (const int r = libusb_init(&context); r != LIBUSB_SUCCESS) {
      // Reset so that the destructor never passes a context that failed to start to libusb_exit.
      context = nullptr;
      return fail(Failure::UsbStart, r);
    }
    if (const int r = libusb_wrap_sys_device(context, static_cast<intptr_t>(fd), &handle); r != LIBUSB_SUCCESS) {
      handle = nullptr;
      return fail(Failure::UsbDeviceOpen, r);
    }
    // The endpoints are found before the claim, so a device without both bulk directions is never
    // claimed.
    if (const int r = findBulkEndpoints(); r != LIBUSB_SUCCESS) return fail(Failure::UsbEndpoints, r);
    // Lets the claim succeed even when a kernel driver is bound to interface 0.
    libusb_set_auto_detach_kernel_driver(handle, 1);
    if (const int r = libusb_claim_interface(handle, 0); r != LIBUSB_SUCCESS) {
      return fail(Failure::UsbClaim, r);
    }
    // Set only after a successful claim, so the destructor releases only an interface it holds.
    claimed = true;
    return IoResult::done(0);
  }

  IoResult fail(Failure step, int libusbError) const {
    return IoResult::failed(statusOfUsbError(libusbError), describeUsbFailure(failureText(step), path, libusbError));
  }

  // Looks only at interface 0 and its first alternate setting, and the first bulk endpoint of each
  // direction wins. It returns NOT_FOUND unless both directions were found.
  int findBulkEndpoints() {
    libusb_config_descriptor* config = nullptr;
    if (const int r = libusb_get_active_config_descriptor(libusb_get_device(handle), &config); r != LIBUSB_SUCCESS) {
      return r;
    }
    if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
      const libusb_interface_descriptor& alt = config->interface[0].altsetting[0];
      for (int i = 0; i < alt.bNumEndpoints; ++i) {
        const libusb_endpoint_descriptor& ep = alt.endpoint[i];
        if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK) continue;
        const bool in = (ep.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN;
        if (in && inEndpoint == 0) inEndpoint = ep.bEndpointAddress;
        if (!in && outEndpoint == 0) outEndpoint = ep.bEndpointAddress;
      }
    }
    libusb_free_config_descriptor(config);
    return inEndpoint != 0 && outEndpoint != 0 ? LIBUSB_SUCCESS : LIBUSB_ERROR_NOT_FOUND;
  }
};

namespace {

class LibusbPipe final : public Pipe {
 public:
  LibusbPipe(std::shared_ptr<LibusbDeviceBus::Session> session, PipeDirection direction, PipeTimeouts timeouts)
      : m_session(std::move(session)), m_direction(direction), m_timeouts(timeouts) {}

  IoResult write(std::span<const std::uint8_t> frame) override {
    // Calling the method for the wrong direction fails with Io and never touches the device.
    if (m_direction != PipeDirection::Write) return wrongDirection();
    int transferred = 0;
    // libusb takes a non-const buffer for both directions; an OUT transfer does not change it.
    const int r =
        libusb_bulk_transfer(m_session->handle, m_session->outEndpoint, const_cast<unsigned char*>(frame.data()),
                             static_cast<int>(frame.size()), &transferred, m_timeouts.writeMs);
    return bulkTransferResult(m_direction, m_session->path, r, transferred);
  }

  IoResult read(std::span<std::uint8_t> buffer) override {
    if (m_direction != PipeDirection::Read) return wrongDirection();
    int transferred = 0;
    const int r = libusb_bulk_transfer(m_session->handle, m_session->inEndpoint, buffer.data(),
                                       static_cast<int>(buffer.size()), &transferred, m_timeouts.readMs);
    return bulkTransferResult(m_direction, m_session->path, r, transferred);
  }

  // Bulk transfers above are synchronous: nothing stays buffered on our side.
  void flush() override {}

 private:
  IoResult wrongDirection() const {
    return IoResult::failed(IoStatus::Io, failureText(Failure::UsbWrongDirection, {m_session->path}));
  }

  // Keeps the shared handle alive for as long as this pipe exists.
  std::shared_ptr<LibusbDeviceBus::Session> m_session;
  PipeDirection m_direction;
  PipeTimeouts m_timeouts;
};

}  // namespace

LibusbDeviceBus::LibusbDeviceBus(QString classDirectory, PipeTimeouts timeouts)
    : m_root(std::move(classDirectory)), m_timeouts(timeouts) {}

LibusbDeviceBus::~LibusbDeviceBus() = default;

// Sorting by name gives the stable order; a missing or empty directory gives an empty list.
QStringList LibusbDeviceBus::presentInterfaces() {
  const QDir dir(m_root);
  QStringList paths;
  // The entries are links to character devices: list them whatever they point to.
  for (const QString& name : dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
    paths.append(dir.filePath(name));
  }
  return paths;
}

PipeOpening LibusbDeviceBus::openPipe(const QString& interfacePath, PipeDirection direction) {
  // operator[] adds an empty entry for a new path, and lock() yields null for that entry or for
  // one whose pipes are all gone, so a new Session is opened. A failed open erases the entry
  // again.
  std::shared_ptr<Session> session = m_sessions[interfacePath].lock();
  if (!session) {
    session = std::make_shared<Session>();
    if (IoResult opened = session->open(interfacePath); !opened.ok()) {
      m_sessions.erase(interfacePath);
      return PipeOpening{nullptr, std::move(opened)};
    }
    m_sessions[interfacePath] = session;
  }
  return PipeOpening{std::make_unique<LibusbPipe>(std::move(session), direction, m_timeouts), IoResult::done(0)};
}

}  // namespace platform
