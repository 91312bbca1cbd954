/*
 * Checks the behaviour the three decoders share, each run through DecodeJournal. The tests cover
 * the date and time separators and the trace and pending-message steps, which only Q calls. They
 * also cover which cells stay empty with no language active, while fixed, section, device and
 * number texts still show.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "DecoderFixture.h"
#include "support/SystemTypeNames.h"

using namespace decode_test;

namespace {

// What every decoder's frame does alike, whichever table it runs.
class DecoderFrame : public ::testing::TestWithParam<station::SystemType> {};

}  // namespace

TEST_P(DecoderFrame, DateAndTimeTakeTheSeparatorsGiven) {
  // Year 123 is plain and printed as is, while day and month are BCD, giving "05/01/123"; the 0xFF
  // record shows only its number.
  std::vector<std::uint8_t> items =
      journalOf({Record(0x33, 8).date(123, 0x01, 0x05).time(0x07, 0x05, 0x01), Record(0xFF, 8)});
  const station::DateTimeSeparators separators{QStringLiteral("/"), QStringLiteral("-")};
  const auto rows = station::DecodeJournal(GetParam(), items, fixtureTables(), stubTexts(), separators);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], rowOf(0, "05/01/123", "07-05-01", "#263", "#264", "", ""));
  EXPECT_EQ(rows[1], rowOf(1, "", "", "", "", "", ""));
}

TEST_P(DecoderFrame, OnlyTheQDecoderTracesAndLetsPendingMessagesRun) {
  QStringList events;
  station::QWindowSteps steps;
  steps.traceLine = [&events](const QString& line) { events << line; };
  steps.runPendingMessages = [&events] { events << QStringLiteral("pending"); };
  std::vector<std::uint8_t> items = journalOf({Record(0x33, 8), Record(0x13, 0)});
  station::DecodeJournal(GetParam(), items, fixtureTables(1), stubTexts(), dotAndColon(), steps);
  // Only Q reports vector 1 and then makes one pending call per record; NX and NXM call neither
  // step.
  const QStringList expected =
      GetParam() == station::SystemType::Q ? QStringList{"Journal Vector is - 1", "pending", "pending"} : QStringList{};
  EXPECT_EQ(events, expected);
}

// Instantiated once per decoder, with test names from testing_support::bySystemType.
INSTANTIATE_TEST_SUITE_P(AllDecoders, DecoderFrame,
                         ::testing::Values(station::SystemType::Q, station::SystemType::NX, station::SystemType::NXM),
                         testing_support::bySystemType);

// With no language active every message entry is empty: the cells that name an entry or a
// format stay empty, while fixed texts, section names, device texts and numbers still show.
TEST(DecoderFrameWithoutLanguage, EntriesAndFormatsGiveEmptyCells) {
  struct Case {
    station::SystemType type;
    Record record;
    const char* event;
    const char* area;
    const char* detail;
    const char* source;
  };
  // For example, Q class 0x33 code 56 keeps the fixed "Резервного ИП" and source 5, and NX class
  // 0x13 with key 0x05 shows 5 in the detail and 13 in the source.
  const Case cases[] = {
      {station::SystemType::Q, Record(0x33, 56), "", "раздел2", "Резервного ИП", "5"},
      {station::SystemType::Q, Record(0x33, 55), "", "", "", "РПУ #3"},
      {station::SystemType::Q, Record(0x13, 112).key(9), "", "", "", ""},
      {station::SystemType::Q, Record(0x14, 2).key(0x25), "", "раздел2", "пользователем 3", "TM#5"},
      {station::SystemType::Q, Record(0x34, 86), "", "раздел2", "", ""},
      {station::SystemType::NX, Record(0x15, 112).number(5), "", "", "", ""},
      {station::SystemType::NX, Record(0x13, 112).key(0x05), "", "", "5", "13"},
      {station::SystemType::NX, Record(0x14, 6).key(0x23).number(9), "", "", "", "10"},
      {station::SystemType::NXM, Record(0x14, 2).key(0x20), "", "раздел2", "", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> items = journalOf({c.record});
    const auto rows = station::DecodeJournal(c.type, items, fixtureTables(), station::MessageTexts{}, dotAndColon());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], rowOf(0, "31.12.08", "23:59:07", c.event, c.area, c.detail, c.source))
        << "type " << static_cast<int>(c.type) << " class 0x" << std::hex << int{c.record.bytes()[1]} << std::dec
        << " code " << int{c.record.bytes()[0]};
  }
}
