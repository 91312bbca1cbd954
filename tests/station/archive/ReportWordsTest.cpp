/*
 * Checks that the filter words shipped in BySort.lng find the rows that the decoders write with
 * each shipped message library. SetUp loads the language's message texts and its 30 filter words.
 * EveryFilterableEventIsFound then works through each system type in turn: it turns that type's
 * WordCase list into a journal, decodes it, stores the rows in the fixture database, and runs one
 * report per case. A case passes when its record's time text appears in the report grid.
 * EveryEntryAFilterReadsIsFilled checks which filter-word entries must be filled and which must
 * stay empty.
 */
#include <gtest/gtest.h>

#include "ArchiveTestSupport.h"
#include "platform/StringLibrary.h"
#include "station/archive/ReportQuery.h"
#include "station/decode/DecoderFixture.h"
#include "support/CaseNames.h"

// The shipped filter words against the texts the decoders write with the shipped message
// libraries: every filterable event, decoded in each language, is found by its filter.
using namespace station;
using decode_test::Record;

namespace {

// Russian words start at BySort entry 1 and English at 31, so each language owns a block of 30
// entries.
struct Language {
  const char* messages;
  int filterWordBase;
};

// One report query that must bring back one decoded record. box is the checked box name, rpu and
// rpd are the selected indices, and name is only filled for ByZone cases.
struct WordCase {
  SystemType type;
  ReportMode mode;
  const char* box;
  Record record;
  int rpu = 0;
  int rpd = 0;
  const char* name = "";
};

// Builds a BySystem case; rpu and rpd default to 0.
WordCase source(SystemType type, const char* box, Record record, int rpu = 0, int rpd = 0) {
  return {type, ReportMode::BySystem, box, record, rpu, rpd};
}
// Builds a ByEvent case, leaving rpu, rpd and name at their defaults.
WordCase event(SystemType type, const char* box, Record record) { return {type, ReportMode::ByEvent, box, record}; }

// The event cases whose records all three decoders write alike.
std::vector<WordCase> sharedEventCases(SystemType t) {
  return {
      event(t, "OnLine", Record(0x34, 2)),
      event(t, "OnLine", Record(0x34, 3)),
      event(t, "OnLine", Record(0x34, 86)),
      event(t, "OffLine", Record(0x14, 2)),
      event(t, "Alarm", Record(0x11, 48)),
      event(t, "Fire", Record(0x11, 16)),
      event(t, "DisrepairPower", Record(0x13, 1)),
      event(t, "Damage", Record(0x13, 0)),
      event(t, "Damage", Record(0x11, 55)),
      event(t, "RCBlock", Record(0x13, 68)),
      event(t, "NoConnect", Record(0x13, 67)),
      event(t, "NoConnect", Record(0x13, 83).subCode(3)),
      event(t, "NoConnect", Record(0x13, 83).subCode(5)),
      event(t, "NoConnect", Record(0x13, 83).subCode(7)),
      event(t, "NoConnect", Record(0x13, 83).subCode(0)),
      event(t, "RecoverPower", Record(0x33, 1)),
      event(t, "RecoverDamage", Record(0x33, 0)),
      event(t, "RecoverRC", Record(0x33, 68)),
      event(t, "RecoverConnect", Record(0x33, 67)),
      source(t, "Pult", Record(0x33, 8)),
      source(t, "unit734", Record(0x33, 17)),
  };
}

// Takes cases by value, so the caller's list stays unchanged and the returned copy carries the
// appended cases.
std::vector<WordCase> with(std::vector<WordCase> cases, const std::vector<WordCase>& more) {
  cases.insert(cases.end(), more.begin(), more.end());
  return cases;
}

// The cases of the Зорган-Q and Зорган-НХ-М windows (the device table of the decoder fixture:
// device 3 a receiver, device 5 a GSM unit; section 2 "раздел2").
std::vector<WordCase> qAndNxmCases(SystemType t) {
  // The ByZone case is written out in full because neither helper can set a name.
  return with(sharedEventCases(t), {
                                       source(t, "Rpu", Record(0x33, 67).device(3)),
                                       source(t, "Rpu", Record(0x33, 67).device(3), 3),
                                       source(t, "Rpd", Record(0x33, 128).source(5)),
                                       source(t, "Rpd", Record(0x33, 128).source(5), 0, 5),
                                       source(t, "Gsm", Record(0x33, 55).device(5)),
                                       {t, ReportMode::ByZone, "", Record(0x11, 48).section(2), 0, 0, "аздел2"},
                                       event(t, "DisrepairGeneral", Record(0x13, 128)),
                                       event(t, "RecoverDisrepair", Record(0x33, 128)),
                                       event(t, "Attention", Record(0x11, 24)),
                                   });
}

std::vector<WordCase> casesOf(SystemType type) {
  using enum SystemType;
  // All three system types return from the switch; the empty list after it is only reached for any
  // other enum value.
  switch (type) {
    case Q:
      return with(qAndNxmCases(Q), {
                                       source(Q, "Pult", Record(0x33, 0)),  // the console as the source
                                       event(Q, "MainPowerFaultChB", Record(0x13, 66)),
                                       event(Q, "MainPowerRestChB", Record(0x33, 66)),
                                       event(Q, "BackPowerFaultChB", Record(0x13, 56)),
                                       event(Q, "BackPowerRestChB", Record(0x33, 56)),
                                   });
    case NXM:
      return qAndNxmCases(NXM);
    case NX:
      // The Зорган-НХ decoder writes no GSM source; its areas are object numbers.
      return with(sharedEventCases(NX), {
                                            source(NX, "Rpu", Record(0x33, 55).device(3)),
                                            source(NX, "Rpu", Record(0x33, 55).device(3), 3),
                                            source(NX, "Rpd", Record(0x33, 129).source(5)),
                                            source(NX, "Rpd", Record(0x33, 129).source(5), 0, 5),
                                            {NX, ReportMode::ByZone, "", Record(0x33, 129).number(4), 0, 0, "4"},
                                            {NX, ReportMode::ByZone, "", Record(0x15, 112).number(7), 0, 0, "7"},
                                            event(NX, "NoConnect", Record(0x13, 83).subCode(9)),
                                            event(NX, "DisrepairGeneral", Record(0x13, 131)),
                                            event(NX, "RecoverDamage", Record(0x33, 131)),
                                            event(NX, "RecoverDisrepair", Record(0x33, 129)),
                                            event(NX, "TookByCode", Record(0x14, 6)),
                                            event(NX, "TurnOnServ", Record(0x35, 112)),
                                            event(NX, "TurnOffServ", Record(0x15, 112)),
                                        });
  }
  // An unlisted type yields no cases, so its loop in the test would decode and check nothing.
  return {};
}

// Packs 0 to 99 into two decimal nibbles, for example 37 becomes 3*16+7, which is 0x37.
std::uint8_t bcd(int value) { return static_cast<std::uint8_t>(value / 10 * 16 + value % 10); }

class FilterWordsAgreeWithDecoders : public ::testing::TestWithParam<Language>, protected archive_test::ArchiveFixture {
 protected:
  // A failed ASSERT here stops the test before its body runs, so no case is checked against
  // unloaded texts.
  void SetUp() override {
    const Language& language = GetParam();
    const auto messages = platform::StringLibrary::load(QStringLiteral(JOURNAL_BIN_DIR "/") + language.messages);
    const auto bySort = platform::StringLibrary::load(QStringLiteral(JOURNAL_BIN_DIR "/BySort.lng"));
    ASSERT_TRUE(messages.isLoaded());
    ASSERT_TRUE(bySort.isLoaded());
    // Message ids 1000 to 1999 fill texts[0] to texts[999].
    for (int i = 0; i < 1000; ++i) messages.lookup(1000 + i, 150, texts[static_cast<std::size_t>(i)]);
    // BySort entries filterWordBase to filterWordBase+29 fill words[0] to words[29].
    for (int i = 0; i < 30; ++i) bySort.lookup(language.filterWordBase + i, 100, words[static_cast<std::size_t>(i)]);
  }

