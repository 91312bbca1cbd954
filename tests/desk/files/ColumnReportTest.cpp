/*
 * Tests the text report built from event row lines. placeAtColumnStops puts a number prefix and
 * the six fields of a row line at fixed column stops, and ColumnReportNumber makes that prefix.
 * ColumnReport adds the heading, page hint and column titles for a journal or a selection.
 * ReportFileName derives the report's path from the event file's.
 */
#include <gtest/gtest.h>

#include "desk/files/ColumnReport.h"
#include "desk/files/EventFile.h"
#include "support/CaseNames.h"

namespace desk {
namespace {

TEST(ColumnReportTest, FieldsStandAtTheirColumns) {
  const QString line = RowLine({"05.12.09", "23:05:00", "Взят", "раздел №3 (кухня)", "по коду №7", ""});
  // Fields start at the stops 15, 25, 49, 74 and 99. Prefix and date end at 13, padded by 2. The
  // time ends at 23, padded by 2. 'Взят' ends at 29, padded by 20. The 17-character area ends at
  // 66, padded by 8. The detail ends at 84, padded by 15, and the empty source adds nothing.
  const QString expected = "1.   05.12.09  23:05:00  Взят" + QString(20, u' ') + "раздел №3 (кухня)" +
                           QString(8, u' ') + "по коду №7" + QString(15, u' ');
  EXPECT_EQ(placeAtColumnStops(ColumnReportNumber(1), line, {15, 25, 49, 74, 99}), expected);
  EXPECT_EQ(expected.size(), 99);
}

TEST(ColumnReportTest, AFieldPastItsStopIsFollowedDirectly) {
  const QString longEvent(30, u'x');
  const QString line = RowLine({"05.12.09", "23:05:00", longEvent, "a", "d", "s"});
  // The 30-character event starts at 25 and runs past its stop at 49 to 55, where the area follows
  // with no blank. The detail still starts at its stop 74, and the source comes last.
  const QString report = placeAtColumnStops(ColumnReportNumber(7), line, {15, 25, 49, 74, 99});
  EXPECT_EQ(report.mid(25, 31), longEvent + "a");
  EXPECT_EQ(report.indexOf("d"), 74);
  EXPECT_TRUE(report.endsWith("s"));
}

struct PrefixCase {
  int n;
  const char* prefix;
};

class ColumnReportNumberTest : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(ColumnReportNumberTest, FiveCharactersUpTo999) {
  EXPECT_EQ(ColumnReportNumber(GetParam().n), GetParam().prefix);
}

// The number and its point are padded with blanks to five characters, so 7 and 999 both fill the
// same width.
INSTANTIATE_TEST_SUITE_P(Numbers, ColumnReportNumberTest,
                         ::testing::Values(PrefixCase{7, "7.   "}, PrefixCase{9, "9.   "}, PrefixCase{10, "10.  "},
                                           PrefixCase{42, "42.  "}, PrefixCase{99, "99.  "}, PrefixCase{100, "100. "},
                                           PrefixCase{512, "512. "}, PrefixCase{999, "999. "},
                                           PrefixCase{1000, "1000.  "}),
                         [](const auto& info) { return "Number" + std::to_string(info.param.n); });

TEST(ColumnReportTest, HeadingHintAndColumnTitlesBySource) {
  const QStringList lines = {RowLine({"05.12.09", "23:05:00", "Взят", "a", "d", ""}),
                             LostEventsMarker("5-8 дн.    !!!")};
  // Seven lines come back: the heading with the path, the page hint, a two-blank line, the column
  // titles, another two-blank line, then one numbered line per row line.
  const QStringList journal = ColumnReport(ReportSource::Journal, "/tmp/X.txt", lines);
  ASSERT_EQ(journal.size(), 7);
  EXPECT_EQ(journal[0], "             Содержимое журнала из файла /tmp/X.txt");
  EXPECT_EQ(journal[1], "<Для удобства просмотра журнала в параметрах страницы выбрать АЛЬБОМНАЯ ориентация >");
  EXPECT_EQ(journal[2], "  ");
  EXPECT_EQ(journal[3],
            "№       Дата      Время      Cобытие              Область события       Детализация события      Источник "
            "события    ");
  EXPECT_EQ(journal[3].size(), 117);
  EXPECT_EQ(journal[3].count(QChar(u'C')), 1);  // Latin, before обытие
  EXPECT_EQ(journal[4], "  ");
  EXPECT_TRUE(journal[5].startsWith("1.   05.12.09  23:05:00"));
  // The marker's first field is one blank, so after '2.   ' it ends at 6 and is padded to 15,
  // giving 13 blanks after '2.'. '!!!' ends at 18 and gets 7 blanks up to the stop at 25.
  EXPECT_TRUE(journal[6].startsWith("2." + QString(13, u' ') + "!!!" + QString(7, u' ') + "ВОЗМОЖНА"));

  // A selection changes the heading word and the spacing of the date and time titles, keeping 117
  // characters and the one Latin C.
  const QStringList selection = ColumnReport(ReportSource::Selection, "/tmp/Y.doc", lines);
  EXPECT_EQ(selection[0], "             Выборка журнала из файла /tmp/Y.doc");
  EXPECT_EQ(selection[1], journal[1]);
  EXPECT_EQ(selection[3],
            "№       Дата    Время        Cобытие              Область события       Детализация события      Источник "
            "события    ");
  EXPECT_EQ(selection[3].size(), 117);
  EXPECT_EQ(selection[3].count(QChar(u'C')), 1);
}

struct NameCase {
  const char* name;
  const char* eventFile;
  bool doc;
  const char* report;
};

class ReportFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ReportFileNameTest, ReplacesTheExtensionNeverTheEventFile) {
  EXPECT_EQ(ReportFileName(GetParam().eventFile, GetParam().doc), GetParam().report);
}

// The extension after the last point of the file name is replaced, and a point in a folder name
// does not count. If the event file already has the report's extension, in any letter case, the
// new one is appended instead, so the report never takes the event file's name.
INSTANTIATE_TEST_SUITE_P(Names, ReportFileNameTest,
                         ::testing::Values(NameCase{"Doc", "/a/X.mes", true, "/a/X.doc"},
                                           NameCase{"Txt", "/a/X.mes", false, "/a/X.txt"},
                                           NameCase{"PointOnlyInTheFolder", "/a.b/X", false, "/a.b/X.txt"},
                                           NameCase{"LastPointOnly", "/a/report.v2.mes", true, "/a/report.v2.doc"},
                                           NameCase{"EventFileNamedTxt", "/a/X.txt", false, "/a/X.txt.txt"},
                                           NameCase{"EventFileNamedDocInCapitals", "/a/X.DOC", true, "/a/X.DOC.doc"}),
                         testing_support::byName);

}  // namespace
}  // namespace desk
