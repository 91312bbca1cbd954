/*
 * Checks the journal link's CRC-8 and block acknowledgements: Crc8 on the standard check string,
 * on empty input and against the CRC byte of a generated panel frame, and makeBlockAck against
 * fixed six-byte acknowledgements for three block numbers.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "desk/link/JournalProtocol.h"
#include "support/panel/PanelFrames.h"

using namespace desk::reception;

TEST(JournalCrc8, GivesTheCheckValueOfTheMaximCrc) {
  constexpr std::string_view check = "123456789";
  // An empty span leaves the register at its starting value, zero.
  EXPECT_EQ(Crc8(std::span(reinterpret_cast<const std::uint8_t*>(check.data()), check.size())), 0xA1);
  EXPECT_EQ(Crc8({}), 0x00);
}

TEST(JournalCrc8, AgreesWithTheBitwiseCrcOverAFrame) {
  const auto image = testing_support::panelImage(300);
  const auto frame = testing_support::panelFrame(image, 3);
  // The frame's CRC byte sits at kCrcOffset and covers every byte before it.
  EXPECT_EQ(Crc8(std::span(frame).first(kCrcOffset)), frame[kCrcOffset]);
}

struct AckCase {
  int block;
  BlockAck bytes;
};

class BlockAckTest : public ::testing::TestWithParam<AckCase> {};

TEST_P(BlockAckTest, CarriesTheBlockIndexAndItsCrc) { EXPECT_EQ(makeBlockAck(GetParam().block), GetParam().bytes); }

// The block index goes in byte 3, with byte 4 zero for these indexes, and the last byte changes
// with the index as the CRC of what precedes it.
INSTANTIATE_TEST_SUITE_P(Blocks, BlockAckTest,
                         ::testing::Values(AckCase{0, {0xAA, 0xFD, 0x0F, 0x00, 0x00, 0x3D}},
                                           AckCase{1, {0xAA, 0xFD, 0x0F, 0x01, 0x00, 0xF9}},
                                           AckCase{124, {0xAA, 0xFD, 0x0F, 0x7C, 0x00, 0xC6}}),
                         [](const auto& info) { return "Block" + std::to_string(info.param.block); });
