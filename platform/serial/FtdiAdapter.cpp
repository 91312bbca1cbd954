#include <ftdi.h>
#include <libusb.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/FailureTexts.h"
#include "platform/serial/UsbSerialAdapter.h"
#include "platform/usb/NodePermission.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

class FtdiAdapter final : public UsbSerialAdapter {
 public:
  FtdiAdapter() : m_ftdi(ftdi_new()) {
    // Opening detaches the kernel's serial driver from the adapter; closing gives it back, so an
    // unrelated cable of the same make gets its serial device again without a replug.
    if (m_ftdi) m_ftdi->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
  }
  ~FtdiAdapter() override {
    close();
    if (m_ftdi) ftdi_free(m_ftdi);
  }

  bool open(int deviceIndex) override {
    close();
    if (!m_ftdi) return fail(failureText(Failure::AdapterNoLibrary));
    ftdi_device_list* devices = nullptr;
    // Vendor and product 0: the adapter maker's own ids.
    const int count = ftdi_usb_find_all(m_ftdi, &devices, 0, 0);
    if (count < 0) return fail();
    ftdi_device_list* entry = devices;
    for (int i = 0; entry && i < deviceIndex; ++i) entry = entry->next;
    bool opened = false;
    if (!entry)
      m_error = failureText(Failure::AdapterNotFound, {static_cast<long long>(deviceIndex)});
    else if (ftdi_usb_open_dev(m_ftdi, entry->dev) < 0)
      m_error = describeOpenFailure(entry->dev);
    else
      opened = true;
    ftdi_list_free(&devices);
    m_open = opened;
    return opened;
  }

  bool isOpen() const override { return m_open; }

  bool reset() override { return check(ftdi_usb_reset(m_ftdi)); }
  bool setBaudRate(int baudRate) override { return check(ftdi_set_baudrate(m_ftdi, baudRate)); }
  bool setDataCharacteristics8N1() override { return check(ftdi_set_line_property(m_ftdi, BITS_8, STOP_BIT_1, NONE)); }

  bool setTimeouts(int readMilliseconds, int writeMilliseconds) override {
    if (!m_open) return fail(failureText(Failure::AdapterNotOpen));
    m_readTimeout = readMilliseconds;
    m_ftdi->usb_read_timeout = readMilliseconds;
    m_ftdi->usb_write_timeout = writeMilliseconds;
    return true;
  }

  bool purge(unsigned mask) override {
    if ((mask & kAdapterPurgeReceive) && (mask & kAdapterPurgeTransmit)) return check(ftdi_tcioflush(m_ftdi));
    if (mask & kAdapterPurgeReceive) return check(ftdi_tciflush(m_ftdi));
    if (mask & kAdapterPurgeTransmit) return check(ftdi_tcoflush(m_ftdi));
    return true;
  }

  std::ptrdiff_t read(std::span<std::uint8_t> buffer) override {
    if (!m_open) {
      fail(failureText(Failure::AdapterNotOpen));
      return -1;
    }
    // libftdi returns what the chip has at once; the adapter's read waits for the whole buffer.
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_readTimeout);
    std::size_t done = 0;
    while (done < buffer.size()) {
      const int got = ftdi_read_data(m_ftdi, buffer.data() + done, static_cast<int>(buffer.size() - done));
      if (got < 0) {
        fail();
        return -1;
      }
      done += static_cast<std::size_t>(got);
      if (done == buffer.size() || Clock::now() >= deadline) break;
      if (got == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return static_cast<std::ptrdiff_t>(done);
  }

  std::ptrdiff_t write(std::span<const std::uint8_t> bytes) override {
    if (!m_open) {
      fail(failureText(Failure::AdapterNotOpen));
      return -1;
    }
    const int put = ftdi_write_data(m_ftdi, bytes.data(), static_cast<int>(bytes.size()));
    if (put < 0) {
      fail();
      return -1;
    }
    return put;
  }

  void close() override {
    if (m_open) ftdi_usb_close(m_ftdi);
    m_open = false;
  }

  QString lastError() const override { return m_error; }

 private:
  // libftdi keeps only its own words for a failed open; the node's rights tell the usual cause.
  QString describeOpenFailure(libusb_device* device) const {
    const QString node = QStringLiteral("/dev/bus/usb/%1/%2")
                             .arg(libusb_get_bus_number(device), 3, 10, QChar(u'0'))
                             .arg(libusb_get_device_address(device), 3, 10, QChar(u'0'));
    QString text = failureText(Failure::AdapterNotOpened, {node, QString::fromUtf8(ftdi_get_error_string(m_ftdi))});
    if (::access(QFile::encodeName(node).constData(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM)) {
      const QString refused = QString::fromLocal8Bit(std::strerror(errno));
      text += u' ' + refused + u'.' + permissionHint(node, failureText(Failure::AdapterUdevRule));
    }
    return text;
  }

  bool check(int result) {
    if (!m_open) return fail(failureText(Failure::AdapterNotOpen));
    return result < 0 ? fail() : true;
  }
  bool fail(const QString& text = {}) {
    m_error = !text.isEmpty() ? text : QString::fromUtf8(ftdi_get_error_string(m_ftdi));
    return false;
  }

  ftdi_context* m_ftdi;
  bool m_open = false;
  int m_readTimeout = 100;
  QString m_error;
};

}  // namespace

std::unique_ptr<UsbSerialAdapter> makeFtdiAdapter() { return std::make_unique<FtdiAdapter>(); }

}  // namespace platform
