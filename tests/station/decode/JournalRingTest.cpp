/*
 * Tests how a downloaded journal is put into oldest-first order and shown. oldestRecordIndex picks
 * the record to start from, and rotateToOldestFirst moves whole 16-item records in place. Each
 * decoder (Q, NX, NXM) applies that rotation to the caller's own buffer before numbering rows.
 * WriteEventRows then replaces every grid row below the titles with the decoded rows. The helpers
 * turn a rotated buffer back into a list of record numbers, so each expectation reads as a record
 * order.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "DecoderFixture.h"
#include "platform/TextGrid.h"
#include "station/decode/JournalRing.h"
#include "support/SystemTypeNames.h"

using namespace decode_test;

namespace {

// n records of 16 items; record i holds the value i in every item.
std::vector<std::uint8_t> numberedRecords(std::size_t n) {
  // Example: n = 3 gives 48 items, sixteen 0s, then sixteen 1s, then sixteen 2s.
  std::vector<std::uint8_t> items;
  for (std::size_t i = 0; i < n; ++i) items.insert(items.end(), 16, static_cast<std::uint8_t>(i));
  return items;
}

// Reads only the first item of each 16-item record, which is enough because numberedRecords fills
// a whole record with one value.
std::vector<int> recordOrder(const std::vector<std::uint8_t>& items) {
  std::vector<int> order;
  for (std::size_t i = 0; i < items.size(); i += 16) order.push_back(items[i]);
  return order;
}

}  // namespace

// The cases show that the second argument is returned only when it is below the first. Any other
// pair, including an empty journal, gives 0. For example, (5, 4) gives 4, while (4096, 65535)
// falls back to 0.
TEST(JournalRing, OldestRecordIndex) {
  EXPECT_EQ(station::oldestRecordIndex(0, 0), 0u);  // empty
  EXPECT_EQ(station::oldestRecordIndex(0, 5), 0u);
  EXPECT_EQ(station::oldestRecordIndex(5, 0), 0u);
  EXPECT_EQ(station::oldestRecordIndex(5, 4), 4u);
  EXPECT_EQ(station::oldestRecordIndex(5, 5), 0u);  // names no record
  EXPECT_EQ(station::oldestRecordIndex(4096, 65535), 0u);
  EXPECT_EQ(station::oldestRecordIndex(70000, 65535), 65535u);
}

TEST(JournalRing, RotatesWholeRecords) {
  // Each call builds fresh records so cases cannot leak into each other. It also checks that
  // rotation never changes the buffer length.
  const auto rotated = [](std::size_t n, std::uint32_t vector) {
    std::vector<std::uint8_t> items = numberedRecords(n);
    station::rotateToOldestFirst(items, vector, 16);
    EXPECT_EQ(items.size(), n * 16);
    return recordOrder(items);
  };
  EXPECT_EQ(rotated(4, 0), std::vector<int>({0, 1, 2, 3}));
  // Vector 1 of 4 puts record 1 first, and record 0 wraps round to the end.
  EXPECT_EQ(rotated(4, 1), std::vector<int>({1, 2, 3, 0}));
  EXPECT_EQ(rotated(4, 3), std::vector<int>({3, 0, 1, 2}));
  // A vector equal to the record count, or far past it, leaves the order untouched, just as
  // oldestRecordIndex returns 0 for it.
  EXPECT_EQ(rotated(4, 4), std::vector<int>({0, 1, 2, 3}));
  EXPECT_EQ(rotated(4, 65535), std::vector<int>({0, 1, 2, 3}));
  EXPECT_EQ(rotated(1, 0), std::vector<int>({0}));
  // An empty buffer stays empty whatever the vector, so rotation must not index into it.
  EXPECT_EQ(rotated(0, 0), std::vector<int>());
  EXPECT_EQ(rotated(0, 3), std::vector<int>());
}

// Items 0..47 form three records. Vector 2 must bring items 32..47 to the front unchanged,
// followed by 0..31.
TEST(JournalRing, ItemsWithinARecordKeepTheirOrder) {
  std::vector<std::uint8_t> items(48);
  std::iota(items.begin(), items.end(), 0);
  station::rotateToOldestFirst(items, 2, 16);
  std::vector<std::uint8_t> expected(48);
  std::iota(expected.begin(), expected.begin() + 16, 32);
  std::iota(expected.begin() + 16, expected.end(), 0);
  EXPECT_EQ(items, expected);
}

// The decoders rotate the caller's buffer by the journal vector and show it in that order.
class DecoderRotation : public ::testing::TestWithParam<station::SystemType> {};

// Each Rotation pairs a vector with the record order expected for five records. Vectors 5, 0x8000
// and 65535 are all at or past the count, so they keep the stored order.
TEST_P(DecoderRotation, VectorsZeroLastCountAndLargest) {
  struct Rotation {
    std::uint16_t vector;
    std::vector<int> order;
  };
  for (const Rotation& r :
       {Rotation{0, {0, 1, 2, 3, 4}}, Rotation{4, {4, 0, 1, 2, 3}}, Rotation{2, {2, 3, 4, 0, 1}},
        Rotation{5, {0, 1, 2, 3, 4}}, Rotation{0x8000, {0, 1, 2, 3, 4}}, Rotation{65535, {0, 1, 2, 3, 4}}}) {
    SCOPED_TRACE(testing::Message() << "vector " << r.vector);
    // Record i: class 0x33 code 8, seconds i, so its time tells which record a row shows.
    std::vector<Record> records;
    // The seconds field is the record's own number, so the time column and item 10 of each record
    // both show which record landed where.
    for (std::uint8_t i = 0; i < 5; ++i) records.push_back(Record(0x33, 8).time(0x10, 0x20, i));
    std::vector<std::uint8_t> items = journalOf(records);
    // DecodeJournal rotates items in place, so the reading below inspects the buffer after
    // decoding, not a copy.
    const auto rows = station::DecodeJournal(GetParam(), items, fixtureTables(r.vector), stubTexts(), dotAndColon());

    std::vector<int> buffer;
    for (std::size_t i = 0; i < items.size(); i += 16) buffer.push_back(items[i + 10]);
    // The caller's buffer must end up in the same order as the rows, which is what lets other
    // views of the same buffer agree with the table.
    EXPECT_EQ(buffer, r.order);
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Row numbers always run 1..5 whatever the rotation. Only the times follow the rotated
      // order.
      EXPECT_EQ(rows[i][station::ColumnNumber], QStringLiteral("   %1").arg(i + 1));
      EXPECT_EQ(rows[i][station::ColumnTime], QStringLiteral("10:20:0%1").arg(r.order[i]));
    }
  }
}

// Even with vector 3, an empty journal yields no rows and is left empty.
TEST_P(DecoderRotation, EmptyJournalGivesNoRows) {
  std::vector<std::uint8_t> items;
  EXPECT_TRUE(station::DecodeJournal(GetParam(), items, fixtureTables(3), stubTexts(), dotAndColon()).empty());
  EXPECT_TRUE(items.empty());
}

// Two whole records plus 5 stray items give 32 + 5 = 37 items. Only the 2 whole records become
// rows.
TEST_P(DecoderRotation, ItemsPastTheLastWholeRecordAreNotDecoded) {
  std::vector<std::uint8_t> items = journalOf({Record(0x33, 8), Record(0x33, 8)});
  items.resize(items.size() + 5, 0x33);
  EXPECT_EQ(station::DecodeJournal(GetParam(), items, fixtureTables(), stubTexts(), dotAndColon()).size(), 2u);
}

// The same rotation rules are checked for all three system types.
INSTANTIATE_TEST_SUITE_P(AllDecoders, DecoderRotation,
                         ::testing::Values(station::SystemType::Q, station::SystemType::NX, station::SystemType::NXM),
                         testing_support::bySystemType);

// The grid starts with a title row and 8 rows of old text. WriteEventRows must keep row 0 and drop
// the stale rows. It must set exactly one row per decoded record below the titles, so 2 records
// give 3 rows and no records give 1.
TEST(WriteEventRows, SetsTheRowCountAndWritesEveryColumnBelowTheTitles) {
  platform::TextGrid grid(7, 9);
  grid.setRowTexts(0, {"   №", "   Дата", "  Время", "Событие", "Раздел", "Подробности", "Источник"});
  for (int r = 1; r < 9; ++r) grid.setRowTexts(r, QStringList(7, QStringLiteral("old")));
  std::vector<std::uint8_t> items = journalOf({Record(0x33, 8), Record(0xFF, 0)});
  const auto rows = station::DecodeJournalQ(items, fixtureTables(), stubTexts(), dotAndColon());
  station::WriteEventRows(grid, rows);
  EXPECT_EQ(grid.rows(), 3);
  EXPECT_EQ(grid.cell(3, 0), QStringLiteral("Событие"));
  EXPECT_EQ(grid.rowTexts(1), QStringList({"   1", "31.12.08", "23:59:07", "#263", "#264", "", ""}));
  // A record with class 0xFF and code 0 yields a row that is empty apart from its number.
  EXPECT_EQ(grid.rowTexts(2), QStringList({"   2", "", "", "", "", "", ""}));
  station::WriteEventRows(grid, {});
  EXPECT_EQ(grid.rows(), 1);
}
