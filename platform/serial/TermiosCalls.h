#pragma once

#include <termios.h>

#include <memory>

#include "platform/serial/SerialPort.h"

namespace platform {

// The calls through which the termios port reads and sets up its line. The programs use the
// system's own; a test puts in a driver that reports a change as made and keeps part of it, as a
// driver does with a flag its hardware lacks.
struct TermiosCalls {
  int (*tcgetattr)(int fd, termios* tio);
  int (*tcsetattr)(int fd, int when, const termios* tio);

  static const TermiosCalls& system();
};

// The port over the given calls; makeTermiosSerialPort() is this over TermiosCalls::system().
std::unique_ptr<SerialPort> makeTermiosSerialPortOver(const TermiosCalls& calls);

}  // namespace platform
