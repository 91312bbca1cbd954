/*
 * Checks the four parsers that turn raw table bytes into section names, section pointers, the
 * journal vector and registered devices.
 */
#include <gtest/gtest.h>

#include "station/link/TableParsers.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Two zeros in a row give an empty name between them.
TEST(ParseSectionNames, OneNamePerZeroByte) {
  const auto names = station::ParseSectionNames(Bytes{0x41, 0x42, 0x00, 0x00, 0x43, 0x00});
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, (QStringList{"AB", "", "C"}));
}

TEST(ParseSectionNames, Cp1251TextsAndBytesAfterTheLastZeroBelongToNoName) {
  const auto names = station::ParseSectionNames(Bytes{0xC7, 0xEE, 0xED, 0xE0, 0x00, 0x44, 0x45});
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, QStringList{QString::fromUtf8("Зона")});
}

// With no terminating zero the result is an empty optional, not an empty list.
TEST(ParseSectionNames, WithoutAnyZeroByteThereAreNoNames) {
  EXPECT_FALSE(station::ParseSectionNames(Bytes{0x41, 0x42}));
  EXPECT_FALSE(station::ParseSectionNames(Bytes{}));
}

TEST(ParseSectionPointers, WordsLowByteFirstAndAnOddLastByteIgnored) {
  // 01 00 is 1 and 02 01 is 0x0102, that is 258.
  EXPECT_EQ(station::ParseSectionPointers(Bytes{0x01, 0x00, 0x02, 0x01, 0x07}), (std::vector<std::int32_t>{1, 258}));
}

TEST(ParseJournalVector, FirstWordAndAMissingHighByteIsZero) {
  EXPECT_EQ(station::ParseJournalVector(Bytes{0x34, 0x12, 0xFF}), 0x1234);
  EXPECT_EQ(station::ParseJournalVector(Bytes{0xFE}), 0x00FE);
  EXPECT_EQ(station::ParseJournalVector(Bytes{0xFF, 0xFF}), 0xFFFF);
}

TEST(ParseRegisteredDevices, NumberAndTypePerPair) {
  // The trailing 9 has no type byte after it, so it makes no device.
  const auto devices = station::ParseRegisteredDevices(Bytes{3, 7, 5, 20, 9});
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].Number, 3);
  EXPECT_EQ(devices[0].Type, 7);
  EXPECT_EQ(devices[1].Number, 5);
  EXPECT_EQ(devices[1].Type, 20);
}

}  // namespace
