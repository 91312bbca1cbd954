/*
 * Exercises the filter page of the main window against a journal of three events. Each test first
 * calls window() to build a fresh form and fill its journal grid. It then clicks filter switches
 * and boxes found by object name and checks which boxes end up ticked and enabled. Search tests
 * also check the report grid and the status line. box() and ticked() read m_window, so window()
 * must run before either of them.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include "DeskWindowFixture.h"
#include "desk/window/MainForm.h"

namespace desk {
namespace {

class FilterPageTest : public testing::DeskWindowFixture {
 protected:
  // Replaces any earlier window and sets four journal rows: row 0 is the header and rows 1 to 3
  // are events. Row 1 is an arming in section 1, row 2 an alarm in section 2 from RPD 5, and row 3
  // an alarm in section 1 from RPD 3.
  TMainForm& window() {
    m_window = std::make_unique<TMainForm>(context(), ReceptionDevices{});
    platform::TextGrid& j = m_window->journalGrid();
    j.setRows(4);
    j.setRowTexts(1, {" 1", "01.12.09", "10:00:00", "Взят", "раздел №1 ", "по коду №1", ""});
    j.setRowTexts(2, {" 2", "02.12.09", "10:00:00", "Тревога", "раздел №2 ", "Тревога:", "РПД №5"});
    j.setRowTexts(3, {" 3", "03.12.09", "10:00:00", "Тревога", "раздел №1 ", "Тревога:", "РПД №3"});
    return *m_window;
  }
  QCheckBox* box(const char* name) { return find<QCheckBox>(*m_window, name); }
  // Returns only the checked names, in the order they were passed, so the expected list must
  // follow that same order.
  QStringList ticked(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* n : names) {
      if (box(n)->isChecked()) out.append(QString::fromLatin1(n));
    }
    return out;
  }

  std::unique_ptr<TMainForm> m_window;
};

// Turning ByZone on ticks only Zone1. ZoneAll ticks every zone, and unticking it goes back to
// Zone1 alone rather than to none.
TEST_F(FilterPageTest, SectionsSwitchTicksSectionOneAndClearsAll) {
  TMainForm& w = window();
  box("ByZone")->click();
  EXPECT_TRUE(find<QPushButton>(w, "RunSearch")->isEnabled());
  EXPECT_TRUE(box("Zone16")->isEnabled());
  EXPECT_EQ(ticked({"ZoneAll", "Zone1", "Zone2", "Zone16"}), QStringList({"Zone1"}));

  box("ZoneAll")->click();
  EXPECT_EQ(ticked({"ZoneAll", "Zone1", "Zone2", "Zone16"}), QStringList({"ZoneAll", "Zone1", "Zone2", "Zone16"}));
  box("ZoneAll")->click();
  EXPECT_EQ(ticked({"ZoneAll", "Zone1", "Zone2", "Zone16"}), QStringList({"Zone1"}));

  // ZoneAll is ticked again before ByZone is switched off, so the checks show that the switch
  // clears even a full selection and disables the run button.
  box("ZoneAll")->click();
  box("ByZone")->click();
  EXPECT_TRUE(ticked({"ZoneAll", "Zone1", "Zone2", "Zone16"}).isEmpty());
  EXPECT_FALSE(box("Zone1")->isEnabled());
  EXPECT_FALSE(box("ZoneAll")->isEnabled());
  EXPECT_FALSE(find<QPushButton>(w, "RunSearch")->isEnabled());
}

// BySystem ticks Pult, Rpu ticks only Rpu1, and Rpd enables the range lists. Rpu3 is ticked by
// hand so that switching off has a ticked box to clear.
TEST_F(FilterPageTest, ClearingSystemClearsAndDisablesItsBoxesThroughTheirHandlers) {
  TMainForm& w = window();
  box("BySystem")->click();
  EXPECT_TRUE(box("Pult")->isChecked());
  box("Rpu")->click();
  box("Rpd")->click();
  EXPECT_EQ(ticked({"Rpu1", "Rpu2"}), QStringList({"Rpu1"}));
  EXPECT_TRUE(find<QComboBox>(w, "Rpd1")->isEnabled());
  box("Rpu3")->click();

  box("BySystem")->click();
  for (const char* name : {"Pult", "Rpu", "Rpd", "Gsm", "Rpu1", "Rpu3"}) {
    EXPECT_FALSE(box(name)->isChecked()) << name;
    EXPECT_FALSE(box(name)->isEnabled()) << name;
  }
  for (const char* name : {"Rpd1", "Rpd2", "from", "to"}) EXPECT_FALSE(find<QWidget>(w, name)->isEnabled()) << name;
}

TEST_F(FilterPageTest, EventAndPeriodSwitches) {
  TMainForm& w = window();
  box("ByEvent")->click();
  EXPECT_TRUE(box("OnLine")->isChecked());
  EXPECT_TRUE(box("Attention")->isEnabled());
  box("Alarm")->click();
  box("ByEvent")->click();
  EXPECT_FALSE(box("Alarm")->isChecked());
  EXPECT_FALSE(box("Alarm")->isEnabled());

  // Index 9 of the day list reads "10". After ByDate is switched off the list is disabled but
  // keeps that choice.
  box("ByDate")->click();
  EXPECT_TRUE(find<QComboBox>(w, "YearTo")->isEnabled());
  find<QComboBox>(w, "DateFrom")->setCurrentIndex(9);
  box("ByDate")->click();
  EXPECT_FALSE(find<QComboBox>(w, "YearTo")->isEnabled());
  EXPECT_EQ(find<QComboBox>(w, "DateFrom")->currentText(), "10");
}

// Zone1 stays ticked from ByZone, OnLine is unticked and Alarm is ticked. Row 1 matches only the
// zone, row 2 only the event, and row 3 both. All three are found, so the filters are joined as a
// union.
TEST_F(FilterPageTest, SearchShowsTheUnionOnTheReportPage) {
  TMainForm& w = window();
  box("ByZone")->click();
  box("ByEvent")->click();
  box("OnLine")->click();
  box("Alarm")->click();
  find<QPushButton>(w, "RunSearch")->click();

  auto* pages = find<QTabWidget>(w, "PageControl1");
  EXPECT_TRUE(pages->isTabVisible(2));
  EXPECT_EQ(pages->currentIndex(), 2);
  EXPECT_TRUE(find<QPushButton>(w, "SaveAsButton")->isEnabled());
  EXPECT_FALSE(find<QPushButton>(w, "SaveButton")->isEnabled());
  ASSERT_EQ(w.reportGrid().rows(), 4);
  EXPECT_EQ(w.reportGrid().cell(1, 2), "02.12.09");
  // cell takes column then row. The report renumbers its rows with the header's padding rather
  // than copying the journal's " 3".
  EXPECT_EQ(w.reportGrid().cell(0, 3), "   3");
  EXPECT_EQ(w.statusText(), "После фильтрации найдено 3 событий");
}

// Pult is unticked, leaving only the RPD range. The range goes from "05" down to "03", and the
// search raises the upper bound to "05", so only row 2 (RPD 5) matches.
TEST_F(FilterPageTest, CorrectedRpdRangeShowsAndNothingFoundSaysZero) {
  TMainForm& w = window();
  box("BySystem")->click();
  box("Pult")->click();
  box("Rpd")->click();
  find<QComboBox>(w, "Rpd1")->setCurrentIndex(4);
  find<QComboBox>(w, "Rpd2")->setCurrentIndex(2);
  w.RunSearchClick();
  EXPECT_EQ(find<QComboBox>(w, "Rpd2")->currentText(), "05");
  ASSERT_EQ(w.reportGrid().rows(), 2);
  EXPECT_EQ(w.reportGrid().cell(6, 1), "РПД №5");
  EXPECT_EQ(w.statusText(), "После фильтрации найдено 1 событий");

  // Moves the range start above every source in the journal. Nothing is found, yet the grid keeps
  // two rows, and its second row shows the date header text.
  find<QComboBox>(w, "Rpd1")->setCurrentIndex(100);
  w.RunSearchClick();
  EXPECT_EQ(w.reportGrid().rows(), 2);
  EXPECT_EQ(w.reportGrid().cell(1, 1), "   Дата");
  EXPECT_EQ(w.statusText(), "После фильтрации найдено 0 событий");
}

TEST_F(FilterPageTest, AHitWithoutADateIsCountedAsFound) {
  TMainForm& w = window();
  // A row of a hand-made event file: no date, but an alarm.
  w.journalGrid().setRowTexts(1, {"1", "", "", "Тревога", "раздел №4 ", "Тревога:", ""});
  // Zone1 is unticked and Zone4 ticked, so only the replaced row in section 4 matches even though
  // it has no date.
  box("ByZone")->click();
  find<QCheckBox>(w, "Zone1")->click();
  find<QCheckBox>(w, "Zone4")->click();
  w.RunSearchClick();
  ASSERT_EQ(w.reportGrid().rows(), 2);
  EXPECT_EQ(w.reportGrid().cell(5, 1), "Тревога:");
  EXPECT_EQ(w.statusText(), "После фильтрации найдено 1 событий");
}

}  // namespace
}  // namespace desk
