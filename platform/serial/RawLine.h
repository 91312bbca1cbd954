#pragma once

#include <termios.h>

#include <QString>

namespace platform {

// The line as the reception needs it, made from the line as the program before left it (Linux
// keeps a line's settings from one open to the next): 8 data bits, one stop bit, no parity of any
// kind, no flow control of either kind, no echo, no line editing, no character mapping, and reads
// that never wait in the driver. Its speed is kept.
termios rawLine(const termios& before);

// Why the line read back (`got`) is not the line set (`wanted`), naming the first flag of the raw
// set-up that the driver did not take; empty when it took them all. A driver may keep a flag it
// was told to change and still report success.
QString rawLineNotTaken(const termios& wanted, const termios& got);

}  // namespace platform
