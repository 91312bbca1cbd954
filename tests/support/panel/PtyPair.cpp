/*
 * Creates a pseudo-terminal with posix_openpt, grantpt and unlockpt, and puts its slave in raw
 * mode through the pair's own descriptor. The panel's send and receive then work the master, while
 * the slave's termios settings show what the receiver set.
 */
#include "support/panel/PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace testing_support {

PtyPair::PtyPair() {
  m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  // On a failure here the slave stays -1, so ok() is false.
  if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) return;
  m_slavePath = QString::fromLocal8Bit(::ptsname(m_master));
  m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios tio{};
  if (m_slave >= 0 && ::tcgetattr(m_slave, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::tcsetattr(m_slave, TCSANOW, &tio);
  }
}

PtyPair::~PtyPair() {
  if (m_slave >= 0) ::close(m_slave);
  if (m_master >= 0) ::close(m_master);
}

int PtyPair::slaveBaudRate() const {
  termios tio{};
  if (::tcgetattr(m_slave, &tio) != 0) return 0;
  switch (::cfgetospeed(&tio)) {
    case B1200:
      return 1200;
    case B4800:
      return 4800;
    case B9600:
      return 9600;
    default:
      // Any other speed gives -1, which differs from the 0 returned when the settings cannot be
      // read.
      return -1;
  }
}

bool PtyPair::slaveHasFlowControl() const {
  termios tio{};
  if (::tcgetattr(m_slave, &tio) != 0) return false;
  return (tio.c_cflag & CRTSCTS) != 0 || (tio.c_iflag & (IXON | IXOFF | IXANY)) != 0;
}

void PtyPair::hangUp() {
  if (m_master >= 0) ::close(m_master);
  // Setting -1 makes later sends and receives do nothing and keeps the destructor from closing the
  // descriptor again.
  m_master = -1;
}

void PtyPair::send(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (m_master >= 0 && done < bytes.size()) {
    const ssize_t put = ::write(m_master, bytes.data() + done, bytes.size() - done);
    // Writes may be partial, so the loop resumes after the bytes already taken and gives up on an
    // error or a zero-byte write.
    if (put <= 0) return;
    done += static_cast<std::size_t>(put);
  }
}

std::optional<std::uint8_t> PtyPair::receive(std::chrono::milliseconds timeout) {
  if (m_master < 0) return std::nullopt;
  pollfd pfd{m_master, POLLIN, 0};
  if (::poll(&pfd, 1, static_cast<int>(timeout.count())) <= 0 || !(pfd.revents & POLLIN)) return std::nullopt;
  std::uint8_t byte = 0;
  if (::read(m_master, &byte, 1) != 1) return std::nullopt;
  return byte;
}

}  // namespace testing_support
