/*
 * Checks the archive merging routines on event lines built from one fixed date pattern: the row
 * time parser and its ordering, the gap marker placed where time is missing, how two event lists
 * (the journal tab's and a file's) are merged, joined across a gap or refused, how the newest
 * dates are retained, and the layout of the archive report. The helpers make lines one minute
 * apart named by letters, so each expected result can be written as letter ranges. merge always
 * passes the tab list first and the file list second, each with the span eventSpan finds for it.
 */
#include <gtest/gtest.h>

#include "desk/files/EventFile.h"
#include "desk/sync/ArchiveSync.h"
#include "support/CaseNames.h"

namespace desk {
namespace {

// Every refusal text starts with this prefix, and the cases compare the whole string, so each
// case's exact wording and spacing is part of what is checked.
const QString kRefused = QStringLiteral("Архивный файл не обновлен, т.к. ");

// An event on 0d.03.09 at 10:mm:00; `name` tells events apart.
QString event(int day, int minute, const QString& name) {
  // The six fields are date, time, event, area, detail and an empty source; two-digit zero padding
  // keeps the date and time parts at the fixed places ParseRowTime reads.
  return RowLine({QStringLiteral("%1.03.09").arg(day, 2, 10, QChar(u'0')),
                  QStringLiteral("10:%1:00").arg(minute, 2, 10, QChar(u'0')), name, "раздел №1 ", "по коду №1", ""});
}

// Lines named by letters, one minute apart on one day: lines("A", "M") gives A to M.
QStringList lines(char from, char to, int day = 1) {
  QStringList out;
  // The minute is the letter's distance from 'A'. Example: lines('K', 'P') gives six lines at
  // minutes 10 to 15, which overlap lines('A', 'M') (minutes 0 to 12) on K, L and M.
  for (char c = from; c <= to; ++c) out.append(event(day, c - 'A', QString(QChar(c))));
  return out;
}

// The span is dereferenced without a check, so this helper may only be given a list with at least
// one readable event; eventSpan's errors are tested on their own below.
EventSpan span(const QStringList& l) { return *eventSpan(l).span; }

MergeResult merge(const QStringList& tab, const QStringList& file) {
  return mergeEvents(tab, span(tab), file, span(file));
}

TEST(ParseRowTimeTest, FixedPlacesOfDateAndTime) {
  // RowTime lists year, month, day, hours, minutes and seconds, so the line's day.month.year order
  // is reversed into it. A marker line, a line cut before the seconds and a non-digit in the
  // seconds all give no time.
  EXPECT_EQ(ParseRowTime("05.12.09R23:05:07R"), (RowTime{9, 12, 5, 23, 5, 7}));
  EXPECT_FALSE(ParseRowTime(LostEventsMarker("1-2 дн.    !!!")));
  EXPECT_FALSE(ParseRowTime("05.12.09R23:05"));
  EXPECT_FALSE(ParseRowTime("05.12.09R23:05:0xR"));
  // Three-digit parts of a damaged record shift the places: no stamp rather than a wrong one.
  EXPECT_FALSE(ParseRowTime("05.12.160R23:05:07R"));
  EXPECT_FALSE(ParseRowTime("05.12.09R23:05:165R"));
}

TEST(RowsInOrderTest, YearFirstThenDownToSeconds) {
  // The comparison goes from the year down to the seconds, and equal times count as in order, so a
  // list with repeated stamps still passes.
  EXPECT_TRUE(RowsInOrder({8, 12, 31, 23, 59, 59}, {9, 1, 1, 0, 0, 0}));
  EXPECT_FALSE(RowsInOrder({9, 1, 1, 0, 0, 0}, {8, 12, 31, 23, 59, 59}));
  EXPECT_TRUE(RowsInOrder({9, 1, 1, 0, 0, 0}, {9, 1, 1, 0, 0, 0}));
  EXPECT_FALSE(RowsInOrder({9, 1, 1, 0, 0, 1}, {9, 1, 1, 0, 0, 0}));
}

struct GapCase {
  const char* name;
  RowTime a, b;
  const char* period;
};

class GapMarkerTest : public ::testing::TestWithParam<GapCase> {};

TEST_P(GapMarkerTest, FirstDifferingComponentAndItsUnit) {
  // The marker names the first component, from the year down, in which the two times differ. In
  // Days the hours go back from 10 to 9, yet the days differ first, so the period is 5-8 days;
  // when nothing differs, as in SameSecond, the seconds are used, giving 30-30.
  const QString marker = gapMarker(timeGapBetween(GetParam().a, GetParam().b));
  EXPECT_EQ(marker, " R!!!RВОЗМОЖНАRПОТЕРЯ СОБЫТИЙRЗА ПЕРИОДR" + QString::fromUtf8(GetParam().period) + "    !!!R");
}

INSTANTIATE_TEST_SUITE_P(Gaps, GapMarkerTest,
                         ::testing::Values(GapCase{"Days", {9, 3, 5, 10, 0, 0}, {9, 3, 8, 9, 0, 0}, "5-8 дн."},
                                           GapCase{"Years", {8, 12, 31, 0, 0, 0}, {9, 1, 2, 0, 0, 0}, "8-9 лет"},
                                           GapCase{"Months", {9, 3, 5, 0, 0, 0}, {9, 4, 1, 0, 0, 0}, "3-4 мес."},
                                           GapCase{"Hours", {9, 3, 5, 10, 0, 0}, {9, 3, 5, 12, 0, 0}, "10-12 час."},
                                           GapCase{"Minutes", {9, 3, 5, 10, 1, 0}, {9, 3, 5, 10, 7, 0}, "1-7 мин."},
                                           GapCase{
                                               "SameSecond", {9, 3, 5, 10, 7, 30}, {9, 3, 5, 10, 7, 30}, "30-30 сек."}),
                         testing_support::byName);

TEST(MergeTest, FileFirstMergeKeepsTheFilesOlderPart) {
  // Tab K..P and file A..M overlap on K, L and M. The result keeps the tab's own lines for the
  // overlap and takes from the file only A..J, the lines older than the tab's first line.
  const MergeResult r = merge(lines('K', 'P'), lines('A', 'M'));
  ASSERT_EQ(r.kind, MergeResult::Kind::Merged);
  EXPECT_EQ(r.events, lines('A', 'J') + lines('K', 'P'));
}

TEST(MergeTest, TabFirstMergeKeepsTheFilesNewerPart) {
  // Tab A..F and file D..Z overlap on D, E and F; the tab's lines stay, and the file supplies only
  // G..Z, the lines newer than the tab's last.
  const MergeResult r = merge(lines('A', 'F'), lines('D', 'Z'));
  ASSERT_EQ(r.kind, MergeResult::Kind::Merged);
  EXPECT_EQ(r.events, lines('A', 'Z'));
}

struct RefusalCase {
  const char* name;
  QStringList tab, file;
  QString message;
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, NothingMerged) {
  // Whatever the reason, a refused merge returns no events, so the caller has nothing partial to
  // show.
  const MergeResult r = merge(GetParam().tab, GetParam().file);
  EXPECT_EQ(r.kind, MergeResult::Kind::Refused);
  EXPECT_EQ(r.refusal, GetParam().message);
  EXPECT_TRUE(r.events.isEmpty());
}

// The first five cases are refused because one list adds nothing: the file lies within the tab, or
// the tab within the file. The rest concern lost-event areas, where a boundary of one list has a
// time between two events of the other but matches none of its lines. Example,
// FileEndOnTabStartLost: the tab starts at C (minute 2), which lies between the file's B and D
// (minutes 1 and 3), and the file has no line C.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    ::testing::Values(
        RefusalCase{"FileWithinTab", lines('A', 'Z'), lines('C', 'F'),
                    kRefused + "все события из указанного файла содержатся на вкладке 'Содержимое журнала'."},
        RefusalCase{"SameSets", lines('A', 'F'), lines('A', 'F'),
                    kRefused + "все события из указанного файла содержатся на вкладке 'Содержимое журнала'."},
        RefusalCase{"TabEndsWithTheFile", lines('D', 'F'), lines('A', 'F'),
                    kRefused + "все события на вкладке 'Содержимое журнала' содержатся в указанном файле."},
        RefusalCase{"TabStartsWithTheFile", lines('A', 'C'), lines('A', 'F'),
                    kRefused + "все события  на вкладке 'Содержимое журнала' содержатся в указанном файле."},
        RefusalCase{"TabInsideTheFile", lines('C', 'D'), lines('A', 'F'),
                    kRefused + "все события  на вкладке 'Содержимое журнала' содержатся в указанном файле."},
        RefusalCase{"FileEndOnTabStartLost", lines('C', 'F'), lines('A', 'B') + lines('D', 'D'),
                    kRefused +
                        "верхняя граница событий на вкладке 'Содержимое журнала' попала в область потеренных событий "
                        "указанного файла."},
        RefusalCase{"TabStartInFileTabEndLater", lines('D', 'H'),
                    lines('A', 'A') + lines('D', 'D') + QStringList{event(1, 5, "y")},
                    kRefused + "нижняя граница событий указанного файла попала в область потеренных событий на вкладке "
                               "'Содержимое журнала'."},
        RefusalCase{"FileEndInsideTab", lines('E', 'Z'), lines('A', 'B') + QStringList{event(1, 5, "x")},
                    kRefused +
                        "нижняя граница указанного файла попадает в область потеренных событий на вкладке 'Содержимое "
                        "журнала'."},
        RefusalCase{"TabInsideFileSpan", lines('C', 'D'), QStringList{event(1, 0, "x"), event(1, 20, "y")},
                    kRefused + "и верхняя и нижняя границы событий на вкладке 'Содержимое журнала' попадают в область "
                               "потеренных событий  указанного файла."},
        RefusalCase{"FileInsideTabSpan", QStringList{event(1, 0, "x"), event(1, 20, "y")}, lines('C', 'D'),
                    kRefused +
                        "и верхняя и нижняя границы указанного файла попадают в область потеренных событий на вкладке "
                        "'Содержимое журнала'."},
        RefusalCase{"BothEndAlikeFileStartsEarlier", QStringList{event(1, 0, "x")} + lines('C', 'D'),
                    lines('A', 'A') + lines('C', 'D'),
                    kRefused +
                        "верхняя граница событий на вкладке 'Содержимое журнала' попадает в область потеренных данных "
                        "указанного файла."},
        RefusalCase{"BothEndAlikeTabStartsEarlier", QStringList{event(1, 0, "x")} + lines('C', 'D'),
                    QStringList{event(1, 1, "y")} + lines('C', 'D'),
                    kRefused +
                        "верхняя граница событий указанного файла попадает в область потеренных данных на вкладке "
                        "'Содержимое журнала'."},
        RefusalCase{"FileEndOnTabFileStartLost",
                    QStringList{event(1, 0, "x")} + lines('D', 'D') + QStringList{event(1, 10, "y")},
                    QStringList{event(1, 1, "z")} + lines('D', 'D'),
                    kRefused +
                        "верхняя граница событий указанного файла попала в область потеренных событий на вкладке "
                        "'Содержимое журнала'."},
        RefusalCase{"FileStartOnTabTabStartLost", QStringList{event(1, 0, "x")} + lines('A', 'A') + lines('C', 'C'),
                    lines('A', 'D'),
                    kRefused +
                        "верхняя граница событий на вкладке 'Содержимое журнала' попала в область потеренных событий "
                        "указанного файла."},
        RefusalCase{"FileStartOnTabTabEndLost", lines('A', 'C') + QStringList{event(1, 5, "x")},
                    lines('B', 'C') + QStringList{event(1, 10, "y")},
                    kRefused +
                        "нижняя граница событий на вкладке 'Содержимое журнала' попала в область потеренных событий "
                        "указанного файла."},
        RefusalCase{"FileStartOnTabFileEndLost", lines('A', 'C') + QStringList{event(1, 20, "x")},
                    lines('B', 'C') + QStringList{event(1, 10, "y")},
                    kRefused + "нижняя граница событий указанного файла попала в область потеренных событий на вкладке "
                               "'Содержимое журнала'."},
        RefusalCase{
            "TabEndInFileTabStartLater", QStringList{event(1, 1, "x")} + lines('C', 'C'),
            lines('A', 'A') + lines('C', 'C') + QStringList{event(1, 5, "y")},
            kRefused +
                "верхняя граница событий на вкладке 'Содержимое журнала' в область потеренных событий указанного "
                "файла."},
        RefusalCase{"TabEndInFileFileStartLater", QStringList{event(1, 0, "x")} + lines('C', 'C'),
                    QStringList{event(1, 1, "y")} + lines('C', 'C') + QStringList{event(1, 5, "z")},
                    kRefused +
                        "верхняя граница событий указанного файла попала в область потеренных событий на вкладке "
                        "'Содержимое журнала'."},
        RefusalCase{
            "TabStartInFileTabEndEarlier", lines('C', 'C') + QStringList{event(1, 4, "x")},
            QStringList{event(1, 0, "y")} + lines('C', 'C') + QStringList{event(1, 10, "z")},
            kRefused + "нижняя граница событий на вкладке 'Содержимое журнала' в область потеренных событий указанного "
                       "файла."},
        RefusalCase{"FileStartInsideTab", QStringList{event(1, 0, "x"), event(1, 5, "y")}, lines('C', 'H'),
                    kRefused +
                        "верхняя граница указанного файла попадает в область потеренных событий на вкладке 'Содержимое "
                        "журнала'."}),
    testing_support::byName);

