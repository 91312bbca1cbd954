#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <chrono>
#include <numeric>

#include "platform/serial/SerialPort.h"
#include "support/TempFolder.h"
#include "support/panel/PtyPair.h"

namespace {

using testing_support::PtyPair;

constexpr platform::SerialTimeouts kTimeouts{1000, 100, 10, 100, 10};

// errno of an open of `path` by an ordinary user (0 when it opened): another program on the
// machine, which neither takes nor asks for the lock. Root passes TIOCEXCL, so a root test
// opens from a child that has given its rights away.
int openAsOrdinaryUser(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  auto tryOpen = [&] {
    const int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
  };
  if (::geteuid() != 0) return tryOpen();
  ::chmod(name.constData(), 0666);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(255);
    ::_exit(tryOpen());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::unique_ptr<platform::SerialPort> openPort(const QString& path) {
  auto port = platform::makeTermiosSerialPort();
  if (!port->open(path)) return nullptr;
  port->setTimeouts(kTimeouts);
  port->setLineSettings({4800});
  return port;
}

TEST(TermiosSerialPort, IsNotSharedWithASecondJournalDeskNorAnyOtherProgram) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  auto first = platform::makeTermiosSerialPort();
  ASSERT_TRUE(first->open(pty.slavePath())) << first->lastError().toStdString();

  auto second = platform::makeTermiosSerialPort();
  EXPECT_FALSE(second->open(pty.slavePath()));
  EXPECT_FALSE(second->isOpen());
  EXPECT_TRUE(second->lastError().contains(pty.slavePath())) << second->lastError().toStdString();
  EXPECT_TRUE(second->lastError().contains("занят другой программой")) << second->lastError().toStdString();
  EXPECT_EQ(openAsOrdinaryUser(pty.slavePath()), EBUSY);

  // The line stays open through the pair's own descriptor: the exclusive mark must go with the port.
  first->close();
  EXPECT_EQ(openAsOrdinaryUser(pty.slavePath()), 0);
  EXPECT_TRUE(second->open(pty.slavePath())) << second->lastError().toStdString();
}

// A line left by an earlier program with flow control, echo and line editing: a three-wire
// cable would wait for a CTS that never comes, and XON/XOFF bytes would vanish.
TEST(TermiosSerialPort, CarriesEveryByteValueBothWaysWhateverTheLineWasLeftWith) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  {
    const int fd = ::open(QFile::encodeName(pty.slavePath()).constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios tio{};
    ASSERT_EQ(::tcgetattr(fd, &tio), 0);
    tio.c_cflag |= CRTSCTS | CSTOPB | PARENB;
    tio.c_iflag |= IXON | IXOFF | IXANY | ICRNL | ISTRIP;
    tio.c_oflag |= OPOST | ONLCR;
    tio.c_lflag |= ICANON | ECHO | ISIG;
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &tio), 0);
    ::close(fd);
  }
  ASSERT_TRUE(pty.slaveHasFlowControl());
  auto port = openPort(pty.slavePath());
  ASSERT_TRUE(port) << "open failed";
  // A pty has no CTS to wait for, so the flags themselves are the proof for a real UART.
  EXPECT_FALSE(pty.slaveHasFlowControl());

  std::vector<std::uint8_t> all(256);
  std::iota(all.begin(), all.end(), 0);
  pty.send(all);
  std::vector<std::uint8_t> received(256);
  std::size_t got = 0;
  for (int tries = 0; got < received.size() && tries < 20; ++tries) {
    const std::ptrdiff_t n = port->read(std::span(received).subspan(got));
    ASSERT_GE(n, 0) << port->lastError().toStdString();
    got += static_cast<std::size_t>(n);
  }
  EXPECT_EQ(received, all);

  ASSERT_EQ(port->write(all), 256);
  std::vector<std::uint8_t> sent;
  while (sent.size() < 256) {
    const auto byte = pty.receive(std::chrono::milliseconds(1000));
    if (!byte) break;
    sent.push_back(*byte);
  }
  EXPECT_EQ(sent, all);
}

TEST(TermiosSerialPort, RefusesWhatIsNotASerialLine) {
  testing_support::TempFolder folder;
  const QString file = folder.writeBytes("panel.bin", QByteArray(200, '\x55'));
  for (const QString& path : {QStringLiteral("/dev/null"), file}) {
    auto port = platform::makeTermiosSerialPort();
    EXPECT_FALSE(port->open(path)) << path.toStdString();
    EXPECT_FALSE(port->isOpen());
    EXPECT_TRUE(port->lastError().contains("не последовательная линия")) << port->lastError().toStdString();
  }
  auto missing = platform::makeTermiosSerialPort();
  EXPECT_FALSE(missing->open(folder.file("ttyS9")));
  EXPECT_TRUE(missing->lastError().contains("No such file")) << missing->lastError().toStdString();
}

// The far end closing gives 0 bytes and POLLHUP at once, read after read; the read reports it
// rather than waiting out its time-out (2 s here) or spinning through it.
TEST(TermiosSerialPort, AHungUpLineIsAFailedReadNotASilentOne) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  auto port = platform::makeTermiosSerialPort();
  ASSERT_TRUE(port->open(pty.slavePath()));
  port->setTimeouts({0, 0, 2000, 0, 0});
  pty.hangUp();

  const auto start = std::chrono::steady_clock::now();
  std::uint8_t byte = 0;
  EXPECT_EQ(port->read(std::span(&byte, 1)), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_TRUE(port->lastError().contains("разорвана")) << port->lastError().toStdString();
}

}  // namespace
