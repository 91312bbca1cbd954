/*
 * Tests the event file format and its helpers. A row line is six fields, each ended by 'R'. A file
 * is a count line followed by that many row lines, saved with CRLF line ends. The cases cover the
 * lost-events marker, the first-line test IsMesFile, month names, parse errors, save and load
 * through a TempFolder, and dates and times with parts of three digits.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "desk/files/EventFile.h"
#include "support/CaseNames.h"
#include "support/TempFolder.h"

namespace desk {
namespace {

using Error = EventFile::Error;

const QStringList kRow{"05.12.09", "23:05:00", "Взят", "раздел №3 (кухня)", "по коду №7", ""};
// kLine is kRow joined by RowLine; the empty source field leaves two R in a row at the end.
const QString kLine = QStringLiteral("05.12.09R23:05:00RВзятRраздел №3 (кухня)Rпо коду №7RR");

TEST(RowLineTest, SixFieldsEachEndedByR) {
  EXPECT_EQ(RowLine(kRow), kLine);
  EXPECT_EQ(RowLineFields(kLine), kRow);
  // An empty list still gives six empty fields, each with its R.
  EXPECT_EQ(RowLine({}), "RRRRRR");
}

TEST(RowLineTest, TextAfterTheSixthFieldIsIgnoredButFieldsMustBeSix) {
  // Text after the sixth R is dropped if it holds no R. A seventh R-ended field, as with 'xR',
  // gives no result, and so do fewer than six fields.
  EXPECT_EQ(RowLineFields(kLine + "tail"), kRow);
  EXPECT_FALSE(RowLineFields("05.12.09R23:05:00RВзятR"));
  EXPECT_FALSE(RowLineFields(kLine + "xR"));
  EXPECT_FALSE(RowLineFields(""));
}

TEST(RowLineTest, LostEventsMarkerIsARowLineOfSixFields) {
  const QString marker = LostEventsMarker("5-8 дн.    !!!");
  // The marker puts one blank in the date column and the given period text in the source column,
  // so it parses as a six-field row and passes IsMesFile through its R as second character.
  EXPECT_EQ(marker, " R!!!RВОЗМОЖНАRПОТЕРЯ СОБЫТИЙRЗА ПЕРИОДR5-8 дн.    !!!R");
  EXPECT_TRUE(isLostEventsMarker(marker));
  EXPECT_TRUE(IsMesFile(marker));
  EXPECT_EQ(RowLineFields(marker)->first(), " ");
  EXPECT_FALSE(isLostEventsMarker(kLine));
}

struct MesCase {
  const char* name;
  const char* line;
  bool accepted;
};

class IsMesFileTest : public ::testing::TestWithParam<MesCase> {};

TEST_P(IsMesFileTest, RAfterTheDateOrAsSecondCharacter) {
  EXPECT_EQ(IsMesFile(QString::fromUtf8(GetParam().line)), GetParam().accepted) << GetParam().line;
}

// IsMesFile accepts a line whose ninth character, after an eight-character date, is an uppercase
// R, or whose second character is. An R first, an empty line or a lowercase r is refused.
INSTANTIATE_TEST_SUITE_P(Lines, IsMesFileTest,
                         ::testing::Values(MesCase{"RowLine", "05.12.09R23:05:00R", true},
                                           MesCase{"Marker", " R!!!R", true},
                                           MesCase{"DigitNinth", "05.12.0912:00", false},
                                           MesCase{"DateOnly", "05.12.09", false}, MesCase{"RSecond", "xR", true},
                                           MesCase{"RFirst", "R", false}, MesCase{"Empty", "", false},
                                           MesCase{"SmallR", "12345678r", false}),
                         testing_support::byName);

TEST(MonthNameTest, EnglishNamesForOneToTwelveOnly) {
  EXPECT_EQ(MonthName(1), "January");
  EXPECT_EQ(MonthName(12), "December");
  EXPECT_EQ(MonthName(0), "");
  EXPECT_EQ(MonthName(13), "");
}

struct ParseCase {
  const char* name;
  QStringList lines;
  Error error;
  int events;
};

class EventFileParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(EventFileParseTest, AcceptsOnlyWholeEventFiles) {
  const ParseCase& c = GetParam();
  const EventFile::ReadResult r = EventFile::parse(c.lines);
  EXPECT_EQ(r.error, c.error);
  EXPECT_EQ(r.eventLines.size(), c.events);
}

// Lines after the counted ones are ignored. A count of 0, no lines, or a first row line that fails
// the event-line test give NotEventFile. A count such as 'two' or '-1' gives BadCount, and more
// lines promised than present gives Truncated. A counted line without exactly six fields gives
// BadLine. Every error returns no event lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventFileParseTest,
    ::testing::Values(ParseCase{"Whole", {"2", kLine, kLine}, Error::None, 2},
                      ParseCase{"LinesAfterTheCountIgnored", {"1", kLine, "notes"}, Error::None, 1},
                      ParseCase{"MarkerFirst", {"1", LostEventsMarker("1-2 дн.    !!!")}, Error::None, 1},
                      ParseCase{"CountOnly", {"0"}, Error::NotEventFile, 0},
                      ParseCase{"Empty", {}, Error::NotEventFile, 0},
                      ParseCase{"FirstLineNoEvent", {"1", "05.12.0912:00"}, Error::NotEventFile, 0},
                      ParseCase{"CountNotANumber", {"two", kLine}, Error::BadCount, 0},
                      ParseCase{"NegativeCount", {"-1", kLine}, Error::BadCount, 0},
                      ParseCase{"CountBeyondTheLines", {"3", kLine, kLine}, Error::Truncated, 0},
                      ParseCase{"ShortLine", {"2", kLine, "05.12.09R10:00:00RВзятR"}, Error::BadLine, 0},
                      ParseCase{"LongLine", {"2", kLine, kLine + "RR"}, Error::BadLine, 0}),
    testing_support::byName);

TEST(EventFileTest, SavedFileIsCountThenLinesInCp1251WithCrLf) {
  testing_support::TempFolder folder;
  const QString path = folder.file("X.mes");
  ASSERT_TRUE(EventFile::save(path, {kLine}).ok);
  const QByteArray bytes = folder.read("X.mes");
  // The count line and the single row line each end in CRLF, so the file holds exactly two, and it
  // ends with the empty source field's R.
  EXPECT_TRUE(bytes.startsWith("1\r\n05.12.09R23:05:00R\xC2\xE7\xFF\xF2R"));
  EXPECT_TRUE(bytes.endsWith("RR\r\n"));
  EXPECT_EQ(bytes.count("\r\n"), 2);

  const EventFile::ReadResult back = EventFile::load(path);
  EXPECT_EQ(back.error, Error::None);
  EXPECT_EQ(back.eventLines, QStringList{kLine});
}

// Date and time parts of 100 and more, as the decoder shows a damaged panel record, in the
// first event line or a later one.
struct ThreeDigitCase {
  const char* name;
  QStringList datesAndTimes;
};

class ThreeDigitPartsTest : public ::testing::TestWithParam<ThreeDigitCase> {};

TEST_P(ThreeDigitPartsTest, ReadBackAsWritten) {
  testing_support::TempFolder folder;
  QStringList events;
  for (const QString& dateAndTime : GetParam().datesAndTimes) {
    // Each 'date time' string splits into the first two fields; the other four come from kRow.
    events.append(RowLine(dateAndTime.split(' ') + kRow.mid(2)));
  }
  ASSERT_TRUE(EventFile::save(folder.file("X.mes"), events).ok);
  const EventFile::ReadResult back = EventFile::load(folder.file("X.mes"));
  EXPECT_EQ(back.error, Error::None);
  EXPECT_EQ(back.eventLines, events);
}

// Parts of 100 or more, in any column or only in a later line, survive save and load unchanged.
INSTANTIATE_TEST_SUITE_P(Rows, ThreeDigitPartsTest,
                         ::testing::Values(ThreeDigitCase{"Year", {"01.03.160 12:30:45"}},
                                           ThreeDigitCase{"Day", {"160.03.09 12:30:45"}},
                                           ThreeDigitCase{"Month", {"01.165.09 12:30:45"}},
                                           ThreeDigitCase{"EveryPart", {"165.165.255 165:165:165"}},
                                           ThreeDigitCase{"Seconds", {"01.03.09 12:30:160"}},
                                           ThreeDigitCase{"InALaterLine", {"01.03.09 12:30:45", "01.03.160 12:30:45"}}),
                         testing_support::byName);

TEST(EventFileTest, AFirstLineWithoutADateOfTheDecoderIsStillRefused) {
  // A one-digit or four-digit part, a letter or dashes in the first row line's date make parse
  // refuse the file as NotEventFile.
  for (const QString& date : QStringList{"1.003.160", "01.03.1600", "01.03.1a0", "01-03-160"}) {
    EXPECT_EQ(EventFile::parse({"1", RowLine(QStringList{date} + kRow.mid(1))}).error, Error::NotEventFile)
        << date.toStdString();
  }
}

TEST(EventFileTest, FailedSaveIsAnErrorWithItsReason) {
  testing_support::TempFolder folder;
  // A path inside a folder that does not exist cannot be written, and save reports this with ok
  // false and a non-empty error.
  const platform::WriteResult r = EventFile::save(folder.file("missing/X.mes"), {kLine});
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.isEmpty());
}

TEST(EventFileTest, MissingFileIsUnreadableWithAReason) {
  testing_support::TempFolder folder;
  // A missing file gives Unreadable with a non-empty detail holding the reason.
  const EventFile::ReadResult r = EventFile::load(folder.file("none.mes"));
  EXPECT_EQ(r.error, Error::Unreadable);
  EXPECT_FALSE(r.detail.isEmpty());
}

}  // namespace
}  // namespace desk