TEST(MergeTest, FileOlderJoinPutsTheMarkerAcrossTheGap) {
  // The file ends on day 5 and the tab begins on day 8 with no shared line, so the lists are
  // joined rather than merged, with one marker between them naming days 5 to 8.
  const QStringList file = lines('A', 'B', 1) + lines('C', 'C', 5);
  const QStringList tab = lines('D', 'E', 8) + lines('F', 'F', 10);
  const MergeResult r = merge(tab, file);
  ASSERT_EQ(r.kind, MergeResult::Kind::Joined);
  // The file's older lines come first although the tab is passed first, which puts the marker at
  // index 3, right after the file's three lines.
  EXPECT_EQ(r.events, file + QStringList{gapMarker({2, 5, 8})} + tab);
  EXPECT_TRUE(r.events[3].endsWith("R5-8 дн.    !!!R"));
}

TEST(MergeTest, TabOlderJoin) {
  // Here the tab holds the older lines (day 1) and the file the newer (day 3), so the tab comes
  // first and the marker names days 1 to 3.
  const QStringList tab = lines('A', 'B', 1);
  const QStringList file = lines('C', 'D', 3);
  const MergeResult r = merge(tab, file);
  ASSERT_EQ(r.kind, MergeResult::Kind::Joined);
  EXPECT_EQ(r.events, tab + QStringList{gapMarker({2, 1, 3})} + file);
}

