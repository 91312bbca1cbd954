/*
 * Tests the helpers the decoders build cells from: left padding, BCD bytes and 16-bit words, date
 * and time text, separators taken from locale formats, section names looked up through the pointer
 * table, device source texts and bit numbers. Each test feeds edge values, such as non-BCD digits,
 * negative widths and lengths, out-of-range pointers and empty tables, and checks the text
 * produced.
 */
#include <gtest/gtest.h>

#include "DecoderFixture.h"
#include "station/decode/DateTimeSeparators.h"
#include "station/decode/FieldTexts.h"
#include "station/decode/JournalRecord.h"

using namespace station;

TEST(PadLeft, PutsCopiesOfTheFillBeforeAndNeverCuts) {
  EXPECT_EQ(PadLeft("7", "0", 2), "07");
  EXPECT_EQ(PadLeft("", "0", 2), "00");
  EXPECT_EQ(PadLeft("12", "0", 2), "12");
  EXPECT_EQ(PadLeft("123", "0", 2), "123");
  // Whole copies of the fill go in, one per missing character: "5" is two short of 3, so "ab" goes
  // in twice and the result is longer than the width.
  EXPECT_EQ(PadLeft("5", "ab", 3), "abab5");
  EXPECT_EQ(PadLeft("5", "0", 0), "5");
  EXPECT_EQ(PadLeft("5", "0", -3), "5");
}

// bcdValue is the high nibble times ten plus the low nibble, so 0xFF gives 15 × 10 + 15 = 165;
// word16 takes its first byte as the low byte.
TEST(Bytes, BcdAndWords) {
  EXPECT_EQ(bcdValue(0x00), 0);
  EXPECT_EQ(bcdValue(0x59), 59);
  EXPECT_EQ(bcdValue(0x1A), 20);  // the digits are not checked
  EXPECT_EQ(bcdValue(0xFF), 165);
  EXPECT_EQ(word16(0x01, 0x02), 0x0201);
  EXPECT_EQ(word16(0xFF, 0xFF), 65535);
}

TEST(FormatEventDate, DayAndMonthAreBcdTheYearIsPlain) {
  // Arguments come as year, month and day and print as day, month, year; the year is padded to two
  // digits, so 0x10 reads as 16.
  EXPECT_EQ(FormatEventDate(8, 0x12, 0x31, "."), "31.12.08");
  EXPECT_EQ(FormatEventDate(0x10, 0x10, 0x10, "."), "10.10.16");
  EXPECT_EQ(FormatEventDate(9, 0x01, 0x05, "."), "05.01.09");
  EXPECT_EQ(FormatEventDate(123, 0x01, 0x05, "."), "05.01.123");
  EXPECT_EQ(FormatEventDate(255, 0xFF, 0xFF, "."), "165.165.255");
  // Month 0x1A reads as 20 and day 0x0B as 11, with no range check.
  EXPECT_EQ(FormatEventDate(0, 0x1A, 0x0B, "."), "11.20.00");
}

TEST(FormatEventDate, TakesTheSeparatorGiven) {
  EXPECT_EQ(FormatEventDate(7, 0x03, 0x02, "/"), "02/03/07");
  EXPECT_EQ(FormatEventDate(7, 0x03, 0x02, "-"), "02-03-07");
  EXPECT_EQ(FormatEventDate(7, 0x03, 0x02, ""), "020307");
}

TEST(FormatEventTime, AllPartsAreBcd) {
  EXPECT_EQ(FormatEventTime(0x23, 0x59, 0x07, ":"), "23:59:07");
  EXPECT_EQ(FormatEventTime(0x00, 0x00, 0x00, ":"), "00:00:00");
  // Hours 0xFF give 165 and seconds 0x99 give 99: no part is range-checked.
  EXPECT_EQ(FormatEventTime(0xFF, 0x0A, 0x99, ":"), "165:10:99");
  EXPECT_EQ(FormatEventTime(0x07, 0x05, 0x01, "."), "07.05.01");
}

