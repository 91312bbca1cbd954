/*
 * Tests RunReport over the working table currentTable, and the date parser eventDate. A fixed
 * 22-row table puts a one-letter tag in the time column, so each report reads as the string of
 * tags of its rows, and reportTags also checks the row numbering. RunReport takes the database,
 * the filter table of a system type, the criteria, the filter words and a grid that it rewrites
 * below the title row. The parameter tables cross the three system types with source boxes, zone
 * names, event boxes and date periods. Fixtures also cover an unreadable database file and rows
 * that hold no date.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QFileInfo>
#include <cstring>
#include <map>

#include "ArchiveTestSupport.h"
#include "station/archive/ReportQuery.h"
#include "support/CaseNames.h"
#include "support/SystemTypeNames.h"

using namespace station;

namespace {

// Filter words as a language library could give them; the same entries the shipped one fills.
FilterWords testWords() {
  // Entries 2, 4 and 18 are not set and keep FilterWords' default texts.
  const std::map<int, const char*> words = {
      {0, "Пульт"},
      {1, "РПУ"},
      {3, "РПД"},
      {5, "Взятие"},
      {6, "Снятие"},
      {7, "Тревога"},
      {8, "Пожар"},
      {9, "Неисправность питания"},
      {10, "Вскрытие"},
      {11, "Блокировка РК"},
      {12, "Нет связи"},
      {13, "Неисправность"},
      {14, "Восстановление питания"},
      {15, "Восстановление после вскрытия"},
      {16, "Восстановление РК"},
      {17, "Восстановление связи"},
      {19, "Внимание"},
      {20, "Основного ИП"},
      {21, "Резервного ИП"},
      {22, "Восстановление"},
      {23, "Блок 734"},
      {24, "Принял по коду"},
      {25, "Включение"},
      {26, "в обслуживание"},
      {27, "Выключение"},
      {28, "из обслуживания"},
  };
  FilterWords out;
  for (const auto& [entry, text] : words) out[static_cast<std::size_t>(entry)] = QString::fromUtf8(text);
  return out;
}

// The working table of the cases: EvTime holds the row's tag, so a report can be read as tags.
struct TableRow {
  const char* tag;
  const char* event;
  const char* area;
  const char* detail;
  const char* source;
};

// Rows a to v, in table order. Near misses are planted on purpose: "РПУ #13" beside unit 3, "РПД
// #12" beside unit 2, "ПУЛЬТ" as an area and "пульт" as a source, and "Неисправность питания
// датчика" beside the exact power trouble text.
const TableRow kRows[] = {
    {"a", "Включение", "ПУЛЬТ", "", ""},
    {"b", "Восстановление", "Система", "Восстановление питания", "пульт"},
    {"c", "Восстановление", "Система", "Восстановление связи", "РПУ #3"},
    {"d", "Неисправность", "Система", "Нет связи с прибором", "РПУ #13"},
    {"e", "Неисправность", "склад", "Неисправность питания", "РПД #2"},
    {"f", "Восстановление", "склад", "Восстановление питания", "РПД #12"},
    {"g", "Тревога", "Система", "Вскрытие корпуса", "GSM"},
    {"h", "Восстановление", "Система", "Восстановление после вскрытия датчика", "Блок 734"},
    {"i", "Взятие под охрану частичное", "кухня", "пользователем 3", ""},
    {"j", "Снятие с охраны", "кухня", "", ""},
    {"k", "Пожар", "кухня", "Пожар", "РПД #5"},
    {"l", "Неисправность", "Система", "Блокировка РК", "РПУ #1"},
    {"m", "Восстановление", "Система", "Восстановление РК", "РПУ #1"},
    {"n", "Внимание!", "разд5", "Внимание!", "Шлейф 5"},
    {"o", "Неисправность", "кухня", "Основного ИП", "РПД #7"},
    {"p", "Восстановление", "кухня", "Резервного ИП", "РПД #7"},
    {"q", "Принял по коду", "пользователем 2", "Отмена тревоги", "3"},
    {"r", "Объект 4", "Включение", "в обслуживание", ""},
    {"s", "Объект 5", "Выключение", "из обслуживания", ""},
    {"t", "Неисправность", "Система", "Неисправность питания датчика", "Аккумулятор"},
    {"u", "Восстановление", "кухня", "Основного ИП", "РПД #8"},
    {"v", "Неисправность", "кухня", "Резервного ИП", "РПД #9"},
};

// Every row gets the same date, so these cases never test dates. Fields go in the order date, time
// (the tag), event, area, detail, source.
std::vector<EventFields> tableRows() {
  std::vector<EventFields> rows;
  for (const TableRow& r : kRows) {
    rows.push_back({"01.02.08", QString::fromUtf8(r.tag), QString::fromUtf8(r.event), QString::fromUtf8(r.area),
                    QString::fromUtf8(r.detail), QString::fromUtf8(r.source)});
  }
  return rows;
}

// The report's rows as tags, checking that rows 1.. are numbered 1.. without a gap.
QString reportTags(const platform::TextGrid& grid) {
  // Reading stops at the first row whose time cell is empty, so trailing empty rows add nothing.
  // cell takes the column first, then the row.
  QString tags;
  for (int r = 1; r < grid.rows(); ++r) {
    if (grid.cell(2, r).isEmpty()) break;
    EXPECT_EQ(grid.cell(0, r), QString::number(r));
    tags += grid.cell(2, r);
  }
  return tags;
}

// rpu and rpd are unit items. Both 0 and a negative value select every unit, and the case name
// marks 0 by leaving it out.
struct FilterCase {
  SystemType type;
  ReportMode mode;
  QStringList boxes;
  const char* tags;  // "" when nothing is found
  int rpu = 0;
  int rpd = 0;
  const char* name = "";
};

// Gives gtest a readable form of a case in failure messages.
void PrintTo(const FilterCase& c, std::ostream* os) {
  *os << static_cast<int>(c.type) << " " << c.boxes.join(',').toStdString() << " rpu " << c.rpu << " rpd " << c.rpd
      << " name '" << c.name << "'";
}

// "Q_Rpu_Item3_Finds_c": the window, the boxes (or the name), the items chosen and the rows found.
std::string filterCaseName(const ::testing::TestParamInfo<FilterCase>& info) {
  // {Q, Sys, {"Rpu"}, "c", 3} gives "Q_Rpu_Item3_Finds_c", and {Q, Sys, {}, ""} gives
  // "Q_NoBox_Finds_Nothing". Zone cases write "Name" in place of the boxes.
  const FilterCase& c = info.param;
  std::string name = testing_support::systemTypeName(c.type) + "_";
  if (c.mode == ReportMode::ByZone) {
    name += "Name";
  } else {
    name += c.boxes.isEmpty() ? std::string("NoBox") : c.boxes.join("And").toStdString();
  }
  for (const int item : {c.rpu, c.rpd}) {
    if (item != 0) name += item < 0 ? "_NoItem" : "_Item" + std::to_string(item);
  }
  return name + "_Finds_" + (*c.tags ? c.tags : "Nothing");
}

class ReportFilterCases : public ::testing::TestWithParam<FilterCase>, protected archive_test::ArchiveFixture {};

// The grid has 30 rows and a title cell that must survive. When nothing is found, the grid is cut
// to the title and one empty row. Otherwise it holds one row per tag, plus one trailing empty row
// for the event-type report.
TEST_P(ReportFilterCases, SelectTheRowsOfTheirBoxes) {
  const FilterCase& c = GetParam();
  db.refillCurrentTable(tableRows());
  ReportCriteria criteria;
  criteria.mode = c.mode;
  criteria.checkedBoxes = QSet<QString>(c.boxes.begin(), c.boxes.end());
  criteria.rpuIndex = c.rpu;
  criteria.rpdIndex = c.rpd;
  criteria.name = QString::fromUtf8(c.name);
  platform::TextGrid grid(7, 30);
  grid.setCell(3, 0, "title");
  const ReportOutcome outcome = RunReport(db, reportFilterTable(c.type), criteria, testWords(), grid);

  const QString expected = QString::fromUtf8(c.tags);
  EXPECT_EQ(reportTags(grid), expected);
  EXPECT_EQ(grid.cell(3, 0), "title");
  if (expected.isEmpty()) {
    EXPECT_EQ(outcome, ReportOutcome::NothingFound);
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.rowTexts(1).join(""), "");
  } else {
    EXPECT_EQ(outcome, ReportOutcome::Shown);
    // The event-type report keeps one empty row at its end, the single-query reports none.
    EXPECT_EQ(grid.rows(), expected.size() + (c.mode == ReportMode::ByEvent ? 2 : 1));
  }
}

// Short aliases keep each case of the tables below on one line.
constexpr auto Q = SystemType::Q;
constexpr auto NX = SystemType::NX;
constexpr auto NXM = SystemType::NXM;
constexpr auto Sys = ReportMode::BySystem;
constexpr auto Zone = ReportMode::ByZone;
constexpr auto Ev = ReportMode::ByEvent;

// Pult takes row a (area "ПУЛЬТ") in every window, and Q also takes b (source "пульт"). Unit 3
// takes c but not d ("РПУ #13"), unit 1 takes l and m, and RPD unit 4 matches no row. "OnLine" is
// not a source box, so it selects nothing here.
INSTANTIATE_TEST_SUITE_P(Sources, ReportFilterCases,
                         ::testing::Values(
                             // The Зорган-Q console also takes a source text equal to the word.
                             FilterCase{Q, Sys, {"Pult"}, "ab"}, FilterCase{NX, Sys, {"Pult"}, "a"},
                             FilterCase{NXM, Sys, {"Pult"}, "a"}, FilterCase{Q, Sys, {"Rpu"}, "cdlm", 0},
                             FilterCase{NX, Sys, {"Rpu"}, "cdlm", 0},
                             // No item chosen selects all units.
                             FilterCase{Q, Sys, {"Rpu"}, "cdlm", -1}, FilterCase{NXM, Sys, {"Rpd"}, "efkopuv", 0, -1},
                             // A unit number selects that unit, not those whose number ends in it.
                             FilterCase{Q, Sys, {"Rpu"}, "c", 3}, FilterCase{NX, Sys, {"Rpu"}, "lm", 1},
                             FilterCase{NXM, Sys, {"Rpd"}, "e", 0, 2}, FilterCase{NX, Sys, {"Rpd"}, "f", 0, 12},
                             FilterCase{Q, Sys, {"Rpd"}, "", 0, 4}, FilterCase{Q, Sys, {"Gsm"}, "g"},
                             FilterCase{NXM, Sys, {"unit734"}, "h"},
                             // No source box checked: no query, the no-record outcome.
                             FilterCase{Q, Sys, {}, ""}, FilterCase{NX, Sys, {"OnLine"}, ""}),
                         filterCaseName);

// "КЛАД" and "клад" find "склад" (e, f), and "к%я" finds every "кухня" row. NX looks in both the
// event and the area, so "Включение" takes a and r there but only r under Q. "пользов" takes q
// (area) but not i, whose detail holds the word.
INSTANTIATE_TEST_SUITE_P(Zones, ReportFilterCases,
                         ::testing::Values(FilterCase{Q, Zone, {}, "ef", 0, 0, "КЛАД"},
                                           FilterCase{NXM, Zone, {}, "ef", 0, 0, "клад"},
                                           // An empty name takes every row; a typed "%" is a wildcard.
                                           FilterCase{NXM, Zone, {}, "abcdefghijklmnopqrstuv", 0, 0, ""},
                                           FilterCase{Q, Zone, {}, "ijkopuv", 0, 0, "к%я"},
                                           // Typed quotes are a value, never SQL.
                                           FilterCase{Q, Zone, {}, "", 0, 0, "x' or '1'='1"},
                                           // The Зорган-НХ objects are looked for in the event and the area text.
                                           FilterCase{NX, Zone, {}, "ar", 0, 0, "Включение"},
                                           FilterCase{Q, Zone, {}, "r", 0, 0, "Включение"},
                                           FilterCase{NX, Zone, {}, "s", 0, 0, "Объект 5"},
                                           FilterCase{NX, Zone, {}, "q", 0, 0, "пользов"}),
                         filterCaseName);

// The power trouble box takes e and not t, whose detail only begins with the word. The general
// trouble box takes e, o and v, but not d, l or t, which lie in area "Система". In "eovo", o
// appears once for each box that selects it, in table order.
INSTANTIATE_TEST_SUITE_P(
    Events, ReportFilterCases,
    ::testing::Values(FilterCase{Q, Ev, {"OnLine"}, "i"}, FilterCase{Q, Ev, {"OffLine"}, "j"},
                      FilterCase{NX, Ev, {"Alarm"}, "g"}, FilterCase{NXM, Ev, {"Fire"}, "k"},
                      // The power trouble word must equal the whole detail text.
                      FilterCase{Q, Ev, {"DisrepairPower"}, "e"}, FilterCase{NX, Ev, {"Damage"}, "g"},
                      FilterCase{NXM, Ev, {"RCBlock"}, "l"}, FilterCase{Q, Ev, {"NoConnect"}, "d"},
                      FilterCase{Q, Ev, {"DisrepairGeneral"}, "eov"}, FilterCase{NX, Ev, {"RecoverPower"}, "bf"},
                      FilterCase{Q, Ev, {"RecoverDamage"}, "h"}, FilterCase{NXM, Ev, {"RecoverDamage"}, "h"},
                      FilterCase{NX, Ev, {"RecoverRC"}, "m"}, FilterCase{NXM, Ev, {"RecoverConnect"}, "c"},
                      FilterCase{Q, Ev, {"RecoverDisrepair"}, "fpu"}, FilterCase{NXM, Ev, {"Attention"}, "n"},
                      FilterCase{Q, Ev, {"MainPowerFaultChB"}, "o"}, FilterCase{Q, Ev, {"MainPowerRestChB"}, "u"},
                      FilterCase{Q, Ev, {"BackPowerFaultChB"}, "v"}, FilterCase{Q, Ev, {"BackPowerRestChB"}, "p"},
                      FilterCase{NX, Ev, {"TookByCode"}, "q"}, FilterCase{NX, Ev, {"TurnOnServ"}, "r"},
                      FilterCase{NX, Ev, {"TurnOffServ"}, "s"},
                      // A box the window does not have selects nothing there.
                      FilterCase{NX, Ev, {"Attention"}, ""}, FilterCase{NXM, Ev, {"MainPowerFaultChB"}, ""},
                      // Groups in table order whatever the order of checking; a row two boxes
                      // select is listed in both groups.
                      FilterCase{Q, Ev, {"MainPowerFaultChB", "DisrepairGeneral"}, "eovo"},
                      FilterCase{NXM, Ev, {"Attention", "OnLine", "Fire"}, "ikn"},
                      // A box that finds nothing leaves the numbering of the next one alone.
                      FilterCase{Q, Ev, {"OnLine", "TookByCode", "OffLine"}, "ij"}, FilterCase{Q, Ev, {}, ""}),
    filterCaseName);

// The grid has 100 rows, so a test can fill old text and check that a report clears it.
class ReportRunner : public ::testing::Test, protected archive_test::ArchiveFixture {
 protected:
  ReportOutcome run(const ReportCriteria& criteria, SystemType type = SystemType::Q) {
    return RunReport(db, reportFilterTable(type), criteria, testWords(), grid);
  }
  static ReportCriteria events(const QStringList& boxes) {
    ReportCriteria c;
    c.mode = ReportMode::ByEvent;
    c.checkedBoxes = QSet<QString>(boxes.begin(), boxes.end());
    return c;
  }
  platform::TextGrid grid{7, 100};
};

// Every old row is overwritten or dropped. The OnLine group comes first although it is checked
// second, and "ВЗЯТИЕ 3" matches regardless of case. Title + 5 rows + 1 empty row = 7.
TEST_F(ReportRunner, EventChainNumbersOnAcrossBoxesAndEndsWithOneEmptyRow) {
  std::vector<EventFields> rows;
  for (const char* event : {"Взятие 1", "Снятие 1", "Взятие 2", "Снятие 2", "ВЗЯТИЕ 3"}) {
    rows.push_back({"01.02.08", "10:00:00", QString::fromUtf8(event), "", "", ""});
  }
  db.refillCurrentTable(rows);
  for (int r = 1; r < 100; ++r) grid.setRowTexts(r, {"old", "old", "old", "old", "old", "old", "old"});
  EXPECT_EQ(run(events({"OffLine", "OnLine"})), ReportOutcome::Shown);
  ASSERT_EQ(grid.rows(), 7);
  const QStringList expected = {"Взятие 1", "Взятие 2", "ВЗЯТИЕ 3", "Снятие 1", "Снятие 2"};
  for (int r = 1; r <= 5; ++r) {
    EXPECT_EQ(grid.rowTexts(r), QStringList({QString::number(r), "01.02.08", "10:00:00", expected[r - 1], "", "", ""}));
  }
  EXPECT_EQ(grid.rowTexts(6).join(""), "");
}

// The second run sees the emptied table at once. currentTable is still empty afterwards, so the
// run added no rows.
TEST_F(ReportRunner, ReadsTheTableAsItIsNowAndNeverWritesIt) {
  db.refillCurrentTable(tableRows());
  EXPECT_EQ(run(events({"Fire"})), ReportOutcome::Shown);
  db.refillCurrentTable(std::vector<EventFields>{});
  EXPECT_EQ(run(events({"Fire"})), ReportOutcome::NothingFound);
  EXPECT_EQ(grid.rows(), 2);
  EXPECT_TRUE(db.currentTable().empty());
}

// 4096 bytes of 'x' are not a database, so the engine's error propagates as an exception rather
// than a nothing-found outcome.
TEST_F(ReportRunner, UnreadableDatabaseStopsTheRunWithTheEnginesError) {
  QFile file(db.path());
  QDir().mkpath(QFileInfo(db.path()).absolutePath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(4096, 'x'));
  file.close();
  EXPECT_THROW(run(events({"Fire"})), platform::sqlite::Error);
}

// A case with year 0 expects eventDate to give no date.
struct DateCase {
  const char* name;
  const char* text;
  int year = 0;  // 0: no date
  int month = 0;
  int day = 0;
};

class EventDates : public ::testing::TestWithParam<DateCase> {};

// A two- or three-digit year is taken as 2000 plus the year: "99" gives 2099 and "165" gives 2165.
TEST_P(EventDates, ReadDayMonthAndYearOfTheCentury) {
  const DateCase& c = GetParam();
  const std::optional<QDate> date = eventDate(QString::fromUtf8(c.text));
  if (c.year == 0) {
    EXPECT_FALSE(date.has_value()) << c.text;
  } else {
    EXPECT_EQ(date, QDate(c.year, c.month, c.day)) << c.text;
  }
}

// The separators '.', '/' and '-' are all read. Impossible days (29.02.07, 31.04.08, day 0, month
// 13), trailing text, fewer than three parts and words give no date.
INSTANTIATE_TEST_SUITE_P(
    Texts, EventDates,
    ::testing::Values(DateCase{"Points", "31.12.07", 2007, 12, 31}, DateCase{"Slashes", "01/01/08", 2008, 1, 1},
                      DateCase{"Dashes", "29-02-08", 2008, 2, 29}, DateCase{"Year99", "05.06.99", 2099, 6, 5},
                      DateCase{"Year00", "05.06.00", 2000, 6, 5}, DateCase{"ThreeDigitYear", "01.01.165", 2165, 1, 1},
                      DateCase{"NoLeapDay", "29.02.07", 0}, DateCase{"NoSuchDay", "31.04.08", 0},
                      DateCase{"NoSuchMonth", "01.13.08", 0}, DateCase{"DayZero", "00.01.08", 0},
                      DateCase{"Empty", "", 0}, DateCase{"SeparatorsOnly", "..", 0}, DateCase{"TwoParts", "1.2", 0},
                      DateCase{"TextAfter", "01.02.08 10", 0}, DateCase{"Word", "дата", 0}),
    testing_support::byName);

// A bound is written as {day, month, year}, as text the way the window's boxes hold it.
struct PeriodCase {
  const char* name;
  ReportDay from;
  ReportDay to;
  const char* taken;  // letters of the rows below that the period takes
};

// a 01.01.07, b 15.06.07, c 31.12.07, d 01.01.08, e 28.02.08, f 05.06.99, g 31.12.06
const char* const kPeriodDates[] = {"01.01.07", "15.06.07", "31.12.07", "01.01.08", "28.02.08", "05.06.99", "31.12.06"};

class PeriodReport : public ::testing::TestWithParam<PeriodCase>, protected archive_test::ArchiveFixture {};

// Rows a to g are dated from kPeriodDates and all carry the same event. A period report is shown
// even when it takes nothing, and it adds no trailing empty row.
TEST_P(PeriodReport, TakesTheRowsDatedInsideBothBoundsInclusive) {
  const PeriodCase& c = GetParam();
  std::vector<EventFields> rows;
  for (int i = 0; i < 7; ++i) {
    rows.push_back({kPeriodDates[i], QString(QChar(u'a' + i)), "Тревога", "", "", ""});
  }
  db.refillCurrentTable(rows);
  ReportCriteria criteria;
  criteria.mode = ReportMode::ByDate;
  criteria.from = c.from;
  criteria.to = c.to;
  platform::TextGrid grid(7, 40);
  EXPECT_EQ(RunReport(db, reportFilterTable(SystemType::NX), criteria, testWords(), grid), ReportOutcome::Shown);
  EXPECT_EQ(reportTags(grid), QString::fromUtf8(c.taken));
  // Exactly the taken rows below the title row, also when none is taken.
  EXPECT_EQ(grid.rows(), static_cast<int>(std::strlen(c.taken)) + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, PeriodReport,
    ::testing::Values(PeriodCase{"WholeYear", {"01", "01", "07"}, {"31", "12", "07"}, "abc"},
                      PeriodCase{"InsideTheYear", {"02", "01", "07"}, {"30", "12", "07"}, "b"},
                      // Across the turn of a year, and a day alone.
                      PeriodCase{"AcrossTheYearEnd", {"31", "12", "07"}, {"01", "01", "08"}, "cd"},
                      PeriodCase{"OneDay", {"28", "02", "08"}, {"28", "02", "08"}, "e"},
                      // Years compare as years of one century: 99 lies after 08, 06 before 07.
                      PeriodCase{"Years06To15", {"01", "01", "06"}, {"31", "12", "15"}, "abcdeg"},
                      PeriodCase{"Years09To99", {"01", "01", "09"}, {"31", "12", "99"}, "f"},
                      // The lower bound after the upper one takes nothing and still shows the page.
                      PeriodCase{"FromAfterTo", {"31", "12", "07"}, {"01", "01", "07"}, ""}),
    testing_support::byName);

// With only the lower bound set, the run throws ReportDateError after it has cut the grid to the
// title and one empty row. An impossible upper day (31.02.08) throws as well.
TEST_F(ReportRunner, PeriodWithoutAChosenBoundStopsBeforeAnyRow) {
  db.refillCurrentTable(tableRows());
  ReportCriteria criteria;
  criteria.mode = ReportMode::ByDate;
  criteria.from = {"01", "01", "07"};
  grid.setCell(1, 5, "old");
  EXPECT_THROW(run(criteria), ReportDateError);
  EXPECT_EQ(grid.rows(), 2);
  EXPECT_EQ(grid.rowTexts(1).join(""), "");
  criteria.to = {"31", "02", "08"};  // no such day
  EXPECT_THROW(run(criteria), ReportDateError);
}

// Row c has an empty date. The run throws on it after rows a and b are already in the grid, and
// row d is never reached.
TEST_F(ReportRunner, PeriodStopsAtARowThatHoldsNoDateKeepingTheRowsBefore) {
  db.refillCurrentTable(std::vector<EventFields>{{"01.01.08", "a", "", "", "", ""},
                                                 {"02.01.08", "b", "", "", "", ""},
                                                 {"", "c", "Объект", "", "", ""},
                                                 {"03.01.08", "d", "", "", "", ""}});
  ReportCriteria criteria;
  criteria.mode = ReportMode::ByDate;
  criteria.from = {"01", "01", "08"};
  criteria.to = {"31", "12", "08"};
  try {
    run(criteria);
    ADD_FAILURE() << "no error";
  } catch (const ReportDateError& e) {
    // The message quotes the offending date text, here the empty one.
    EXPECT_STREQ(e.what(), "'' не является датой");
  }
  EXPECT_EQ(reportTags(grid), "ab");
}

}  // namespace
