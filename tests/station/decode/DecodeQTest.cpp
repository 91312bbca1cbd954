/*
 * Tests the Q decoder against the shared listed cases and against its own rules: unlisted codes,
 * unknown classes, the two-step source of section events, user key texts, the partial-arming
 * detail and unregistered devices. The later tests use QWindowSteps to check three things. The
 * trace line comes first, followed by one pending-message call per record. A pending-message
 * callback that empties the caller's buffer and tables does not change the rows. Finally,
 * DecodeJournal picks the decoder by system type.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "DecoderFixture.h"

using namespace decode_test;

namespace {

std::vector<station::EventRow> decodeQ(std::vector<std::uint8_t>& items) {
  return station::DecodeJournalQ(items, fixtureTables(), stubTexts(), dotAndColon());
}

}  // namespace

TEST(DecodeJournalQ, EveryListedCase) { expectCases(qListedCases(), decodeQ); }

// Known classes with codes they do not list still fill the number, date and time columns.
TEST(DecodeJournalQ, CodesNotListedGiveNumberDateAndTimeOnly) {
  expectNotListed({{0x33, 3}, {0x33, 80}, {0x31, 66}, {0x13, 8}, {0x11, 0}, {0x14, 6}, {0x34, 0}}, decodeQ);
}

TEST(DecodeJournalQ, UnknownClassWritesOnlyTheNumber) {
  // Unknown classes, unlike unlisted codes, leave the date and time empty too.
  expectNumberOnly({{0xFF, 0}, {0x00, 2}, {0x15, 112}, {0x35, 112}, {0x12, 0}}, decodeQ);
}

TEST(DecodeJournalQ, SectionEventSourceTakesTwoStepsOnKeyAndSourceBytes) {
  // Class 0x11 codes 16, 24, 48 and 84 all follow the same source rule.
  for (const std::uint8_t code : {16, 24, 48, 84}) expectTwoStepSource(0x11, code, decodeQ);
}

TEST(DecodeJournalQ, UserEventsShowTheUserAndTheKeyText) {
  for (const std::uint8_t recordClass : {0x14, 0x34}) {
    struct Key {
      std::uint8_t key;
      const char* source;
    };
    // The key byte picks the source text: 0x25 expects TM#5, 0x1F PN#15, 0x30 BR#0, and 0x05 and
    // 0x45 nothing; in every case the detail names device 12.
    for (const Key& k : {Key{0x25, "TM#5"}, Key{0x1F, "PN#15"}, Key{0x30, "BR#0"}, Key{0x45, ""}, Key{0x05, ""}}) {
      std::vector<std::uint8_t> items = journalOf({Record(recordClass, 2).device(12).key(k.key)});
      const auto row = decodeQ(items).at(0);
      EXPECT_EQ(row[station::ColumnDetail], QStringLiteral("пользователем 12"));
      EXPECT_EQ(row[station::ColumnSource], QString::fromUtf8(k.source)) << "key 0x" << std::hex << int{k.key};
    }
  }
}

TEST(DecodeJournalQ, PartialArmingDetailFormatsTheDeviceByte) {
  std::vector<std::uint8_t> items = journalOf({Record(0x34, 86).device(9)});
  // The #292 format's placeholder takes the device byte, 9.
  EXPECT_EQ(decodeQ(items).at(0)[station::ColumnDetail], QStringLiteral("#292 9"));
}

TEST(DecodeJournalQ, UnregisteredDeviceLeavesOnlyTheSourceEmpty) {
  // Device 4 is not registered and device 9 lies past the read length; both rows are expected to
  // be the same apart from the row number, with the source empty.
  std::vector<std::uint8_t> items = journalOf({Record(0x33, 55).device(4), Record(0x33, 55).device(9)});
  const auto rows = decodeQ(items);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i], rowOf(i, "31.12.08", "23:59:07", "#265", "#266", "#267", ""));
  }
}

TEST(DecodeJournalQ, TraceLineComesOnceBeforeAnyRecordEvenForAnEmptyJournal) {
  // An empty journal still gets the trace line with vector 40000; three records get one pending
  // call each, after the trace line.
  for (const std::size_t records : {std::size_t{0}, std::size_t{3}}) {
    QStringList events;
    station::QWindowSteps steps;
    steps.traceLine = [&events](const QString& line) { events << line; };
    steps.runPendingMessages = [&events] { events << QStringLiteral("pending"); };
    std::vector<std::uint8_t> items = journalOf(std::vector<Record>(records, Record(0x33, 8)));
    const auto rows = station::DecodeJournalQ(items, fixtureTables(40000), stubTexts(), dotAndColon(), steps);
    EXPECT_EQ(rows.size(), records);
    QStringList expected{QStringLiteral("Journal Vector is - 40000")};
    for (std::size_t i = 0; i < records; ++i) expected << QStringLiteral("pending");
    EXPECT_EQ(events, expected);
  }
}

TEST(DecodeJournalQ, PendingMessagesThatChangeTheBufferAndTablesDoNotReachTheDecoding) {
  auto tables = fixtureTables(1);
  std::vector<std::uint8_t> items = journalOf({Record(0x33, 56), Record(0x33, 55), Record(0x33, 0)});
  station::QWindowSteps steps;
  // The callback empties the very buffer and tables the decoder was handed; rows 0 to 2 must still
  // show device 3's source, the 0x33 event text and section 2's name.
  steps.runPendingMessages = [&] {
    items.clear();
    items.shrink_to_fit();
    tables.clear();
  };
  const auto rows = station::DecodeJournalQ(items, tables, stubTexts(), dotAndColon(), steps);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][station::ColumnSource], QStringLiteral("РПУ #3"));
  EXPECT_EQ(rows[1][station::ColumnEvent], QStringLiteral("#265"));
  EXPECT_EQ(rows[2][station::ColumnArea], QStringLiteral("раздел2"));
}

TEST(DecodeJournal, DispatchesBySystemType) {
  const auto decodeAs = [](station::SystemType type) {
    // The same three records go through each decoder: class 0x15 is known only to NX, class 0x11
    // code 84 differs between Q and NXM, and class 0x33 code 56 is not listed by NXM.
    std::vector<std::uint8_t> items = journalOf({Record(0x15, 112).number(5), Record(0x11, 84), Record(0x33, 56)});
    return station::DecodeJournal(type, items, fixtureTables(), stubTexts(), dotAndColon());
  };
  const auto q = decodeAs(station::SystemType::Q);
  const auto nx = decodeAs(station::SystemType::NX);
  const auto nxm = decodeAs(station::SystemType::NXM);
  EXPECT_EQ(q[0][station::ColumnEvent], QString());
  EXPECT_EQ(nx[0][station::ColumnEvent], QStringLiteral("#287 5"));
  EXPECT_EQ(q[1][station::ColumnEvent], QStringLiteral("Нарушение"));
  EXPECT_EQ(nxm[1][station::ColumnEvent], QStringLiteral("#289"));
  EXPECT_EQ(q[2][station::ColumnEvent], QStringLiteral("#265"));
  EXPECT_EQ(nxm[2][station::ColumnEvent], QString());
}
