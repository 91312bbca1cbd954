/*
 * Builds the raw termios set-up from the line's previous settings. After the driver has applied
 * it, it names the first flag the driver did not take. kRawLineFlags drives that check: each entry
 * pairs a flag with the termios field that holds it, compared under its mask.
 */
#include "platform/serial/RawLine.h"

#include "platform/FailureTexts.h"

namespace platform {

namespace {

struct LineFlag {
  const char* name;
  // A pointer to the termios member holding the flag, read as tio.*field.
  tcflag_t termios::*field;
  tcflag_t mask;
};

// Every flag the raw set-up decides, in the order a failure names them. CSIZE is a field of two
// bits and is named by its value.
constexpr LineFlag kRawLineFlags[] = {
    {"CSIZE", &termios::c_cflag, CSIZE},   {"PARENB", &termios::c_cflag, PARENB},
    {"PARODD", &termios::c_cflag, PARODD}, {"CMSPAR", &termios::c_cflag, CMSPAR},
    {"CSTOPB", &termios::c_cflag, CSTOPB}, {"CRTSCTS", &termios::c_cflag, CRTSCTS},
    {"CLOCAL", &termios::c_cflag, CLOCAL}, {"CREAD", &termios::c_cflag, CREAD},
    {"IXON", &termios::c_iflag, IXON},     {"IXOFF", &termios::c_iflag, IXOFF},
    {"IXANY", &termios::c_iflag, IXANY},   {"INPCK", &termios::c_iflag, INPCK},
    {"IGNPAR", &termios::c_iflag, IGNPAR}, {"PARMRK", &termios::c_iflag, PARMRK},
    {"ISTRIP", &termios::c_iflag, ISTRIP}, {"IGNBRK", &termios::c_iflag, IGNBRK},
    {"BRKINT", &termios::c_iflag, BRKINT}, {"INLCR", &termios::c_iflag, INLCR},
    {"IGNCR", &termios::c_iflag, IGNCR},   {"ICRNL", &termios::c_iflag, ICRNL},
    {"IUCLC", &termios::c_iflag, IUCLC},   {"OPOST", &termios::c_oflag, OPOST},
    {"ICANON", &termios::c_lflag, ICANON}, {"ECHO", &termios::c_lflag, ECHO},
    {"ECHONL", &termios::c_lflag, ECHONL}, {"ISIG", &termios::c_lflag, ISIG},
    {"IEXTEN", &termios::c_lflag, IEXTEN},
};

QString sizeName(tcflag_t size) {
  switch (size & CSIZE) {
    case CS5:
      return QStringLiteral("CS5");
    case CS6:
      return QStringLiteral("CS6");
    case CS7:
      return QStringLiteral("CS7");
    default:
      // Any other value also gives CS8, though the two-bit mask leaves only these four.
      return QStringLiteral("CS8");
  }
}

}  // namespace

termios rawLine(const termios& before) {
  termios tio = before;
  // Clearing these whole fields turns off all input mapping, output processing, echo, canonical
  // mode and signal keys at once.
  tio.c_iflag = 0;
  tio.c_oflag = 0;
  tio.c_lflag = 0;
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_cc[VMIN] = 0;
  // VMIN 0 and VTIME 0 make a read return at once with whatever bytes are waiting, possibly none.
  tio.c_cc[VTIME] = 0;
  return tio;
}

QString rawLineNotTaken(const termios& wanted, const termios& got) {
  for (const LineFlag& flag : kRawLineFlags) {
    const tcflag_t want = wanted.*flag.field & flag.mask;
    const tcflag_t have = got.*flag.field & flag.mask;
    if (want == have) continue;
    if (flag.mask == CSIZE) return failureText(Failure::SerialSizeKept, {sizeName(have), sizeName(want)});
    const QString name = QLatin1String(flag.name);
    // E.g. CLOCAL asked for but absent gives SerialFlagNotSet; CRTSCTS asked off but still on
    // gives SerialFlagKept.
    return failureText(want ? Failure::SerialFlagNotSet : Failure::SerialFlagKept, {name});
  }
  return {};
}

}  // namespace platform