TEST(DateTimeSeparators, FromTheLocaleFormats) {
  const auto check = [](const char* date, const char* time, const char* dateSep, const char* timeSep) {
    const DateTimeSeparators s = separatorsFromFormats(QString::fromUtf8(date), QString::fromUtf8(time));
    EXPECT_EQ(s.date, QString::fromUtf8(dateSep)) << date;
    EXPECT_EQ(s.time, QString::fromUtf8(timeSep)) << time;
  };
  // The separator is one visible character between two fields, so "d. M. yyyy" gives "." rather
  // than ". "; when none is found, the defaults "." and ":" apply.
  check("dd.MM.yyyy", "HH:mm:ss", ".", ":");
  check("M/d/yy", "h:mm AP", "/", ":");
  check("yyyy-MM-dd", "H.mm", "-", ".");
  check("d. M. yyyy", "HH:mm", ".", ":");
  check("dd MM yyyy", "HH mm", " ", " ");
  check("yy. M. d.", "AP h:mm", ".", ":");                   // the day period is no field
  check("d\u200F/M\u200F/yyyy", "h\u200E:mm AP", "/", ":");  // direction marks are not separators
  check("d\u200FM", "H\u200Emm", ".", ":");                  // nothing visible between the fields
  check("yyyy", "HH", ".", ":");                             // one field: nothing between fields
  check("d 'de' MMMM", "HH 'h' mm", ".", ":");               // quoted text between the fields
  check("", "", ".", ":");
  EXPECT_EQ(DateTimeSeparators().date, ".");
  EXPECT_EQ(DateTimeSeparators().time, ":");
}

TEST(DateTimeSeparators, SystemLocaleGivesOneCharacterEach) {
  const DateTimeSeparators s = systemDateTimeSeparators();
  EXPECT_EQ(s.date.size(), 1);
  EXPECT_EQ(s.time.size(), 1);
}

TEST(LookupSectionName, SectionZeroTakesTheFirstPointerUnchanged) {
  const DownloadTables t = decode_test::fixtureTables();  // pointers 2, 3, 1, 4, 0, 9
  // Section 0 indexes the names with the first pointer, 2; section s from 1 up uses pointer s-1
  // less one, so section 1 reaches name 1.
  EXPECT_EQ(LookupSectionName(0, t), "раздел0");          // name 2
  EXPECT_EQ(LookupSectionName(1, t), "kitchen1");         // name 2 - 1
}

TEST(LookupSectionName, LowersLatinCapitalsOnlyAndRemovesEveryBlank) {
  DownloadTables t;
  t.SectionPointers = {1, 2, 3, 4};
  // Leading, inner and trailing blanks are removed; À, É and the Cyrillic letters keep their case.
  t.SectionNames = {"Kitchen 1", "  ABC xyz  ", "ÀÉ Ёлка", "Склад Б"};
  EXPECT_EQ(LookupSectionName(1, t), "kitchen1");
  EXPECT_EQ(LookupSectionName(2, t), "abcxyz");
  EXPECT_EQ(LookupSectionName(3, t), "ÀÉЁлка");  // only A to Z change
  EXPECT_EQ(LookupSectionName(4, t), "СкладБ");
}

TEST(LookupSectionName, AppendsTheSectionNumberToNamesWithRazd) {
  DownloadTables t;
  t.SectionPointers = {1, 2, 3, 4, 5};
  t.SectionNames = {"раздел", "Раздел 3", "подраздел один", "РАЗД", "Zone\tразд"};
  // Only a lower-case "разд" anywhere in the name adds the section number, after the blanks are
  // removed.
  EXPECT_EQ(LookupSectionName(1, t), "раздел1");
  EXPECT_EQ(LookupSectionName(2, t), "Раздел3");  // capital Р: no number
  EXPECT_EQ(LookupSectionName(3, t), "подразделодин3");
  EXPECT_EQ(LookupSectionName(4, t), "РАЗД");
  EXPECT_EQ(LookupSectionName(5, t), "zone\tразд5");  // only code 0x20 is a blank
  t.SectionPointers = {0};
  EXPECT_EQ(LookupSectionName(0, t), "раздел0");
}

