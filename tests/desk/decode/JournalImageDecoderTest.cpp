/*
 * Checks DecodeJournalImage with images built by JournalImageBuilder, from single records up to
 * whole journals. Parameterized cases fix the four text columns of one record and the date and
 * time texts. Table tests compare EventTextTable and LookupRoomName entry by entry. The
 * DecodeJournalImage tests cover an empty journal, rotation, moving rows written after a wrap, the
 * stops of the date and text passes on a zero date or an unknown code, partly received images and
 * a count larger than the image.
 */
#include <gtest/gtest.h>

#include "JournalImageBuilder.h"
#include "desk/decode/EventTables.h"
#include "support/CaseNames.h"

namespace desk {
namespace {

using testing::JournalImageBuilder;
using testing::RecordFields;

// One record decoded alone: columns 3 to 6.
struct TextCase {
  const char* name;
  RecordFields fields;
  QString event, area, detail, source;
};

class EventTextRulesTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(EventTextRulesTest, WritesTheFourTexts) {
  const TextCase& c = GetParam();
  JournalImageBuilder image;
  // Section 3 is named by room 27 (кухня) and section 5 by room 56 (этаж 3), the last entry of the
  // room table. Section 6 gets 57, one past the end, so it stays unnamed. The area is 'раздел №',
  // the section, a blank and the bracketed name, so an unnamed section ends in a blank.
  image.header(1, 0).room(3, 27).room(5, 56).room(6, 57).record(0, c.fields);
  const DecodedJournal journal = image.decode();
  ASSERT_FALSE(journal.nonStandard);
  ASSERT_EQ(journal.rows.size(), 1u);
  const EventRow& row = journal.rows[0];
  EXPECT_EQ(row.event, c.event);
  EXPECT_EQ(row.area, c.area);
  EXPECT_EQ(row.detail, c.detail);
  EXPECT_EQ(row.source, c.source);
}

// Only code, number, section and bank vary; the date and time keep the builder's defaults.
RecordFields rec(std::uint8_t code, std::uint8_t number, std::uint8_t section, std::uint8_t bank) {
  RecordFields f;
  f.code = code;
  f.number = number;
  f.section = section;
  f.bank = bank;
  return f;
}

// Texts ending in '№' get a number. The detail gets the record number ('по коду №7',
// 'Неисправность №3'). A transmitter source gets 100 for bank 2, number 5 and 191 for bank 3,
// number 48, both equal to bank × 48 + number − 1; bank 4 shows 4, and number 0 gives no source. A
// receiver source gets bank + 1, so bank 0 gives 1, and bank 7 leaves it bare. System codes show
// 'системы' whatever the section. A source of one blank comes out empty, while a detail of one
// blank stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventTextRulesTest,
    ::testing::Values(
        TextCase{"PowerOnHasNoSource", rec(0, 9, 3, 1), "Включение питания:", "пульт", " ", ""},
        TextCase{"ArmedByCodeWithRoom", rec(1, 7, 3, 0), "Взят", "раздел №3 (кухня)", "по коду №7", ""},
        TextCase{"ArmedByKeyLastRoom", rec(4, 12, 5, 0), "Взят", "раздел №5 (этаж 3)", "по ключу ТМ №12", ""},
        TextCase{"SectionWithoutNameEndsInBlank", rec(6, 2, 2, 0), "Взят автоматически", "раздел №2 ", "Автовзятие",
                 ""},
        TextCase{"RoomIndexOutsideTable", rec(3, 1, 6, 0), "Снят", "раздел №6 ", "по коду №1", ""},
        TextCase{"SectionOutsideSixteen", rec(3, 1, 17, 0), "Снят", "раздел №17 ", "по коду №1", ""},
        TextCase{"TransmitterInBankTwo", rec(16, 5, 1, 2), "Тревога", "раздел №1 ", "Тревога:", "РПД №100"},
        TextCase{"TransmitterBankOutOfRange", rec(16, 5, 1, 4), "Тревога", "раздел №1 ", "Тревога:", "РПД №4"},
        TextCase{"TransmitterZeroHasNoSource", rec(7, 0, 1, 1), "Неисправность", "раздел №1 ",
                 "Неисправность питания:", ""},
        TextCase{"FireLastTransmitter", rec(19, 48, 1, 3), "Пожар", "раздел №1 ", "Пожар:", "РПД №191"},
        TextCase{"ReceiverOne", rec(39, 0, 0, 0), "Тревога", "системы", "Вскрытие", "РПУ №1"},
        TextCase{"ReceiverOutOfRange", rec(39, 0, 0, 7), "Тревога", "системы", "Вскрытие", "РПУ №"},
        TextCase{"LastCode", rec(41, 0, 0, 3), "Тревога", "системы", "Нет связи:", "РПУ №4"},
        TextCase{"RadioBlockingEventEndsInBlank", rec(24, 0, 0, 1), "Неисправность ", "системы",
                 "Блокировка радиоканала:", "РПУ №2"},
        TextCase{"GsmFaultNumber", rec(26, 3, 0, 9), "Неисправность", "системы", "Неисправность №3", "GSM"},
        TextCase{"PanelSourceAlone", rec(21, 4, 2, 2), "Неисправность", "системы", "Вскрытие:", "пульт"},
        TextCase{"GsmRecovery", rec(37, 4, 2, 2), "Восстановление", "системы", "Восстановление неиспр.:", "GSM"}),
    testing_support::byName);

// Day, month, hours, minutes and seconds are BCD bytes written as their two digits (0x23 gives
// 23). The year is a plain number padded to two digits (9 gives 09) and shown whole from 100 up.
struct StampCase {
  const char* name;
  std::uint8_t day, month, year, hours, minutes, seconds;
  QString date, time;
};

class DateTimeTextTest : public ::testing::TestWithParam<StampCase> {};

TEST_P(DateTimeTextTest, WritesTwoDigitParts) {
  const StampCase& c = GetParam();
  RecordFields f;
  f.day = c.day;
  f.month = c.month;
  f.year = c.year;
  f.hours = c.hours;
  f.minutes = c.minutes;
  f.seconds = c.seconds;
  // No rooms are set and the code stays at its default of 1; only the date and time columns are
  // checked.
  const DecodedJournal journal = JournalImageBuilder().header(1, 0).record(0, f).decode();
  ASSERT_EQ(journal.rows.size(), 1u);
  EXPECT_EQ(journal.rows[0].date, c.date);
  EXPECT_EQ(journal.rows[0].time, c.time);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DateTimeTextTest,
    ::testing::Values(StampCase{"Evening", 0x05, 0x12, 9, 0x23, 0x05, 0x00, "05.12.09", "23:05:00"},
                      StampCase{"Midnight", 0x31, 0x01, 10, 0x00, 0x59, 0x09, "31.01.10", "00:59:09"},
                      StampCase{"ZeroDayAndMonth", 0x00, 0x00, 1, 0x10, 0x10, 0x10, "00.00.01", "10:10:10"},
                      // a year byte of 100 or more is shown whole
                      StampCase{"YearAbove99", 0x01, 0x02, 105, 0x01, 0x02, 0x03, "01.02.105", "01:02:03"}),
    testing_support::byName);

// Every text as the panel's journal shows it, blanks included: the filters compare whole texts.
TEST(EventTablesTest, HoldTheirRowsExactly) {
  // Trailing blanks count: codes 24 and 27 to 29 read 'Неисправность ' with a blank, code 2 reads
  // 'Взят #', and blank sources are a single blank.
  const std::array<std::array<QStringView, 4>, kEventCodeCount> expected{{
      {{u"Включение питания:", u"пульт", u" ", u" "}},
      {{u"Взят", u"раздел №", u"по коду №", u" "}},
      {{u"Взят #", u"раздел №", u"по коду №", u" "}},
      {{u"Снят", u"раздел №", u"по коду №", u" "}},
      {{u"Взят", u"раздел №", u"по ключу ТМ №", u" "}},
      {{u"Снят", u"раздел №", u"по ключу ТМ №", u" "}},
      {{u"Взят автоматически", u"раздел №", u"Автовзятие", u" "}},
      {{u"Неисправность", u"раздел №", u"Неисправность питания:", u"РПД №"}},
      {{u"Неисправность", u"раздел №", u"Вскрытие:", u"РПД №"}},
      {{u"Неисправность", u"раздел №", u"Нет связи:", u"РПД №"}},
      {{u"Неисправность", u"раздел №", u"Неисправность общая:", u"РПД №"}},
      {{u"Восстановление", u"раздел №", u"Восстановление питания:", u"РПД №"}},
      {{u"Восстановление", u"раздел №", u"Восстановление вскрытия:", u"РПД №"}},
      {{u"Восстановление", u"раздел №", u"Восстановление связи:", u"РПД №"}},
      {{u"Восстановление", u"раздел №", u"Восстановление неисправности:", u"РПД №"}},
      {{u"Внимание", u"раздел №", u"Внимание:", u"РПД №"}},
      {{u"Тревога", u"раздел №", u"Тревога:", u"РПД №"}},
      {{u"Тревога", u"раздел №", u"Вскрытие:", u"РПД №"}},
      {{u"Тревога", u"раздел №", u"Нет связи:", u"РПД №"}},
      {{u"Пожар", u"раздел №", u"Пожар:", u"РПД №"}},
      {{u"Неисправность", u"системы", u"Неисправность питания:", u"пульт"}},
      {{u"Неисправность", u"системы", u"Вскрытие:", u"пульт"}},
      {{u"Неисправность", u"системы", u"Неисправность питания:", u"РПУ №"}},
      {{u"Неисправность", u"системы", u"Вскрытие:", u"РПУ №"}},
      {{u"Неисправность ", u"системы", u"Блокировка радиоканала:", u"РПУ №"}},
      {{u"Неисправность", u"системы", u"Нет связи:", u"GSM"}},
      {{u"Неисправность", u"системы", u"Неисправность №", u"GSM"}},
      {{u"Неисправность ", u"системы", u"Нет SIM карты:", u"GSM"}},
      {{u"Неисправность ", u"системы", u"Нет PIN кода:", u"GSM"}},
      {{u"Неисправность ", u"системы", u"Нет сети:", u"GSM"}},
      {{u"Восстановление", u"системы", u"Восстановление питания:", u"пульт"}},
      {{u"Восстановление", u"системы", u"Восстановление вскрытия:", u"пульт"}},
      {{u"Восстановление", u"системы", u"Восстановление питания:", u"РПУ №"}},
      {{u"Восстановление", u"системы", u"Восстановление вскрытия:", u"РПУ №"}},
      {{u"Восстановление", u"системы", u"Восстановление радиоканала:", u"РПУ №"}},
      {{u"Восстановление", u"системы", u"Восстановление связи:", u"РПУ №"}},
      {{u"Восстановление", u"системы", u"Восстановление связи:", u"GSM"}},
      {{u"Восстановление", u"системы", u"Восстановление неиспр.:", u"GSM"}},
      {{u"Тревога", u"системы", u"Вскрытие", u"пульт"}},
      {{u"Тревога", u"системы", u"Вскрытие", u"РПУ №"}},
      {{u"Тревога", u"системы", u"Блокировка радиоканала", u"РПУ №"}},
      {{u"Тревога", u"системы", u"Нет связи:", u"РПУ №"}},
  }};
  // Streaming the code into each failure names the row that differs.
  for (int code = 0; code < kEventCodeCount; ++code) {
    const EventTexts& row = EventTextTable[static_cast<std::size_t>(code)];
    const auto& want = expected[static_cast<std::size_t>(code)];
    EXPECT_EQ(row.event, want[0]) << code;
    EXPECT_EQ(row.area, want[1]) << code;
    EXPECT_EQ(row.detail, want[2]) << code;
    EXPECT_EQ(row.source, want[3]) << code;
  }
}

TEST(LookupRoomNameTest, NamesEveryIndexOfTheTable) {
  // Room index i names entry i − 1 of this list, so valid indices run from 1 to kRoomNameCount and
  // 0 means no room.
  const std::array<QStringView, kRoomNameCount> names{
      u"авар.сигн-я", u"балкон",    u"бойлерная",   u"ванная",     u"ворота",      u"вход.дверь",  u"дверь гаража",
      u"гараж",       u"гостинная", u"детская",     u"зал",        u"зап.выход",   u"каб.бухг-ра", u"каб.дир-ра",
      u"кабинет",     u"кладовка",  u"комната 1",   u"комната 2",  u"комната 3",   u"комната 4",   u"комната 5",
      u"комната 6",   u"комната 7", u"комната 8",   u"комната 9",  u"коридор",     u"кухня",       u"лестница",
      u"мансарда",    u"объем",     u"объем 1",     u"объем 2",    u"объем 3",     u"охр.сигн-я",  u"периметр 1",
      u"периметр 2",  u"периметр",  u"подвал",      u"пож.сигн-я", u"пост охраны", u"приемная",    u"прихожая",
      u"санузел",     u"сауна",     u"серверная",   u"склад",      u"склад 1",     u"склад 2",     u"спальня",
      u"столовая",    u"техн.этаж", u"трев.сигн-я", u"туалет",     u"этаж 1",      u"этаж 2",      u"этаж 3"};
  std::array<std::uint8_t, kSectionCount> rooms{};
  for (int index = 1; index <= kRoomNameCount; ++index) {
    // rooms[7] belongs to section 8: LookupRoomName takes a one-based section and returns the name
    // in brackets.
    rooms[7] = static_cast<std::uint8_t>(index);
    EXPECT_EQ(LookupRoomName(8, rooms), u'(' + names[static_cast<std::size_t>(index - 1)].toString() + u')') << index;
  }
}

TEST(LookupRoomNameTest, GivesNoNameOutsideTheTables) {
  std::array<std::uint8_t, kSectionCount> rooms{};
  // Indices 1 and 56 are the two ends of the table. Section 2 holds 57, one past the end, and
  // section 3 keeps 0. Sections 0 and 17 lie outside the array. These last four cases give an
  // empty string.
  rooms[0] = 1;
  rooms[15] = 56;
  rooms[1] = 57;
  EXPECT_EQ(LookupRoomName(1, rooms), "(авар.сигн-я)");
  EXPECT_EQ(LookupRoomName(16, rooms), "(этаж 3)");
  EXPECT_EQ(LookupRoomName(2, rooms), "");
  EXPECT_EQ(LookupRoomName(3, rooms), "");
  EXPECT_EQ(LookupRoomName(0, rooms), "");
  EXPECT_EQ(LookupRoomName(17, rooms), "");
}

// Collects one column of the decoded rows in row order through a pointer to an EventRow member, so
// a whole column is compared at once.
QStringList column(const DecodedJournal& journal, QString EventRow::*member) {
  QStringList out;
  for (const EventRow& row : journal.rows) out.append(row.*member);
  return out;
}

// Day and minutes are BCD like the panel's, so at(0x10, 3) is 12:03:00 on 10.01.09 with detail 'по
// коду №3'.
RecordFields at(std::uint8_t day, std::uint8_t minutes, std::uint8_t code = 1) {
  RecordFields f;
  f.day = day;
  f.minutes = minutes;
  f.code = code;
  f.number = minutes;  // tells the rows apart in the detail column
  return f;
}

// A count of 0 gives no rows even though record 0 holds data, and the journal still counts as
// standard.
TEST(DecodeJournalImageTest, EmptyJournalLeavesTheGridAlone) {
  const DecodedJournal journal = JournalImageBuilder().header(0, 3).record(0, at(1, 1)).decode();
  EXPECT_EQ(journal.eventCount, 0);
  EXPECT_TRUE(journal.rows.empty());
  EXPECT_FALSE(journal.nonStandard);
}

TEST(DecodeJournalImageTest, RotatesByTheCountAndNumbersFromOne) {
  // Records A..E, written in the ring so that the panel's rotation 2 brings C to the top.
  JournalImageBuilder image;
  image.header(5, 2);
  // Records 0 and 1 are dated the 20th and records 2 to 4 the 10th. The rotated order 2, 3, 4, 0,
  // 1 is therefore already in time order, and the reordering pass moves nothing.
  for (std::uint8_t r = 0; r < 5; ++r) image.record(r, at(static_cast<std::uint8_t>(r < 2 ? 0x20 : 0x10), r));
  const DecodedJournal journal = image.decode();
  EXPECT_EQ(column(journal, &EventRow::detail),
            QStringList({"по коду №2", "по коду №3", "по коду №4", "по коду №0", "по коду №1"}));
  // Numbers are given after rotation, counted from 1 in the final row order.
  EXPECT_EQ(column(journal, &EventRow::number), QStringList({" 1", " 2", " 3", " 4", " 5"}));
}

TEST(DecodeJournalImageTest, RotationCountIsReadHighByteFirst) {
  // The panel's clock was set back once, between the third and the fourth event: the reordering
  // by time stamps cannot bring a wrongly rotated journal back, so only the rotation decides.
  JournalImageBuilder image;
  // The stored times are 12:11, 12:10, 12:12, 12:13. Read high byte first, rotation 1 gives 12:10,
  // 12:12, 12:13, 12:11, and since 12:10 is earlier than the last row nothing moves. Read low byte
  // first it would be 256, a multiple of four, leaving the stored order.
  image.header(4, 1)
      .record(0, at(0x01, 0x11))
      .record(1, at(0x01, 0x10))
      .record(2, at(0x01, 0x12))
      .record(3, at(0x01, 0x13));
  const DecodedJournal journal = image.decode();
  EXPECT_EQ(column(journal, &EventRow::time), QStringList({"12:10:00", "12:12:00", "12:13:00", "12:11:00"}));
  EXPECT_EQ(column(journal, &EventRow::number), QStringList({" 1", " 2", " 3", " 4"}));
}

TEST(DecodeJournalImageTest, RowsWrittenAfterTheWrapGoBehindTheLast) {
  // After the rotation the first two rows are later than the last one, the third earlier.
  JournalImageBuilder image;
  // Rotation 0 keeps the stored days 9, 9, 5, 6, 7. The last row is the 7th, and the two leading
  // rows dated the 9th are not earlier, so both move behind it, giving 3, 4, 5, 1, 2.
  image.header(5, 0)
      .record(0, at(0x09, 1))
      .record(1, at(0x09, 2))
      .record(2, at(0x05, 3))
      .record(3, at(0x06, 4))
      .record(4, at(0x07, 5));
  const DecodedJournal journal = image.decode();
  EXPECT_EQ(column(journal, &EventRow::detail),
            QStringList({"по коду №3", "по коду №4", "по коду №5", "по коду №1", "по коду №2"}));
  EXPECT_EQ(journal.rows.back().number, " 5");
}

TEST(DecodeJournalImageTest, ZeroDateStopsInTheDatePass) {
  JournalImageBuilder image;
  RecordFields zero = at(0x00, 3);
  zero.month = 0;
  zero.year = 0;
  // Rotation 1 is not applied: rows stay in stored order. The date pass writes records 0 and 1,
  // writes the zero date of record 2 as 00.00.00 and stops, so record 3 gets no date.
  image.header(4, 1).record(0, at(0x01, 1)).record(1, at(0x02, 2)).record(2, zero).record(3, at(0x04, 4));
  const DecodedJournal journal = image.decode();
  EXPECT_TRUE(journal.nonStandard);
  ASSERT_EQ(journal.rows.size(), 4u);
  EXPECT_EQ(column(journal, &EventRow::date), QStringList({"01.01.09", "02.01.09", "00.00.00", ""}));
  // No row gets a time once the date pass has stopped, and the numbers are padded to four
  // characters in this non-standard journal.
  EXPECT_EQ(column(journal, &EventRow::time), QStringList({"", "", "", ""}));
  EXPECT_EQ(column(journal, &EventRow::number), QStringList({"   1", "   2", "   3", "   4"}));
}

TEST(DecodeJournalImageTest, UnknownCodeStopsInTheTextPassWithoutReordering) {
  JournalImageBuilder image;
  // Code 42 is outside the table, so the text pass stops at record 1. That row and record 2 get no
  // texts, although 41 is a valid code. Dates and times are still filled, and the rows stay in
  // stored order despite rotation 1.
  image.header(3, 1).record(0, at(0x01, 1)).record(1, at(0x02, 2, 42)).record(2, at(0x03, 3, 41));
  const DecodedJournal journal = image.decode();
  EXPECT_TRUE(journal.nonStandard);
  EXPECT_EQ(column(journal, &EventRow::date), QStringList({"01.01.09", "02.01.09", "03.01.09"}));
  EXPECT_EQ(column(journal, &EventRow::time), QStringList({"12:01:00", "12:02:00", "12:03:00"}));
  EXPECT_EQ(column(journal, &EventRow::event), QStringList({"Взят", "", ""}));
  EXPECT_EQ(journal.rows[0].number, "   1");
}

TEST(DecodeJournalImageTest, PartialImageShowsOnlyTheRecordsReceived) {
  JournalImageBuilder image;
  image.header(20, 0);
  // Day r + 1 gives increasing stamps, so the received rows keep stored order and the last one is
  // record 7.
  for (std::uint8_t r = 0; r < 20; ++r) image.record(r, at(static_cast<std::uint8_t>(r + 1), r));
  // Five blocks of 128 bytes: the header and the first eight records.
  const DecodedJournal journal = image.decode(5 * 128);
  // A short image is not non-standard, and eventCount keeps the header's 20 although only 8 rows
  // come back.
  EXPECT_FALSE(journal.nonStandard);
  EXPECT_EQ(journal.eventCount, 20);
  ASSERT_EQ(journal.rows.size(), 8u);
  EXPECT_EQ(journal.rows.back().detail, "по коду №7");
}

TEST(DecodeJournalImageTest, HeaderAloneShowsNothing) {
  JournalImageBuilder image;
  image.header(20, 0).record(0, at(1, 1));
  // 512 bytes hold no whole record, and 3 bytes do not even hold the count and rotation; both give
  // no rows.
  EXPECT_TRUE(image.decode(4 * 128).rows.empty());
  EXPECT_TRUE(image.decode(3).rows.empty());
}

TEST(DecodeJournalImageTest, CountBeyondTheImageReadsOnlyItsRecords) {
  JournalImageBuilder image;
  image.header(0xFFFF, 0);
  // Every slot of the ring is filled. The count 0xFFFF is capped at kEventRecordCapacity rows, and
  // the last row number shows that capacity is 968.
  for (std::size_t r = 0; r < kEventRecordCapacity; ++r) image.record(r, at(0x15, 1));
  const DecodedJournal journal = image.decode();
  EXPECT_FALSE(journal.nonStandard);
  EXPECT_EQ(journal.rows.size(), kEventRecordCapacity);
  EXPECT_EQ(journal.rows.back().number, " 968");
}

}  // namespace
}  // namespace desk
