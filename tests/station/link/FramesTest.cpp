/*
 * Pins down the link's frame format byte for byte: CRC-16 check values, the three request frames,
 * and the checks checkReply makes on a reply, both alone and against the length a command expects.
 * reply() frames a payload as a device would, and corrupted() flips one bit so a row can spoil one
 * part of a sound frame. The rows fix the order of the checks: lead byte first, then length, then
 * CRC.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "station/link/Crc16.h"
#include "station/link/Frames.h"
#include "support/CaseNames.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using station::frames::ReplyCheck;

TEST(Crc16, CheckValues) {
  constexpr std::string_view ascii = "123456789";
  const Bytes digits(ascii.begin(), ascii.end());
  EXPECT_EQ(station::crc16(digits), 0x4B37);
  // These are the first five bytes of openSessionRequest, whose CRC 0xE849 is sent low byte first
  // as 49 E8.
  EXPECT_EQ(station::crc16(Bytes{0x55, 0xFF, 0xFF, 0x80, 0x00}), 0xE849);
  EXPECT_EQ(station::crc16(Bytes{}), 0xFFFF);
}

// Each request is 55 FF FF, a command byte, the count of data bytes (0, 1 and 4 here), the data,
// then the CRC low byte first; blockRequest writes both arguments as words low byte first, 3 as 03
// 00 and 0x0102 as 02 01.
TEST(RequestFrames, ByteForByte) {
  EXPECT_EQ(station::frames::openSessionRequest(), (Bytes{0x55, 0xFF, 0xFF, 0x80, 0x00, 0x49, 0xE8}));
  EXPECT_EQ(station::frames::directoryRequest(), (Bytes{0x55, 0xFF, 0xFF, 0x81, 0x01, 0x01, 0xB8, 0x66}));
  EXPECT_EQ(station::frames::blockRequest(3, 0x0102),
            (Bytes{0x55, 0xFF, 0xFF, 0x82, 0x04, 0x03, 0x00, 0x02, 0x01, 0xA6, 0xAE}));
}

// Lead AA, then 07, the payload and the CRC of everything before it, low byte first, so three
// payload bytes make a seven-byte frame.
Bytes reply(const Bytes& payload) {
  Bytes frame(payload.size() + 4);
  frame[0] = 0xAA;
  frame[1] = 0x07;
  std::copy(payload.begin(), payload.end(), frame.begin() + 2);
  const std::uint16_t crc = station::crc16(std::span(frame).first(payload.size() + 2));
  frame[payload.size() + 2] = static_cast<std::uint8_t>(crc & 0xFF);
  frame[payload.size() + 3] = static_cast<std::uint8_t>(crc >> 8);
  return frame;
}

struct ReplyCase {
  const char* name;
  Bytes frame;
  ReplyCheck check;
  std::size_t payload;
};

class ReplyChecks : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyChecks, AcceptsOnlyAfterEveryCheck) {
  const ReplyCase& c = GetParam();
  EXPECT_EQ(station::frames::checkReply(c.frame), c.check);
  if (c.check == ReplyCheck::Ok) {
    EXPECT_EQ(station::frames::payload(c.frame).size(), c.payload);
  }
}

// In a seven-byte reply, index 3 is the second payload byte and index 6 is the CRC's high byte.
Bytes corrupted(Bytes frame, std::size_t at) {
  frame[at] ^= 0x01;
  return frame;
}

// An empty input fails on its lead, not its length, and four bytes, as in "noPayload", is the
// least a reply may have.
INSTANTIATE_TEST_SUITE_P(
    Frames, ReplyChecks,
    ::testing::Values(ReplyCase{"good", reply({1, 2, 3}), ReplyCheck::Ok, 3},
                      ReplyCase{"noPayload", reply({}), ReplyCheck::Ok, 0},
                      ReplyCase{"empty", {}, ReplyCheck::BadLead, 0},
                      ReplyCase{"leadOnly", {0xAA}, ReplyCheck::TooShort, 0},
                      ReplyCase{"threeBytes", {0xAA, 0x00, 0x00}, ReplyCheck::TooShort, 0},
                      ReplyCase{"wrongLead", {0x55, 0x00, 0x00, 0x00, 0x00}, ReplyCheck::BadLead, 0},
                      ReplyCase{"payloadChanged", corrupted(reply({1, 2, 3}), 3), ReplyCheck::BadCrc, 0},
                      ReplyCase{"crcChanged", corrupted(reply({1, 2, 3}), 6), ReplyCheck::BadCrc, 0}),
    testing_support::byName);

struct FixedReplyCase {
  const char* name;
  Bytes received;
  std::size_t length;
  ReplyCheck check;
};

class FixedReplyChecks : public ::testing::TestWithParam<FixedReplyCase> {};

// A wrong lead still outranks a short count, and "oneShort" is a sound six-byte frame refused only
// because seven were expected.
TEST_P(FixedReplyChecks, AReplyShorterThanItsCommandsNeverPasses) {
  const FixedReplyCase& c = GetParam();
  EXPECT_EQ(station::frames::checkReply(c.received, c.length), c.check);
}

// AA 81 BF 70 is a sound frame of four bytes: padded with zeros to 34 it would check out as a
// whole, so only the count received can refuse it.
INSTANTIATE_TEST_SUITE_P(
    Frames, FixedReplyChecks,
    ::testing::Values(FixedReplyCase{"whole", reply(Bytes(30, 9)), 34, ReplyCheck::Ok},
                      FixedReplyCase{"nothing", {}, 7, ReplyCheck::BadLead},
                      FixedReplyCase{"fourOfThirtyFour", {0xAA, 0x81, 0xBF, 0x70}, 34, ReplyCheck::TooShort},
                      FixedReplyCase{"tenOfSixteen", reply(Bytes(6, 1)), 16, ReplyCheck::TooShort},
                      FixedReplyCase{"oneShort", reply(Bytes(2, 1)), 7, ReplyCheck::TooShort},
                      FixedReplyCase{"shortWithWrongLead", {0x55, 0x00}, 7, ReplyCheck::BadLead},
                      FixedReplyCase{"wholeWithBadCrc", corrupted(reply(Bytes(3, 1)), 2), 7, ReplyCheck::BadCrc}),
    testing_support::byName);

}  // namespace