  MessageTexts texts;
  FilterWords words;
};

TEST_P(FilterWordsAgreeWithDecoders, EveryFilterableEventIsFound) {
  // Each type replaces the current table, so reports only ever see that type's rows.
  for (const SystemType type : {SystemType::Q, SystemType::NX, SystemType::NXM}) {
    std::vector<WordCase> cases = casesOf(type);
    // Each record's time tells its row from the others.
    std::vector<Record> records;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      // Case i gets the time pair bcd(i/60), bcd(i%60); for i = 75 that is 0x01, 0x15. Times stay
      // distinct while there are fewer than 3600 cases.
      records.push_back(cases[i].record.time(0x10, bcd(static_cast<int>(i) / 60), bcd(static_cast<int>(i) % 60)));
    }
    std::vector<std::uint8_t> journal = decode_test::journalOf(records);
    const auto rows = DecodeJournal(type, journal, decode_test::fixtureTables(), texts, decode_test::dotAndColon());
    // Rows must match the records one for one, because stored[i] is read as the row of cases[i].
    ASSERT_EQ(rows.size(), cases.size());
    std::vector<EventFields> stored;
    // The first column of each decoded row is dropped, which makes stored[i].at(1) the time text
    // searched for below.
    for (const EventRow& row : rows) stored.push_back(QStringList(row.begin() + 1, row.end()));
    db.refillCurrentTable(stored);

    for (std::size_t i = 0; i < cases.size(); ++i) {
      const WordCase& c = cases[i];
      const QString time = stored[i].at(1);
      SCOPED_TRACE(testing::Message() << static_cast<int>(type) << " " << c.box << " " << time.toStdString() << ": "
                                      << stored[i].join(" | ").toStdString());
      ReportCriteria criteria;
      criteria.mode = c.mode;
      criteria.checkedBoxes = {QString::fromUtf8(c.box)};
      criteria.rpuIndex = c.rpu;
      criteria.rpdIndex = c.rpd;
      criteria.name = QString::fromUtf8(c.name);
      // RunReport fills this grid; the search skips row 0 and compares column 2 of every other row
      // with the case's time.
      platform::TextGrid grid(7, 2);
      ASSERT_EQ(RunReport(db, reportFilterTable(type), criteria, words, grid), ReportOutcome::Shown);
      bool found = false;
      // Other rows may also match the filter; only the presence of this case's own row is
      // required.
      for (int r = 1; r < grid.rows(); ++r) found = found || grid.cell(2, r) == time;
      EXPECT_TRUE(found);
    }
  }
}

TEST_P(FilterWordsAgreeWithDecoders, EveryEntryAFilterReadsIsFilled) {
  // Entries 0 to 28 must all be filled except 2, 4 and 18, which must be empty. No entry may carry
  // surrounding whitespace, and entry 29 must be empty.
  for (int entry = 0; entry <= 28; ++entry) {
    const bool unused = entry == 2 || entry == 4 || entry == 18;
    EXPECT_EQ(words[static_cast<std::size_t>(entry)].isEmpty(), unused) << entry;
    EXPECT_EQ(words[static_cast<std::size_t>(entry)].trimmed(), words[static_cast<std::size_t>(entry)]) << entry;
  }
  EXPECT_TRUE(words[29].isEmpty());
}

// Each instantiation is named after its message library file.
INSTANTIATE_TEST_SUITE_P(ShippedLibraries, FilterWordsAgreeWithDecoders,
                         ::testing::Values(Language{"rusmess.lng", 1}, Language{"engmess.lng", 31}),
                         [](const auto& info) { return testing_support::identifier(info.param.messages); });

}  // namespace