TEST(MergeTest, AnArchiveBeginningWithAMarkerMergesByItsEvents) {
  const QStringList archive = QStringList{gapMarker({2, 1, 3})} + lines('A', 'M');
  // A leading marker line has no time, so the span starts at the first real event, index 1.
  const SpanResult s = eventSpan(archive);
  ASSERT_TRUE(s.span);
  EXPECT_EQ(s.span->first, archive[1]);
  const MergeResult r = mergeEvents(lines('K', 'P'), span(lines('K', 'P')), archive, *s.span);
  ASSERT_EQ(r.kind, MergeResult::Kind::Merged);
  // The leading marker is kept: archive.mid(0, 11) is the marker followed by A..J, the lines older
  // than the tab's first line K.
  EXPECT_EQ(r.events, archive.mid(0, 11) + lines('K', 'P'));
}

TEST(EventSpanTest, MarkersOnlyOrUnreadableTimes) {
  // A list holding only markers counts as having no events, just as an empty list does.
  EXPECT_EQ(eventSpan({gapMarker({}), gapMarker({})}).error, SpanError::NoEvents);
  EXPECT_EQ(eventSpan({}).error, SpanError::NoEvents);
  // A one-digit day shifts the fixed places. One unreadable line fails the whole list with
  // BadTime, although a readable event follows it.
  EXPECT_EQ(eventSpan({"5.3.09R10:00:00R", event(1, 0, "A")}).error, SpanError::BadTime);
  const SpanResult one = eventSpan({event(1, 0, "A")});
  ASSERT_TRUE(one.span);
  EXPECT_EQ(one.span->first, one.span->last);
}

