/*
 * Drives a serial line through a non-blocking termios descriptor behind the SerialPort interface;
 * ports are made only through the factory functions at the end. open claims the device with a lock
 * and exclusive mode, forces it into raw mode and checks that the change took. The descriptor is
 * stored only after all of that, so after any failed open every other call sees a closed port.
 * Line settings are written to and read from the descriptor directly, while read and write build
 * their deadlines from the time-outs that setTimeouts stores. Each failure leaves its text in
 * m_error for lastError.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <chrono>

#include "platform/FailureTexts.h"
#include "platform/serial/RawLine.h"
#include "platform/serial/SerialPort.h"
#include "platform/serial/TermiosCalls.h"

namespace platform {

// Port numbers count from 1 and device names from 0: port 1 gives /dev/ttyS0, port 4 gives
// /dev/ttyS3.
QString comDevicePath(int portNumber) { return QStringLiteral("/dev/ttyS%1").arg(portNumber - 1); }

namespace {

using Clock = std::chrono::steady_clock;

// Only the listed rates are accepted; any other rate maps to B0, which setLineSettings refuses
// before anything reaches the line.
speed_t speedCode(int baudRate) {
  switch (baudRate) {
    case 300:
      return B300;
    case 600:
      return B600;
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return B0;
  }
}

// The inverse of speedCode; a speed code it does not list reads as 0.
int baudRateOf(speed_t code) {
  switch (code) {
    case B300:
      return 300;
    case B600:
      return 600;
    case B1200:
      return 1200;
    case B2400:
      return 2400;
    case B4800:
      return 4800;
    case B9600:
      return 9600;
    case B19200:
      return 19200;
    case B38400:
      return 38400;
    case B57600:
      return 57600;
    case B115200:
      return 115200;
    default:
      return 0;
  }
}

// Clamped at zero because poll waits without end on a negative time-out; a deadline already past
// gives 0, which read and write take as the end of waiting.
int remainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// The descriptor is non-blocking; every wait goes through poll with the port's time-outs.
class TermiosSerialPort final : public SerialPort {
 public:
  explicit TermiosSerialPort(const TermiosCalls& calls) : m_calls(calls) {}
  ~TermiosSerialPort() override { close(); }

  // Any port already open is closed first, so open on an open port either switches it to the new
  // device or leaves it closed on failure.
  bool open(const QString& devicePath) override {
    close();
    const QByteArray path = QFile::encodeName(devicePath);
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refuse(devicePath, errno == EBUSY ? failureText(Failure::SerialPortBusy) : systemReason(errno));
    // From here on the descriptor is released on every refusal; the reason text is an argument
    // built before the lambda runs, so errno still belongs to the failed call.
    const auto refuseOpen = [&](const QString& why) {
      ::close(fd);
      return refuse(devicePath, why);
    };
    // Not shared: another JournalDesk is kept out by the lock, any other program by TIOCEXCL.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
      return refuseOpen(errno == EWOULDBLOCK ? failureText(Failure::SerialPortBusy) : systemReason(errno));
    termios tio{};
    if (m_calls.tcgetattr(fd, &tio) != 0)
      return refuseOpen(errno == ENOTTY ? failureText(Failure::SerialNotALine) : systemReason(errno));
    // Whatever the program before left (flow control, parity, echo, character mapping) goes, so
    // that every byte passes both ways as it is.
    const termios wanted = rawLine(tio);
    if (m_calls.tcsetattr(fd, TCSANOW, &wanted) != 0) return refuseOpen(systemReason(errno));
    // tcsetattr succeeds when any part of the change took: what the line kept is read back.
    termios got{};
    // An empty text means every raw setting held; a failed read-back is itself a refusal, with the
    // system's reason.
    const QString notTaken = m_calls.tcgetattr(fd, &got) == 0 ? rawLineNotTaken(wanted, got) : systemReason(errno);
    if (!notTaken.isEmpty())
      return refuseOpen(QStringLiteral("%1 (%2)").arg(failureText(Failure::SerialNotRaw), notTaken));
    ::ioctl(fd, TIOCEXCL);
    m_fd = fd;
    return true;
  }

  bool isOpen() const override { return m_fd >= 0; }

  bool setLineSettings(const LineSettings& settings) override {
    termios tio{};
    // Settings are changed on top of what the line holds now, so the raw mode set by open is kept.
    if (m_fd < 0 || m_calls.tcgetattr(m_fd, &tio) != 0) return fail();
    const speed_t code = speedCode(settings.baudRate);
    if (code == B0) {
      m_error = failureText(Failure::SerialBaudRate, {static_cast<long long>(settings.baudRate)});
      return false;
    }
    ::cfsetispeed(&tio, code);
    ::cfsetospeed(&tio, code);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    // Any data-bit count other than 5, 6 or 7 is taken as 8.
    switch (settings.dataBits) {
      case 5:
        tio.c_cflag |= CS5;
        break;
      case 6:
        tio.c_cflag |= CS6;
        break;
      case 7:
        tio.c_cflag |= CS7;
        break;
      default:
        tio.c_cflag |= CS8;
        break;
    }
    // Any parity other than None turns parity on; only Odd adds PARODD, so every other such value
    // gives even parity.
    if (settings.parity != Parity::None) tio.c_cflag |= PARENB;
    if (settings.parity == Parity::Odd) tio.c_cflag |= PARODD;
    if (settings.stopBits == StopBits::Two) tio.c_cflag |= CSTOPB;
    if (m_calls.tcsetattr(m_fd, TCSANOW, &tio) != 0) return fail();
    return true;
  }

  // A closed port or a failed read gives a default-constructed LineSettings; a speed outside the
  // table reads as baud rate 0.
  LineSettings lineSettings() const override {
    LineSettings settings;
    termios tio{};
    if (m_fd < 0 || m_calls.tcgetattr(m_fd, &tio) != 0) return settings;
    settings.baudRate = baudRateOf(::cfgetospeed(&tio));
    switch (tio.c_cflag & CSIZE) {
      case CS5:
        settings.dataBits = 5;
        break;
      case CS6:
        settings.dataBits = 6;
        break;
      case CS7:
        settings.dataBits = 7;
        break;
      default:
        settings.dataBits = 8;
        break;
    }
    settings.parity = (tio.c_cflag & PARENB) ? ((tio.c_cflag & PARODD) ? Parity::Odd : Parity::Even) : Parity::None;
    settings.stopBits = (tio.c_cflag & CSTOPB) ? StopBits::Two : StopBits::One;
    return settings;
  }

  // Only stored: read and write turn these values into deadlines on each call.
  bool setTimeouts(const SerialTimeouts& timeouts) override {
    m_timeouts = timeouts;
    return true;
  }

  bool setDtr(bool on) override { return setModemLine(TIOCM_DTR, on); }
  bool setRts(bool on) override { return setModemLine(TIOCM_RTS, on); }

  bool purge(unsigned flags) override {
    if (m_fd < 0) return fail(EBADF);
    // Nothing is ever pending in another call here, so the abort flags have nothing to abort.
    int queue = -1;
    // Both flags flush both queues in one call; with neither flag, nothing is flushed and the call
    // still succeeds.
    if ((flags & kPurgeClearReceive) && (flags & kPurgeClearTransmit))
      queue = TCIOFLUSH;
    else if (flags & kPurgeClearReceive)
      queue = TCIFLUSH;
    else if (flags & kPurgeClearTransmit)
      queue = TCOFLUSH;
    if (queue >= 0 && ::tcflush(m_fd, queue) != 0) return fail();
    return true;
  }

  std::ptrdiff_t read(std::span<std::uint8_t> buffer) override {
    if (m_fd < 0) return failed(EBADF);
    const auto start = Clock::now();
    // The total wait grows with the buffer: a constant of 100 and a multiplier of 10 give 100 + 10
    // × 16 = 260 ms for 16 bytes.
    const auto deadline =
        start + std::chrono::milliseconds(m_timeouts.readTotalConstant +
                                          m_timeouts.readTotalMultiplier * static_cast<int>(buffer.size()));
    std::size_t done = 0;
    // A raw line gives 0 for "nothing yet" and for "hung up" alike; only poll tells them apart.
    bool hungUp = false;
    while (done < buffer.size()) {
      auto waitUntil = deadline;
      // The gap between bytes is timed only after the first byte has arrived, and never past the
      // total deadline.
      if (done > 0 && m_timeouts.readInterval > 0)
        waitUntil = std::min(deadline, Clock::now() + std::chrono::milliseconds(m_timeouts.readInterval));
      // The read comes before any wait, so bytes already queued come back at once.
      const ssize_t got = ::read(m_fd, buffer.data() + done, buffer.size() - done);
      if (got > 0) {
        done += static_cast<std::size_t>(got);
        continue;
      }
      // EIO and ENXIO: the other end has gone (a pty closed, an adapter unplugged).
      if (got < 0 && errno != EAGAIN && errno != EINTR) return done > 0 ? static_cast<std::ptrdiff_t>(done) : failed();
      if (hungUp) return done > 0 ? static_cast<std::ptrdiff_t>(done) : lineLost();
      const int wait = remainingMs(waitUntil);
      // Time is up: whatever came so far is the result, 0 bytes included.
      if (wait == 0) break;
      pollfd pfd{m_fd, POLLIN, 0};
      const int ready = ::poll(&pfd, 1, wait);
      if (ready < 0 && errno != EINTR) return done > 0 ? static_cast<std::ptrdiff_t>(done) : failed();
      // Read once more what came before the hang-up; then the line is lost, not silent.
      if (ready > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))) hungUp = true;
    }
    return static_cast<std::ptrdiff_t>(done);
  }

  std::ptrdiff_t write(std::span<const std::uint8_t> bytes) override {
    if (m_fd < 0) return failed(EBADF);
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(m_timeouts.writeTotalConstant +
                                                 m_timeouts.writeTotalMultiplier * static_cast<int>(bytes.size()));
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t put = ::write(m_fd, bytes.data() + done, bytes.size() - done);
      if (put > 0) {
        done += static_cast<std::size_t>(put);
        continue;
      }
      if (put < 0 && errno != EAGAIN && errno != EINTR) return done > 0 ? static_cast<std::ptrdiff_t>(done) : failed();
      const int wait = remainingMs(deadline);
      // The total deadline ends the loop with however many bytes were taken, 0 when none were.
      if (wait == 0) break;
      // The poll only waits for room; the next write tells whether any came.
      pollfd pfd{m_fd, POLLOUT, 0};
      ::poll(&pfd, 1, wait);
    }
    return static_cast<std::ptrdiff_t>(done);
  }

  void close() override {
    // Returns at once on a closed port, so the destructor and a second close do nothing.
    if (m_fd < 0) return;
    // The exclusive mark stays on the line while anyone else holds it open.
    ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    m_fd = -1;
  }

  QString lastError() const override { return m_error; }

 private:
  // TIOCMBIS raises and TIOCMBIC drops only the bits given in line; the other modem lines keep
  // their state.
  bool setModemLine(int line, bool on) {
    if (m_fd < 0) return fail(EBADF);
    if (::ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &line) != 0) return fail();
    return true;
  }

  bool refuse(const QString& devicePath, const QString& reason) {
    m_error = failureText(Failure::SerialPortRefused, {devicePath, reason});
    return false;
  }

  std::ptrdiff_t lineLost() {
    m_error = failureText(Failure::SerialHungUp);
    return -1;
  }

  // The default reads errno at the call, so the call must come before anything else that could
  // change errno.
  std::ptrdiff_t failed(int error = errno) {
    fail(error);
    return -1;
  }

  bool fail(int error = errno) {
    m_error = systemReason(error);
    return false;
  }

  // Held by value, so the port does not depend on the lifetime of the calls it was made with.
  TermiosCalls m_calls;
  int m_fd = -1;
  SerialTimeouts m_timeouts;
  QString m_error;
};

}  // namespace

const TermiosCalls& TermiosCalls::system() {
  // Built once, on first use, from the system's own calls; makeTermiosSerialPortOver accepts any
  // other pair of calls in their place.
  static const TermiosCalls calls{::tcgetattr, ::tcsetattr};
  return calls;
}

std::unique_ptr<SerialPort> makeTermiosSerialPortOver(const TermiosCalls& calls) {
  return std::make_unique<TermiosSerialPort>(calls);
}

std::unique_ptr<SerialPort> makeTermiosSerialPort() { return makeTermiosSerialPortOver(TermiosCalls::system()); }

}  // namespace platform
