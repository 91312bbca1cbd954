#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/FailureTexts.h"
#include "platform/serial/FtdiLibrary.h"
#include "platform/serial/UsbSerialAdapter.h"
#include "platform/usb/NodePermission.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

class FtdiAdapter final : public UsbSerialAdapter {
 public:
  explicit FtdiAdapter(std::unique_ptr<FtdiLibrary> library) : m_library(std::move(library)) {}
  ~FtdiAdapter() override { close(); }

  bool open(int deviceIndex) override {
    close();
    const int count = m_library->findAll();
    if (count < 0) return failWithLibrary();
    if (deviceIndex >= count) {
      m_error = failureText(Failure::AdapterNotFound, {static_cast<long long>(deviceIndex)});
      return false;
    }
    if (m_library->openListed(deviceIndex) < 0) {
      m_error = describeOpenFailure(m_library->listedNode(deviceIndex));
      return false;
    }
    m_open = true;
    return true;
  }

  bool isOpen() const override { return m_open; }

  bool reset() override {
    return call([&] { return m_library->usbReset(); });
  }
  bool setBaudRate(int baudRate) override {
    return call([&] { return m_library->setBaudRate(baudRate); });
  }
  bool setDataCharacteristics8N1() override {
    return call([&] { return m_library->setLineProperty(8, StopBits::One, Parity::None); });
  }

  bool setTimeouts(int readMilliseconds, int writeMilliseconds) override {
    if (!m_open) return notOpen();
    m_readTimeout = readMilliseconds;
    m_library->setTimeouts(readMilliseconds, writeMilliseconds);
    return true;
  }

  bool purge(unsigned mask) override {
    const bool receive = mask & kAdapterPurgeReceive;
    const bool transmit = mask & kAdapterPurgeTransmit;
    if (!receive && !transmit) return true;
    return call([&] { return m_library->flush(receive, transmit); });
  }

  std::ptrdiff_t read(std::span<std::uint8_t> buffer) override {
    if (!m_open) return notOpenTransfer();
    // The library gives what the chip has at once; the adapter's read waits for the whole buffer.
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_readTimeout);
    std::size_t done = 0;
    while (done < buffer.size()) {
      int got = m_library->readData(buffer.subspan(done));
      // A transfer that saw nothing within its time-out: the line is silent, the adapter is there.
      if (got == kFtdiTransferTimedOut) got = 0;
      // Any other failure is the adapter gone (unplugged, its handle dead): no byte will come, so
      // the read fails now rather than pass for a silent line read after read.
      if (got < 0) return failedTransfer();
      done += static_cast<std::size_t>(got);
      if (done == buffer.size() || Clock::now() >= deadline) break;
      if (got == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return static_cast<std::ptrdiff_t>(done);
  }

  std::ptrdiff_t write(std::span<const std::uint8_t> bytes) override {
    if (!m_open) return notOpenTransfer();
    const int put = m_library->writeData(bytes);
    if (put < 0) return failedTransfer();
    return put;
  }

  void close() override {
    if (m_open) m_library->close();
    m_open = false;
  }

  QString lastError() const override { return m_error; }

 private:
  // The library keeps only its own words for a failed open; the node's rights tell the usual cause.
  QString describeOpenFailure(const QString& node) const {
    QString text = failureText(Failure::AdapterNotOpened, {node, m_library->errorString()});
    if (::access(QFile::encodeName(node).constData(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM)) {
      text += u' ' + systemReason(errno) + u'.' + permissionHint(node, failureText(Failure::AdapterUdevRule));
    }
    return text;
  }

  // A set-up call of the library on the open adapter.
  template <typename Call>
  bool call(Call&& libraryCall) {
    if (!m_open) return notOpen();
    return libraryCall() < 0 ? failWithLibrary() : true;
  }
  bool notOpen() {
    m_error = failureText(Failure::AdapterNotOpen);
    return false;
  }
  bool failWithLibrary() {
    m_error = m_library->errorString();
    return false;
  }
  std::ptrdiff_t notOpenTransfer() {
    notOpen();
    return -1;
  }
  std::ptrdiff_t failedTransfer() {
    failWithLibrary();
    return -1;
  }

  std::unique_ptr<FtdiLibrary> m_library;
  bool m_open = false;
  int m_readTimeout = 100;
  QString m_error;
};

}  // namespace

std::unique_ptr<UsbSerialAdapter> makeFtdiAdapterOver(std::unique_ptr<FtdiLibrary> library) {
  return std::make_unique<FtdiAdapter>(std::move(library));
}

std::unique_ptr<UsbSerialAdapter> makeFtdiAdapter() { return makeFtdiAdapterOver(makeLibftdi()); }

}  // namespace platform
