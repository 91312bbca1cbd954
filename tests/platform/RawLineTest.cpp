/*
 * Tests that rawLine turns whatever termios setting another program left on a serial line into raw
 * 8N1 at the same speed, with no parity, flow control, input or output mapping, line editing or
 * echo, and with VMIN and VTIME at 0 so a read returns at once. leftWith builds each starting
 * setting from a plain 4800 8N1 terminal plus a row's dirty bits. The read-back tests treat
 * rawLineNotTaken as a comparison of the wanted setting with what the driver reports: a row flips
 * bits in a copy of the wanted setting to stand for a driver that kept a flag, and the reason must
 * name it, while bits rawLine does not decide must not cause a refusal.
 */
#include <gtest/gtest.h>
#include <termios.h>

#include <QStringList>

#include "platform/serial/RawLine.h"
#include "support/CaseNames.h"

namespace {

// A line as another program may leave it, on top of a terminal's usual 4800 8N1.
struct DirtyLine {
  // Each flag field holds bits ORed into that termios word; cflagOff is cleared from c_cflag first
  // and defaults to 0, so most rows clear nothing.
  const char* name;
  tcflag_t cflagOn;
  tcflag_t iflagOn;
  tcflag_t oflagOn;
  tcflag_t lflagOn;
  tcflag_t cflagOff = 0;
};

termios leftWith(const DirtyLine& dirty) {
  termios tio{};
  // HUPCL is in the base so that the read-back test can show it is left to the driver.
  tio.c_cflag = CS8 | CREAD | CLOCAL | HUPCL;
  ::cfsetispeed(&tio, B4800);
  ::cfsetospeed(&tio, B4800);
  // VMIN 1 with VTIME 5 is a blocking read of at least one byte with a half-second gap timer;
  // rawLine must bring both to 0.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 5;
  // Clearing comes before setting because the character size is a multi-bit field:
  // "SevenBitsTwoStopBits" must clear CSIZE so that CS7 replaces CS8 rather than being ORed into
  // it.
  tio.c_cflag &= ~dirty.cflagOff;
  tio.c_cflag |= dirty.cflagOn;
  tio.c_iflag |= dirty.iflagOn;
  tio.c_oflag |= dirty.oflagOn;
  tio.c_lflag |= dirty.lflagOn;
  return tio;
}

// Sets every dirty bit the test checks and also clears CLOCAL and CREAD; the read-back tests use
// it as their starting point too.
constexpr DirtyLine kEverything{
    "Everything",
    CS7 | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS,
    IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK | ISTRIP | IGNBRK | BRKINT | INLCR | IGNCR | ICRNL | IUCLC,
    OPOST | ONLCR,
    ICANON | ECHO | ECHONL | ISIG | IEXTEN,
    CLOCAL | CREAD};

class RawLineFrom : public ::testing::TestWithParam<DirtyLine> {};

TEST_P(RawLineFrom, IsRawEightNOneWithoutFlowControlAtTheSameSpeed) {
  const termios raw = platform::rawLine(leftWith(GetParam()));

  EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(raw.c_cflag & (PARENB | PARODD | CMSPAR), 0u) << "parity";
  EXPECT_EQ(raw.c_cflag & CSTOPB, 0u) << "two stop bits";
  EXPECT_EQ(raw.c_cflag & CRTSCTS, 0u) << "RTS/CTS flow control";
  // CLOCAL and CREAD must be on even where the row cleared them, so modem lines are ignored and
  // bytes are received.
  EXPECT_EQ(raw.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD)) << "modem lines or receiver";
  EXPECT_EQ(raw.c_iflag & (IXON | IXOFF | IXANY), 0u) << "XON/XOFF flow control";
  EXPECT_EQ(raw.c_iflag & (INPCK | IGNPAR | PARMRK | ISTRIP | IGNBRK | BRKINT), 0u) << "bytes checked or changed";
  EXPECT_EQ(raw.c_iflag & (INLCR | IGNCR | ICRNL | IUCLC), 0u) << "input mapped";
  EXPECT_EQ(raw.c_oflag & OPOST, 0u) << "output mapped";
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u) << "line editing or echo";
  EXPECT_EQ(raw.c_cc[VMIN], 0);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  // The speed set in leftWith must pass through unchanged.
  EXPECT_EQ(::cfgetispeed(&raw), static_cast<speed_t>(B4800));
  EXPECT_EQ(::cfgetospeed(&raw), static_cast<speed_t>(B4800));
  // A driver that takes it all passes the read-back.
  EXPECT_EQ(platform::rawLineNotTaken(raw, raw), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RawLineFrom,
    ::testing::Values(DirtyLine{"EvenParity", PARENB, 0, 0, 0}, DirtyLine{"OddParity", PARENB | PARODD, 0, 0, 0},
                      DirtyLine{"MarkParity", PARENB | PARODD | CMSPAR, 0, 0, 0},
                      DirtyLine{"SpaceParity", PARENB | CMSPAR, 0, 0, 0},
                      DirtyLine{"SevenBitsTwoStopBits", CS7 | CSTOPB, 0, 0, 0, CSIZE},
                      DirtyLine{"RtsCtsFlowControl", CRTSCTS, 0, 0, 0},
                      DirtyLine{"XonXoffFlowControl", 0, IXON | IXOFF | IXANY, 0, 0},
                      DirtyLine{"ParityChecked", PARENB, INPCK | IGNPAR | PARMRK | ISTRIP, 0, 0},
                      DirtyLine{"Terminal", 0, ICRNL | BRKINT, OPOST | ONLCR, ICANON | ECHO | ISIG | IEXTEN},
                      DirtyLine{"ModemControlledWithoutReceiver", 0, 0, 0, 0, CLOCAL | CREAD}, kEverything),
    testing_support::byName);

