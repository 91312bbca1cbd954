/*
 * Checks the journal event filter against two small text grids: one journal with a row for each
 * case the criteria tell apart, and one with the event and detail texts of every event code. The
 * parameterised cases tick switches and boxes on a default EventFilter, pass its corrected() copy
 * to FilterJournal and compare the returned 1-based journal rows, which come out once each and in
 * journal order. Further tests cover how corrected() raises reversed upper bounds, that
 * AnyFilterChecked reads only the switches, how FillReport copies and renumbers hits under the
 * titles, and the helpers that cut the section out of an area text and read a two-digit date.
 */
#include <gtest/gtest.h>

#include <functional>

#include "desk/filter/EventFilter.h"
#include "platform/TextGrid.h"
#include "support/CaseNames.h"

namespace desk {
namespace {

// Column titles of the journal, leading spaces included; FillReport writes exactly these into row
// 0 of every report, and journalHeaderTexts() must return the same list.
const QStringList kTitles{"   №",
                          "   Дата",
                          "  Время",
                          "         Cобытие",
                          "       Область события",
                          "  Детализация события",
                          " Источник события"};

// A journal of one row per case the criteria tell apart.
const std::vector<QStringList> kRows{
    /* 1 */ {" 1", "28.12.08", "10:00:00", "Включение питания:", "пульт", " ", ""},
    /* 2 */ {" 2", "31.12.08", "10:00:00", "Взят", "раздел №1 (кухня)", "по коду №7", ""},
    /* 3 */ {" 3", "01.01.09", "10:00:00", "Тревога", "раздел №3 ", "Тревога:", "РПД №5"},
    /* 4 */ {" 4", "03.01.09", "10:00:00", "Неисправность", "системы", "Вскрытие:", "РПУ №2"},
    /* 5 */ {" 5", "04.01.09", "10:00:00", "Тревога", "раздел №15 (гараж)", "Вскрытие", "РПУ №1"},
    /* 6 */ {" 6", "31.02.09", "10:00:00", "Неисправность", "системы", "Нет связи:", "GSM"},
    /* 7 */ {" 7", "05.03.09", "10:00:00", "Взят автоматически", "раздел №3 (зал)", "Автовзятие", ""},
    /* 8 */ {" 8", " ", "!!!", "ВОЗМОЖНА", "ПОТЕРЯ СОБЫТИЙ", "ЗА ПЕРИОД", "1-2 дн.    !!!"},
    /* 9 */ {" 9", "xx.01.09", "10:00:00", "Снят", "раздел №1 ", "по ключу ТМ №2", "РПД №3"},
};

const platform::TextGrid& journal() {
  static platform::TextGrid grid(7, static_cast<int>(kRows.size()) + 1);
  grid.setRowTexts(0, kTitles);
  for (std::size_t i = 0; i < kRows.size(); ++i) grid.setRowTexts(static_cast<int>(i) + 1, kRows[i]);
  return grid;
}

// Period list positions for dd.mm.yyyy from and to.
PeriodChoice period(int d1, int m1, int y1, int d2, int m2, int y2) {
  // Days and months count from 1 and years from 2006 in the choice lists, so period(28, 12, 2008,
  // 3, 1, 2009) gives {27, 11, 2, 2, 0, 3}.
  return {d1 - 1, m1 - 1, y1 - 2006, d2 - 1, m2 - 1, y2 - 2006};
}

// One case: its name, a setter applied to a default-constructed filter, and the journal rows
// expected back.
struct FilterCase {
  const char* name;
  std::function<void(EventFilter&)> set;
  std::vector<int> rows;
};

class FilterJournalTest : public ::testing::TestWithParam<FilterCase> {};

// The filter is corrected before use, so the cases with reversed bounds see the raised upper bound
// that corrected() produces, not the values as set.
TEST_P(FilterJournalTest, SelectsTheUnionOfTheTickedCriteria) {
  EventFilter filter;
  GetParam().set(filter);
  EXPECT_EQ(FilterJournal(filter.corrected(), journal()), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterJournalTest,
    ::testing::Values(FilterCase{"NothingTicked", [](EventFilter&) {}, {}},
                      FilterCase{"ZoneOneOrAlarmEachOnceInOrder",
                                 [](EventFilter& f) {
                                   // With both switches on the result is the union: rows 2 and 9
                                   // for section 1 and row 3 for the alarm, each listed once and
                                   // in journal order.
                                   f.byZone = f.byEvent = true;
                                   // zones is zero-based: index 0 stands for section №1.
                                   f.zones[0] = true;
                                   f.events[static_cast<std::size_t>(EventBox::Alarm)] = true;
                                 },
                                 {2, 3, 9}},
                      FilterCase{"SectionWithAndWithoutRoomName",
                                 [](EventFilter& f) {
                                   f.byZone = true;
                                   // Index 2 stands for section №3, matching both the bare area
                                   // text of row 3 and the text of row 7 that carries a room name
                                   // in brackets.
                                   f.zones[2] = true;
                                 },
                                 {3, 7}},
                      FilterCase{"FifteenIsNotOne",
                                 [](EventFilter& f) {
                                   f.byZone = true;
                                   // Index 14 stands for section №15, and only row 5 matches: the
                                   // number is compared whole, so rows 2 and 9 of section №1 are
                                   // not picked up.
                                   f.zones[14] = true;
                                 },
                                 {5}},
                      FilterCase{"SwitchOffIgnoresItsBoxes",
                                 [](EventFilter& f) {
                                   // Every box is ticked but no switch, so nothing is selected: a
                                   // box counts only while its switch is on.
                                   f.zones.fill(true);
                                   f.events.fill(true);
                                 },
                                 {}},
                      FilterCase{"ConsoleInAreaOrSource", [](EventFilter& f) { f.bySystem = f.pult = true; }, {1}},
                      FilterCase{"RpuByNumber",
                                 [](EventFilter& f) {
                                   // rpuN is zero-based: index 1 picks the source with №2 in row
                                   // 4, not the №1 source of row 5.
                                   f.bySystem = f.rpu = true;
                                   f.rpuN[1] = true;
                                 },
                                 {4}},
                      FilterCase{"RpdRangeRaisedToItsStart",
                                 [](EventFilter& f) {
                                   // rpdFrom above rpdTo: corrected() raises rpdTo to 4, giving
                                   // the range 4..4.
                                   f.bySystem = f.rpd = true;
                                   // Position 4 stands for the РПД source №5, so the raised range
                                   // selects row 3 alone.
                                   f.rpdFrom = 4;
                                   f.rpdTo = 2;
                                 },
                                 {3}},
                      FilterCase{"RpdRange",
                                 [](EventFilter& f) {
                                   f.bySystem = f.rpd = true;
                                   // The range is inclusive, covering sources №3 to №5, which
                                   // gives rows 9 and 3, reported in journal order as 3, 9.
                                   f.rpdFrom = 2;
                                   f.rpdTo = 4;
                                 },
                                 {3, 9}},
                      FilterCase{"Gsm", [](EventFilter& f) { f.bySystem = f.gsm = true; }, {6}},
                      FilterCase{"PeriodAcrossTheYearEnd",
                                 [](EventFilter& f) {
                                   f.byDate = true;
                                   // The period 28.12.2008 to 03.01.2009 crosses the year end;
                                   // rows 1 to 4 lie inside, and row 5 of 04.01.09 falls one day
                                   // past the inclusive to date.
                                   f.period = period(28, 12, 2008, 3, 1, 2009);
                                 },
                                 {1, 2, 3, 4}},
                      FilterCase{"DaysAreNotCheckedAgainstTheMonth",
                                 [](EventFilter& f) {
                                   f.byDate = true;
                                   // The period 01.02 to 05.03.2009 takes row 6 dated 31.02.09, a
                                   // day that February does not have, and row 7 on the inclusive
                                   // end date.
                                   f.period = period(1, 2, 2009, 5, 3, 2009);
                                 },
                                 {6, 7}},
                      FilterCase{"ToBeforeFromIsOneDay",
                                 [](EventFilter& f) {
                                   f.byDate = true;
                                   // The to date lies before the from date; corrected() raises it
                                   // to 05.03.2009, leaving a one-day period that holds row 7
                                   // only.
                                   f.period = period(5, 3, 2009, 1, 3, 2009);
                                 },
                                 {7}},
                      FilterCase{"TakeOnAndAutomatic",
                                 [](EventFilter& f) {
                                   f.byEvent = true;
                                   // OnLine matches the plain take-on event of row 2 and the
                                   // automatic one of row 7.
                                   f.events[static_cast<std::size_t>(EventBox::OnLine)] = true;
                                 },
                                 {2, 7}},
                      FilterCase{"OpeningOnlyWithItsColon",
                                 [](EventFilter& f) {
                                   f.byEvent = true;
                                   // Damage needs the detail text with its trailing colon: row 4
                                   // matches, while row 5, whose detail has no colon, does not.
                                   f.events[static_cast<std::size_t>(EventBox::Damage)] = true;
                                 },
                                 {4}},
                      FilterCase{"MarkerAndBadDateNeverSelected",
                                 [](EventFilter& f) {
                                   f.byDate = true;
                                   // From 2006 to 2010 every readable date is inside, yet row 8
                                   // with a blank date and row 9 with "xx" as its day never come
                                   // back, since their date cells do not hold two digits in each
                                   // field.
                                   f.period = period(1, 1, 2006, 31, 12, 2010);
                                 },
                                 {1, 2, 3, 4, 5, 6, 7}}),
    testing_support::byName);

// A reversed upper bound is raised to the lower one as a whole: rpdTo 2 becomes 4, and the to date
// 05.03.2008 becomes the full from date 10.06.2009, day and month included.
TEST(EventFilterTest, CorrectionsBringTheUpperBoundsUpAndShowInTheChoice) {
  EventFilter f;
  f.byDate = f.bySystem = f.rpd = true;
  f.rpdFrom = 4;
  f.rpdTo = 2;
  f.period = period(10, 6, 2009, 5, 3, 2008);
  const EventFilter c = f.corrected();
  EXPECT_EQ(c.rpdTo, 4);
  EXPECT_EQ(c.period, period(10, 6, 2009, 10, 6, 2009));
  // A later year keeps an earlier month and day.
  f.period = period(10, 6, 2009, 5, 3, 2010);
  EXPECT_EQ(f.corrected().period, f.period);
  // Bounds of criteria not ticked stay as chosen.
  f.byDate = f.rpd = false;
  f.period = period(10, 6, 2009, 5, 3, 2008);
  EXPECT_EQ(f.corrected(), f);
}

// All zone boxes ticked with no switch still gives false, and one switch on its own gives true.
TEST(EventFilterTest, AnyFilterCheckedLooksAtTheSwitchesOnly) {
  EventFilter f;
  f.zones.fill(true);
  EXPECT_FALSE(f.AnyFilterChecked());
  f.byDate = true;
  EXPECT_TRUE(f.AnyFilterChecked());
}

// The report starts with 15 rows and is resized to the title row plus one row per hit; each hit
// keeps its journal texts except column 0, which is renumbered from 1 with three leading spaces.
TEST(FillReportTest, RowsRenumberedUnderTheTitles) {
  platform::TextGrid report(7, 15);
  FillReport(journal(), {3, 7}, report);
  // Two hits, journal rows 3 and 7, plus the title row give 3 rows.
  ASSERT_EQ(report.rows(), 3);
  EXPECT_EQ(report.rowTexts(0), kTitles);
  // Journal row 3 is copied whole, except that its number " 3" becomes "   1".
  EXPECT_EQ(report.rowTexts(1),
            QStringList({"   1", "01.01.09", "10:00:00", "Тревога", "раздел №3 ", "Тревога:", "РПД №5"}));
  // cell takes the column first and the row second: column 0 of report row 2 holds the new number
  // of journal row 7, and column 1 its date.
  EXPECT_EQ(report.cell(0, 2), "   2");
  EXPECT_EQ(report.cell(1, 2), "05.03.09");
  EXPECT_FALSE(IsEmptyReport(report));
}

// With no hits the report keeps two rows: row 1 holds the number "   1" and repeats the titles in
// its other columns, and IsEmptyReport recognises that shape.
TEST(FillReportTest, NothingFoundRepeatsTheTitlesInRowOne) {
  platform::TextGrid report(7, 15);
  FillReport(journal(), {}, report);
  ASSERT_EQ(report.rows(), 2);
  EXPECT_EQ(report.cell(0, 1), "   1");
  EXPECT_EQ(report.rowTexts(1).mid(1), kTitles.mid(1));
  EXPECT_TRUE(IsEmptyReport(report));
  // A freshly made two-row grid also counts as empty.
  const platform::TextGrid blank(7, 2);
  EXPECT_TRUE(IsEmptyReport(blank));
}

// The source grid has no titles in its row 0 and the report's row 0 holds other text, yet row 0
// ends up as kTitles, so the titles do not come from the journal grid.
TEST(FillReportTest, EverySearchWritesTheTitlesIntoRowZero) {
  platform::TextGrid untitled(7, 3);
  untitled.setRowTexts(1, kRows[0]);
  platform::TextGrid report(7, 2);
  report.setRowTexts(0, {"x", "x", "x", "x", "x", "x", "x"});
  FillReport(untitled, {1}, report);
  EXPECT_EQ(report.rowTexts(0), kTitles);
  EXPECT_EQ(journalHeaderTexts(), kTitles);
}

// 5000 rows all match the console area and the one-day period 01.01.2009; the report grows to 5001
// rows, and the last number "   5000" shows the three leading spaces stay whatever the number's
// length.
TEST(FillReportTest, NoLimitOnTheNumberOfHits) {
  platform::TextGrid big(7, 5001);
  for (int r = 1; r < big.rows(); ++r) big.setRowTexts(r, {"", "01.01.09", "", "", "пульт", "", ""});
  EventFilter f;
  // The filter is used uncorrected here; with both criteria on, every row meets each of them.
  f.bySystem = f.pult = f.byDate = true;
  f.period = period(1, 1, 2009, 1, 1, 2009);
  platform::TextGrid report(7, 2);
  FillReport(big, FilterJournal(f, big), report);
  EXPECT_EQ(report.rows(), 5001);
  EXPECT_EQ(report.cell(0, 5000), "   5000");
}

// Event and detail texts of every event code the panel writes, code c in row c + 1.
const std::vector<std::pair<QString, QString>> kCodeTexts{
    {"Включение питания:", " "},
    {"Взят", "по коду №1"},
    {"Взят #", "по коду №1"},
    {"Снят", "по коду №1"},
    {"Взят", "по ключу ТМ №1"},
    {"Снят", "по ключу ТМ №1"},
    {"Взят автоматически", "Автовзятие"},
    {"Неисправность", "Неисправность питания:"},
    {"Неисправность", "Вскрытие:"},
    {"Неисправность", "Нет связи:"},
    {"Неисправность", "Неисправность общая:"},
    {"Восстановление", "Восстановление питания:"},
    {"Восстановление", "Восстановление вскрытия:"},
    {"Восстановление", "Восстановление связи:"},
    {"Восстановление", "Восстановление неисправности:"},
    {"Внимание", "Внимание:"},
    {"Тревога", "Тревога:"},
    {"Тревога", "Вскрытие:"},
    {"Тревога", "Нет связи:"},
    {"Пожар", "Пожар:"},
    {"Неисправность", "Неисправность питания:"},
    {"Неисправность", "Вскрытие:"},
    {"Неисправность", "Неисправность питания:"},
    {"Неисправность", "Вскрытие:"},
    {"Неисправность ", "Блокировка радиоканала:"},
    {"Неисправность", "Нет связи:"},
    {"Неисправность", "Неисправность №3"},
    {"Неисправность ", "Нет SIM карты:"},
    {"Неисправность ", "Нет PIN кода:"},
    {"Неисправность ", "Нет сети:"},
    {"Восстановление", "Восстановление питания:"},
    {"Восстановление", "Восстановление вскрытия:"},
    {"Восстановление", "Восстановление питания:"},
    {"Восстановление", "Восстановление вскрытия:"},
    {"Восстановление", "Восстановление радиоканала:"},
    {"Восстановление", "Восстановление связи:"},
    {"Восстановление", "Восстановление связи:"},
    {"Восстановление", "Восстановление неиспр.:"},
    {"Тревога", "Вскрытие"},
    {"Тревога", "Вскрытие"},
    {"Тревога", "Блокировка радиоканала"},
    {"Тревога", "Нет связи:"},
};

// Gives row c + 1 the event and detail texts of code c, with one readable date and the system
// area, so only the event boxes tell rows apart; codes with the same texts, such as 8, 21 and 23,
// are selected together.
const platform::TextGrid& everyCodeJournal() {
  static platform::TextGrid grid(7, static_cast<int>(kCodeTexts.size()) + 1);
  grid.setRowTexts(0, kTitles);
  for (std::size_t c = 0; c < kCodeTexts.size(); ++c) {
    grid.setRowTexts(static_cast<int>(c) + 1,
                     {"", "01.01.09", "10:00:00", kCodeTexts[c].first, "системы", kCodeTexts[c].second, ""});
  }
  return grid;
}

// One box and the codes it selects on its own; the test turns each code into its journal row by
// adding 1.
struct EventBoxCase {
  const char* name;
  EventBox box;
  std::vector<int> codes;  // the event codes whose rows the box alone selects
};

class EventBoxTest : public ::testing::TestWithParam<EventBoxCase> {};

TEST_P(EventBoxTest, SelectsTheRowsOfItsTexts) {
  EventFilter f;
  f.byEvent = true;
  f.events[static_cast<std::size_t>(GetParam().box)] = true;
  std::vector<int> rows;
  // Code 16, for example, is expected as journal row 17.
  for (int code : GetParam().codes) rows.push_back(code + 1);
  EXPECT_EQ(FilterJournal(f, everyCodeJournal()), rows);
}

// Damage selects every row whose detail is the opening text with its colon, whether the event is a
// fault (codes 8, 21, 23) or an alarm (17); NoConnect likewise takes codes 9, 18, 25 and 41 by
// their shared detail.
INSTANTIATE_TEST_SUITE_P(Boxes, EventBoxTest,
                         ::testing::Values(EventBoxCase{"OnLine", EventBox::OnLine, {1, 2, 4, 6}},
                                           EventBoxCase{"OffLine", EventBox::OffLine, {3, 5}},
                                           EventBoxCase{"Alarm", EventBox::Alarm, {16}},
                                           EventBoxCase{"Fire", EventBox::Fire, {19}},
                                           EventBoxCase{"DisrepairPower", EventBox::DisrepairPower, {7, 20, 22}},
                                           EventBoxCase{"Damage", EventBox::Damage, {8, 17, 21, 23}},
                                           EventBoxCase{"RCBlock", EventBox::RCBlock, {40}},
                                           EventBoxCase{"NoConnect", EventBox::NoConnect, {9, 18, 25, 41}},
                                           EventBoxCase{"DisrepairGeneral", EventBox::DisrepairGeneral, {10}},
                                           EventBoxCase{"RecoverPower", EventBox::RecoverPower, {11, 30, 32}},
                                           EventBoxCase{"RecoverDamage", EventBox::RecoverDamage, {12, 31, 33}},
                                           EventBoxCase{"RecoverRC", EventBox::RecoverRC, {34}},
                                           EventBoxCase{"RecoverConnect", EventBox::RecoverConnect, {13, 35, 36}},
                                           EventBoxCase{"RecoverDisrepair", EventBox::RecoverDisrepair, {14}},
                                           EventBoxCase{"Attention", EventBox::Attention, {15}}),
                         testing_support::byName);

// With every box ticked, codes 0, 24, 26 to 29 and 37 to 39 stay out, the same codes that none of
// the single-box cases above selects.
TEST(AllEventBoxesTest, LeaveOutTheCodesNoBoxNames) {
  EventFilter f;
  f.byEvent = true;
  f.events.fill(true);
  std::vector<int> rows;
  for (int code = 0; code < static_cast<int>(kCodeTexts.size()); ++code) {
    const bool leftOut =
        code == 0 || code == 24 || (code >= 26 && code <= 29) || code == 37 || code == 38 || code == 39;
    if (!leftOut) rows.push_back(code + 1);
  }
  EXPECT_EQ(FilterJournal(f, everyCodeJournal()), rows);
}

struct AreaCase {
  const char* name;
  const char* area;
  const char* section;
};

class AreaSectionTest : public ::testing::TestWithParam<AreaCase> {};

// The part kept is the section with its number at the start of the text: a bracketed room name is
// cut off together with the space before it, a text without one comes back as given, trailing
// space included, and a text with no number there, or none at the start, gives an empty string.
TEST_P(AreaSectionTest, SectionPartOfTheArea) {
  EXPECT_EQ(AreaSection(QString::fromUtf8(GetParam().area)), GetParam().section);
}

INSTANTIATE_TEST_SUITE_P(Areas, AreaSectionTest,
                         ::testing::Values(AreaCase{"RoomName", "раздел №5 (кухня)", "раздел №5"},
                                           AreaCase{"NoRoomName", "раздел №5 ", "раздел №5 "},
                                           AreaCase{"TwoDigits", "раздел №15 (гараж)", "раздел №15"},
                                           AreaCase{"NoNumber", "раздел №", ""}, AreaCase{"System", "системы", ""},
                                           AreaCase{"NotAtTheStart", "пульт раздел №1", ""}, AreaCase{"Empty", "", ""}),
                         testing_support::byName);

// Each field is read as two digits in the dd.mm.yy places, giving 5, 12 and 9 for "05.12.09"; a
// blank cell, a one-digit year or a letter among the month digits gives a result that tests false.
TEST(CellDateTest, TwoDigitsAtFixedPlaces) {
  EXPECT_EQ(CellDay("05.12.09"), 5);
  EXPECT_EQ(CellMonth("05.12.09"), 12);
  EXPECT_EQ(CellYear("05.12.09"), 9);
  EXPECT_FALSE(CellDay(" "));
  EXPECT_FALSE(CellYear("05.12.9"));
  EXPECT_FALSE(CellMonth("05.1a.09"));
}

}  // namespace
}  // namespace desk