struct RetainCase {
  const char* name;
  QStringList events;
  int days;
  int firstKept;  // index of the first retained line
};

class RetainTest : public ::testing::TestWithParam<RetainCase> {};

TEST_P(RetainTest, KeepsTheNewestDates) {
  const RetainCase& c = GetParam();
  // firstKept marks where the kept lines begin, so every case expects a tail of the input, with
  // nothing removed from inside it.
  EXPECT_EQ(retainNewestDates(c.events, c.days), c.events.mid(c.firstKept));
}

const QString kMarker = gapMarker({2, 1, 2});

// Dates count from the newest. Keeping 2 of days 1, 2 and 3 drops day 1's three lines, so the kept
// part starts at index 3. A marker right after the last dropped line stays with the kept part, but
// a marker between two day 1 lines goes with them (first kept index 4, the day 2 line D). Asking
// for more days than the list holds keeps everything.
INSTANTIATE_TEST_SUITE_P(
    Cases, RetainTest,
    ::testing::Values(
        RetainCase{"ThreeDatesKeepTwo", lines('A', 'C', 1) + lines('D', 'E', 2) + lines('F', 'I', 3), 2, 3},
        RetainCase{"MarkerBeforeTheKeptDatesStays",
                   lines('A', 'C', 1) + QStringList{kMarker} + lines('D', 'E', 2) + lines('F', 'I', 3), 2, 3},
        RetainCase{
            "MarkerInsideTheDroppedDateGoes",
            lines('A', 'B', 1) + QStringList{kMarker} + lines('C', 'C', 1) + lines('D', 'E', 2) + lines('F', 'G', 3), 2,
            4},
        RetainCase{"OnlyTheFirstLineIsOlder", lines('A', 'A', 1) + lines('B', 'E', 2) + lines('F', 'G', 3), 2, 1},
        RetainCase{"FewerDatesThanKept", lines('A', 'C', 1) + lines('D', 'E', 2), 366, 0},
        RetainCase{"OneDay", lines('A', 'C', 1) + lines('D', 'E', 2), 1, 3}),
    testing_support::byName);