// field points at one termios flag word, so a row picks which word the XOR below changes; named
// must appear as a separate word in the reason.
struct KeptFlag {
  const char* name;
  tcflag_t termios::*field;
  tcflag_t toggled;  // the bits the driver left as they were
  const char* named;
};

class ReadBackThat : public ::testing::TestWithParam<KeptFlag> {};

// What a driver does that cannot change a flag: it reports success and keeps the flag.
TEST_P(ReadBackThat, IsRefusedWithTheFlagNamed) {
  const KeptFlag& kept = GetParam();
  const termios wanted = platform::rawLine(leftWith(kEverything));
  termios got = wanted;
  // XOR flips the bits in the read-back only: CS8^CS7 turns the CS8 size into CS7, and CLOCAL, set
  // in the wanted setting, is cleared.
  got.*kept.field ^= kept.toggled;

  const QString reason = platform::rawLineNotTaken(wanted, got);

  // Splitting on spaces makes the name match a whole word, not part of a longer one.
  EXPECT_TRUE(reason.split(u' ').contains(QLatin1String(kept.named))) << reason.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Drivers, ReadBackThat,
                         ::testing::Values(KeptFlag{"KeepsEvenParity", &termios::c_cflag, PARENB, "PARENB"},
                                           KeptFlag{"KeepsOddParity", &termios::c_cflag, PARODD, "PARODD"},
                                           KeptFlag{"KeepsMarkOrSpaceParity", &termios::c_cflag, CMSPAR, "CMSPAR"},
                                           KeptFlag{"KeepsTwoStopBits", &termios::c_cflag, CSTOPB, "CSTOPB"},
                                           KeptFlag{"KeepsSevenBits", &termios::c_cflag, CS8 ^ CS7, "CS7"},
                                           KeptFlag{"KeepsRtsCts", &termios::c_cflag, CRTSCTS, "CRTSCTS"},
                                           KeptFlag{"DoesNotSetClocal", &termios::c_cflag, CLOCAL, "CLOCAL"},
                                           KeptFlag{"KeepsXon", &termios::c_iflag, IXON, "IXON"},
                                           KeptFlag{"KeepsXoff", &termios::c_iflag, IXOFF, "IXOFF"},
                                           KeptFlag{"KeepsXany", &termios::c_iflag, IXANY, "IXANY"},
                                           KeptFlag{"KeepsParityMarks", &termios::c_iflag, PARMRK, "PARMRK"},
                                           KeptFlag{"KeepsOutputMapping", &termios::c_oflag, OPOST, "OPOST"},
                                           KeptFlag{"KeepsEcho", &termios::c_lflag, ECHO, "ECHO"}),
                         testing_support::byName);

// What the set-up does not decide is the driver's: a read-back that differs only there passes.
TEST(RawLineReadBack, IgnoresWhatTheSetUpDoesNotDecide) {
  const termios wanted = platform::rawLine(leftWith(kEverything));
  termios got = wanted;
  // HUPCL, the output speed and VEOF differ from the wanted setting, yet the reason must stay
  // empty.
  got.c_cflag ^= HUPCL;
  ::cfsetospeed(&got, B9600);
  got.c_cc[VEOF] = 0;

  EXPECT_EQ(platform::rawLineNotTaken(wanted, got), QString());
}

}  // namespace
