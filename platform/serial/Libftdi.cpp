/*
 * Implements FtdiLibrary by forwarding each call to libftdi1 on one context, made in the
 * constructor and freed in the destructor. findAll keeps the found device list, and listedNode and
 * openListed walk it by index; findAll frees the previous list first. When ftdi_new failed, the
 * calls that return a code give kNoContext, and errorString gives a fixed failure text instead of
 * the library's.
 */
#include <ftdi.h>
#include <libusb.h>

#include "platform/FailureTexts.h"
#include "platform/serial/FtdiLibrary.h"

namespace platform {

namespace {

// The adapter treats this code as a silent line, so it must equal libusb's time-out code.
static_assert(kFtdiTransferTimedOut == LIBUSB_ERROR_TIMEOUT);

// Each call as libftdi1 makes it; a context the library could not make fails every call.
class Libftdi final : public FtdiLibrary {
 public:
  Libftdi() : m_ftdi(ftdi_new()) {
    // Opening detaches the kernel's serial driver from the adapter; closing gives it back, so an
    // unrelated cable of the same make gets its serial device again without a replug.
    if (m_ftdi) m_ftdi->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
  }
  ~Libftdi() override {
    freeList();
    if (m_ftdi) ftdi_free(m_ftdi);
  }
  // The object owns the context and list pointers; a copy would free them twice.
  Libftdi(const Libftdi&) = delete;
  Libftdi& operator=(const Libftdi&) = delete;

  int findAll() override {
    if (!m_ftdi) return kNoContext;
    freeList();
    // Vendor and product 0: the adapter maker's own ids.
    return ftdi_usb_find_all(m_ftdi, &m_list, 0, 0);
  }

  QString listedNode(int index) const override {
    libusb_device* device = listed(index);
    if (!device) return {};
    // Bus and address are zero-padded to three digits, e.g. bus 1 address 5 gives
    // /dev/bus/usb/001/005.
    return QStringLiteral("/dev/bus/usb/%1/%2")
        .arg(libusb_get_bus_number(device), 3, 10, QChar(u'0'))
        .arg(libusb_get_device_address(device), 3, 10, QChar(u'0'));
  }

  int openListed(int index) override {
    libusb_device* device = listed(index);
    if (!m_ftdi) return kNoContext;
    // An index past the list end finds no device and so gives -1.
    return device ? ftdi_usb_open_dev(m_ftdi, device) : -1;
  }

  int usbReset() override { return m_ftdi ? ftdi_usb_reset(m_ftdi) : kNoContext; }
  int setBaudRate(int baudRate) override { return m_ftdi ? ftdi_set_baudrate(m_ftdi, baudRate) : kNoContext; }

  int setLineProperty(int dataBits, StopBits stopBits, Parity parity) override {
    if (!m_ftdi) return kNoContext;
    const ftdi_parity_type parityType = parity == Parity::Odd ? ODD : parity == Parity::Even ? EVEN : NONE;
    return ftdi_set_line_property(m_ftdi, dataBits == 7 ? BITS_7 : BITS_8,
                                  stopBits == StopBits::Two ? STOP_BIT_2 : STOP_BIT_1, parityType);
  }

  void setTimeouts(int readMilliseconds, int writeMilliseconds) override {
    if (!m_ftdi) return;
    // Written straight into the context's fields; there is no library call and no result to
    // report.
    m_ftdi->usb_read_timeout = readMilliseconds;
    m_ftdi->usb_write_timeout = writeMilliseconds;
  }

  int flush(bool receive, bool transmit) override {
    if (!m_ftdi) return kNoContext;
    // Both directions are flushed in one call; with neither asked for, nothing is sent and 0 is
    // reported as success.
    if (receive && transmit) return ftdi_tcioflush(m_ftdi);
    if (receive) return ftdi_tciflush(m_ftdi);
    if (transmit) return ftdi_tcoflush(m_ftdi);
    return 0;
  }

  int readData(std::span<std::uint8_t> buffer) override {
    if (!m_ftdi) return kNoContext;
    return ftdi_read_data(m_ftdi, buffer.data(), static_cast<int>(buffer.size()));
  }

  int writeData(std::span<const std::uint8_t> bytes) override {
    if (!m_ftdi) return kNoContext;
    return ftdi_write_data(m_ftdi, bytes.data(), static_cast<int>(bytes.size()));
  }

  int close() override { return m_ftdi ? ftdi_usb_close(m_ftdi) : kNoContext; }

  QString errorString() const override {
    if (!m_ftdi) return failureText(Failure::AdapterNoLibrary);
    return QString::fromUtf8(ftdi_get_error_string(m_ftdi));
  }

 private:
  static constexpr int kNoContext = -1;

  libusb_device* listed(int index) const {
    ftdi_device_list* entry = m_list;
    // Follows index links of the list; past its end the result is null.
    for (int i = 0; entry && i < index; ++i) entry = entry->next;
    return entry ? entry->dev : nullptr;
  }

  void freeList() {
    // Null afterwards, so later calls and the destructor see no list.
    if (m_list) ftdi_list_free(&m_list);
    m_list = nullptr;
  }

  ftdi_context* m_ftdi;
  ftdi_device_list* m_list = nullptr;
};

}  // namespace

std::unique_ptr<FtdiLibrary> makeLibftdi() { return std::make_unique<Libftdi>(); }

}  // namespace platform