TEST(ArchiveReportTest, HeadingsAndTheirOwnColumns) {
  QStringList events;
  for (int i = 0; i < 123; ++i) events.append(event(1, 0, "Взят"));
  // 123 events give five heading lines plus one line each, 128 in all.
  const QStringList report = archiveReport("Archive_Message-NXM.doc", events);
  ASSERT_EQ(report.size(), 128);
  EXPECT_EQ(report[0], "             Содержимое журнала из файла Archive_Message-NXM.doc - полный архив событий");
  EXPECT_EQ(report[1],
            "<Для удобства просмотра журнала в параметрах страницы программы Word выбрать АЛЬБОМНАЯ ориентация >");
  EXPECT_EQ(report[2], "  ");
  EXPECT_EQ(
      report[3],
      "№         Дата      Время      Cобытие            Область события       Детализация события         Источник "
      "события    ");
  EXPECT_EQ(report[3].count(QChar(u'C')), 1);  // Latin, before обытие
  EXPECT_EQ(report[4], "  ");
  // The number takes 8 characters ('1)' and six spaces, '123)' and four), the event is padded to
  // 24 and the area and detail to 25; the empty source adds nothing.
  EXPECT_EQ(report[5], "1)      01.03.09  10:00:00  Взят" + QString(20, u' ') + "раздел №1 " + QString(15, u' ') +
                           "по коду №1" + QString(15, u' '));
  // Index 11 is the seventh event, because events start at index 5.
  EXPECT_TRUE(report[11].startsWith("7)      01.03.09"));
  EXPECT_TRUE(report[127].startsWith("123)    01.03.09"));
  // false gives the .txt name.
  EXPECT_EQ(ArchiveReportName(false), "Archive_Message-NXM.txt");
}

}  // namespace
}  // namespace desk
