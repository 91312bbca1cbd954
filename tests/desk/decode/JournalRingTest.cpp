/*
 * Tests the ring arithmetic behind the journal decoder. ringOrder lists stored indices from the
 * oldest record, and ringStart gives the first of them. leadingNotEarlierThanLast counts the rows
 * to move behind the last one, and EventStamp orders stamps. The rotation is taken modulo the
 * count, so 7 on five records acts as 2 and a full turn acts as none.
 */
#include <gtest/gtest.h>

#include "desk/decode/JournalRing.h"
#include "support/CaseNames.h"

namespace desk {
namespace {

struct RingCase {
  const char* name;
  std::size_t count;
  std::size_t rotation;
  std::size_t available;
  std::vector<std::size_t> order;
};

class RingOrderTest : public ::testing::TestWithParam<RingCase> {};

TEST_P(RingOrderTest, ReadsFromTheOldestRecord) {
  const RingCase& c = GetParam();
  EXPECT_EQ(ringOrder(c.count, c.rotation, c.available), c.order);
}

// Indices at or beyond available are dropped from the rotated order. With rotation 2 of five, 2 3
// 4 0 1 loses 3 and 4, leaving 2 0 1. With rotation 4, 4 0 1 2 3 leaves 0 1 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, RingOrderTest,
    ::testing::Values(RingCase{"Rotation2", 5, 2, 5, {2, 3, 4, 0, 1}},  // A..E with K = 2: C D E A B
                      RingCase{"Rotation7IsRotation2", 5, 7, 5, {2, 3, 4, 0, 1}},
                      RingCase{"FullTurn", 5, 5, 5, {0, 1, 2, 3, 4}}, RingCase{"NoRotation", 5, 0, 5, {0, 1, 2, 3, 4}},
                      RingCase{"EmptyRing", 0, 3, 0, {}}, RingCase{"OneRecord", 1, 9, 1, {0}},
                      // records 3 and 4 not received
                      RingCase{"PartlyReceived", 5, 2, 3, {2, 0, 1}},
                      RingCase{"PartlyReceivedStartMissing", 5, 4, 3, {0, 1, 2}},
                      RingCase{"NothingReceived", 5, 2, 0, {}}),
    testing_support::byName);

TEST(RingStartTest, IsZeroForAnEmptyRing) {
  // With no records the start is 0 whatever the rotation; otherwise it is rotation modulo count,
  // so 973 on 968 records gives 5.
  EXPECT_EQ(ringStart(0, 7), 0u);
  EXPECT_EQ(ringStart(968, 968 + 5), 5u);
}

struct MoveCase {
  const char* name;
  std::vector<unsigned> minutes;  // one stamp per row, differing only in minutes
  std::size_t moved;
};

class LeadingNotEarlierTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(LeadingNotEarlierTest, CountsTheRowsWrittenAfterTheWrap) {
  std::vector<EventStamp> stamps;
  // Each stamp is year 9, month 12, day 5, hour 10, the given minute and second 0.
  for (unsigned m : GetParam().minutes) stamps.push_back(EventStamp{9, 12, 5, 10, m, 0});
  EXPECT_EQ(leadingNotEarlierThanLast(stamps), GetParam().moved);
}

// Leading rows are counted while they are not earlier than the last, equal ones included, stopping
// at the first earlier row. The last row never counts, so {4,4,4} gives 2 and {3,3,1,3} gives 2.
INSTANTIATE_TEST_SUITE_P(Cases, LeadingNotEarlierTest,
                         ::testing::Values(MoveCase{"Empty", {}, 0}, MoveCase{"Single", {5}, 0},
                                           MoveCase{"InOrder", {1, 2, 3, 4}, 0},
                                           MoveCase{"TwoLater", {8, 9, 1, 2, 3}, 2},
                                           MoveCase{"EqualCountsAsNotEarlier", {3, 3, 1, 3}, 2},
                                           MoveCase{"LastIsOldest", {5, 6, 7, 1}, 3},
                                           MoveCase{"AllEqualMovesAtMostAllButOne", {4, 4, 4}, 2}),
                         testing_support::byName);

// Fields go year, month, day, hours, minutes, seconds, and each pair differs in a more significant
// field that outranks all later ones.
TEST(EventStampTest, ComparesYearBeforeMonthBeforeDay) {
  EXPECT_LT((EventStamp{8, 12, 31, 23, 59, 59}), (EventStamp{9, 1, 1, 0, 0, 0}));
  EXPECT_LT((EventStamp{9, 1, 31, 0, 0, 0}), (EventStamp{9, 2, 1, 0, 0, 0}));
  EXPECT_LT((EventStamp{9, 2, 1, 10, 0, 59}), (EventStamp{9, 2, 1, 10, 1, 0}));
}

}  // namespace
}  // namespace desk