TEST(LookupSectionName, EveryOutOfRangeCaseGivesTheEmptyText) {
  const DownloadTables t = decode_test::fixtureTables();  // 6 pointers 2, 3, 1, 4, 0, 9; 5 names
  EXPECT_EQ(LookupSectionName(5, t), "");                 // pointer 0: index -1
  EXPECT_EQ(LookupSectionName(6, t), "");                 // pointer 9: past the names
  EXPECT_EQ(LookupSectionName(7, t), "");                 // past the pointer table
  EXPECT_EQ(LookupSectionName(0x8000, t), "");
  EXPECT_EQ(LookupSectionName(65535, t), "");

  DownloadTables none;
  EXPECT_EQ(LookupSectionName(0, none), "");  // section 0 with no pointer
  EXPECT_EQ(LookupSectionName(1, none), "");

  DownloadTables odd;
  odd.SectionNames = {"a", "b"};
  odd.SectionPointers = {2, -5, 65535, 3};
  // Section 0 uses pointer 2 directly as an index and misses, while section 1 subtracts one and
  // finds "b"; -5, 65535 and 3 - 1 = 2 all fall outside the two names.
  EXPECT_EQ(LookupSectionName(0, odd), "");   // section 0, pointer 2 = one past the names
  EXPECT_EQ(LookupSectionName(1, odd), "b");  // the same pointer, minus one
  EXPECT_EQ(LookupSectionName(2, odd), "");   // negative pointer
  EXPECT_EQ(LookupSectionName(3, odd), "");
  EXPECT_EQ(LookupSectionName(4, odd), "");

  DownloadTables noNames;
  noNames.SectionPointers = {0, 1};
  // With no names, even pointer 0 for section 0 finds nothing.
  EXPECT_EQ(LookupSectionName(0, noNames), "");
  EXPECT_EQ(LookupSectionName(2, noNames), "");
}

TEST(DeviceSourceText, ByTypeOfTheFirstDeviceWithTheNumber) {
  const DownloadTables t = decode_test::fixtureTables();
  // Types 7, 20 and 21 give the three texts, and only type 7 adds the device number; type 5 gives
  // nothing.
  EXPECT_EQ(DeviceSourceText(3, t), "РПУ #3");  // the later device 3 of type 20 is not reached
  EXPECT_EQ(DeviceSourceText(5, t), "GSM");
  EXPECT_EQ(DeviceSourceText(6, t), "Тел.");
  EXPECT_EQ(DeviceSourceText(8, t), "");  // type 5
  EXPECT_EQ(DeviceSourceText(4, t), "");  // not registered
}

TEST(DeviceSourceText, SearchesOnlyTheDevicesRead) {
  DownloadTables t = decode_test::fixtureTables();  // six devices, length 10 bytes: five read
  // Two bytes are read per device: 10 bytes search five devices and 12 reach the sixth, device 9;
  // a larger Length still searches only the six listed, and 1 or a negative Length searches none.
  EXPECT_EQ(DeviceSourceText(9, t), "");
  t.DeviceDescriptor.Length = 12;
  EXPECT_EQ(DeviceSourceText(9, t), "РПУ #9");
  t.DeviceDescriptor.Length = 4000;  // more described than read
  EXPECT_EQ(DeviceSourceText(9, t), "РПУ #9");
  t.DeviceDescriptor.Length = 1;
  EXPECT_EQ(DeviceSourceText(3, t), "");
  t.DeviceDescriptor.Length = -2;
  EXPECT_EQ(DeviceSourceText(3, t), "");
  t.DeviceDescriptor.Length = 12;
  t.RegisteredDevices.clear();
  EXPECT_EQ(DeviceSourceText(3, t), "");
}

TEST(BitNumbers, ListsTheSetBitsLowestFirst) {
  // Bits are numbered from 1: 0x05 sets bits 1 and 3, giving "13"; 0x100 sets no bit among the
  // eight and gives nothing.
  EXPECT_EQ(BitNumbers(0x05), "13");
  EXPECT_EQ(BitNumbers(0xA0), "68");
  EXPECT_EQ(BitNumbers(0xFF), "12345678");
  EXPECT_EQ(BitNumbers(0), "");
  EXPECT_EQ(BitNumbers(0x100), "");
}
