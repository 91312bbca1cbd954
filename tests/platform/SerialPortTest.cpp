#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <numeric>

#include "platform/FailureTexts.h"
#include "platform/TextFile.h"
#include "platform/ToolkitTranslation.h"
#include "platform/serial/SerialPort.h"
#include "platform/serial/TermiosCalls.h"
#include "support/CaseNames.h"
#include "support/TempFolder.h"
#include "support/WithoutRoot.h"
#include "support/panel/PtyPair.h"

namespace {

using testing_support::PtyPair;

constexpr platform::SerialTimeouts kTimeouts{1000, 100, 10, 100, 10};

// errno of an open of `path` by an ordinary user (0 when it opened): another program on the
// machine, which neither takes nor asks for the lock. Root passes TIOCEXCL, so a root test
// opens from a child that has given its rights away.
int openAsOrdinaryUser(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  if (::geteuid() == 0) ::chmod(name.constData(), 0666);
  const std::string seen = testing_support::runWithoutRoot([&] {
    const int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::to_string(errno);
    ::close(fd);
    return std::string("0");
  });
  bool number = false;
  const int error = QString::fromStdString(seen).toInt(&number);
  return number ? error : -1;
}

std::unique_ptr<platform::SerialPort> openPort(const QString& path) {
  auto port = platform::makeTermiosSerialPort();
  if (!port->open(path)) return nullptr;
  port->setTimeouts(kTimeouts);
  port->setLineSettings({4800});
  return port;
}

// Changes the line's settings as an earlier program would; they stay for the next open while the
// pair holds the line.
template <typename Change>
void leaveLine(const QString& path, Change change) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios tio{};
  bool changed = ::tcgetattr(fd, &tio) == 0;
  if (changed) {
    change(tio);
    changed = ::tcsetattr(fd, TCSANOW, &tio) == 0;
  }
  ::close(fd);
  ASSERT_TRUE(changed);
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
  ASSERT_NO_FATAL_FAILURE(leaveLine(pty.slavePath(), [](termios& tio) {
    tio.c_cflag |= CRTSCTS | CSTOPB | PARENB;
    tio.c_iflag |= IXON | IXOFF | IXANY | ICRNL | ISTRIP;
    tio.c_oflag |= OPOST | ONLCR;
    tio.c_lflag |= ICANON | ECHO | ISIG;
  }));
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

// A driver without some part of the raw set-up: it reports the change made, and the line keeps
// the flags of Mask as it had them. A pty itself takes every flag the set-up changes, so it only
// carries the rest here, and the open reads back the line as it really is.
template <tcflag_t termios::*Field, tcflag_t Mask>
int keepingTcsetattr(int fd, int when, const termios* wanted) {
  termios applied = *wanted;
  termios before{};
  if (::tcgetattr(fd, &before) != 0) return -1;
  applied.*Field = (wanted->*Field & ~Mask) | (before.*Field & Mask);
  return ::tcsetattr(fd, when, &applied);
}

// A driver that takes the raw set-up but then fails to tell the line's state: what it took is
// not known, so the open is refused with its reason.
int tcgetattrFailingOnceRaw(int fd, termios* tio) {
  if (::tcgetattr(fd, tio) != 0) return -1;
  if ((tio->c_lflag & ECHO) != 0) return 0;
  errno = EIO;
  return -1;
}

struct DriverCase {
  const char* name;
  int (*tcsetattr)(int fd, int when, const termios* tio);
  const char* reason;
  int (*tcgetattr)(int fd, termios* tio) = ::tcgetattr;
};

class OpenOverADriverThat : public ::testing::TestWithParam<DriverCase> {};

// A line left with RTS/CTS and XON/XOFF flow control, echo and no CLOCAL, which the port must
// all undo: a driver that keeps one of them would leave the reception waiting or losing bytes.
TEST_P(OpenOverADriverThat, FailsNamingTheFlagAndLeavesTheLineFree) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  ASSERT_NO_FATAL_FAILURE(leaveLine(pty.slavePath(), [](termios& tio) {
    tio.c_cflag |= CRTSCTS;
    tio.c_cflag &= ~static_cast<tcflag_t>(CLOCAL);
    tio.c_iflag |= IXON | IXOFF;
    tio.c_lflag |= ECHO;
  }));
  platform::TermiosCalls calls = platform::TermiosCalls::system();
  calls.tcsetattr = GetParam().tcsetattr;
  calls.tcgetattr = GetParam().tcgetattr;
  auto port = platform::makeTermiosSerialPortOver(calls);

  EXPECT_FALSE(port->open(pty.slavePath()));
  EXPECT_FALSE(port->isOpen());
  const QString error = port->lastError();
  EXPECT_TRUE(error.contains(pty.slavePath())) << error.toStdString();
  EXPECT_TRUE(error.contains("линия не приняла настройку 8N1 без обработки")) << error.toStdString();
  EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().reason))) << error.toStdString();
  // Neither the lock nor the exclusive mark stays behind.
  EXPECT_EQ(openAsOrdinaryUser(pty.slavePath()), 0);
  auto next = platform::makeTermiosSerialPort();
  EXPECT_TRUE(next->open(pty.slavePath())) << next->lastError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, OpenOverADriverThat,
    ::testing::Values(
        DriverCase{"KeepsRtsCts", keepingTcsetattr<&termios::c_cflag, CRTSCTS>, "драйвер оставил CRTSCTS"},
        DriverCase{"DoesNotSetClocal", keepingTcsetattr<&termios::c_cflag, CLOCAL>, "драйвер не установил CLOCAL"},
        DriverCase{"KeepsXonXoff", keepingTcsetattr<&termios::c_iflag, IXON | IXOFF>, "драйвер оставил IXON"},
        DriverCase{"KeepsEcho", keepingTcsetattr<&termios::c_lflag, ECHO>, "драйвер оставил ECHO"},
        DriverCase{"CannotTellWhatItTook", ::tcsetattr, "Input/output error", tcgetattrFailingOnceRaw}),
    testing_support::byName);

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

// The serial line's boxes and the file boxes give a system failure in the same words: the
// window's language where the toolkit's translation has them.
TEST(TermiosSerialPort, SaysASystemFailureInTheWordsOfTheFileBoxes) {
  // The toolkit's Russian words for ENOENT, written out, so that no words or the system's English
  // cannot pass.
  const std::string russian = "Файл или каталог не существует";
  const std::string english = std::strerror(ENOENT);
  ASSERT_TRUE(platform::useToolkitTranslation(QStringLiteral("ru")));
  testing_support::TempFolder folder;
  const QString missing = folder.file("ttyS9");
  auto port = platform::makeTermiosSerialPort();
  EXPECT_FALSE(port->open(missing));
  const platform::ReadResult read = platform::readTextFile(missing);
  const std::string words = platform::systemReason(ENOENT).toStdString();
  platform::useToolkitTranslation({});
  EXPECT_EQ(words, russian) << words;
  for (const std::string& box : {port->lastError().toStdString(), read.message().toStdString()}) {
    EXPECT_NE(box.find(russian), std::string::npos) << box;
    EXPECT_EQ(box.find(english), std::string::npos) << box;
  }
}

}  // namespace
