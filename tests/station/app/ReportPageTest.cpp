/*
 * Tests the filter and report pages of the three system windows. It covers which controls each
 * report mode makes usable, how the source boxes and their combos exclude and follow one another,
 * and what the report grid holds after a report, a mode change or a clear. It also covers the
 * save, open and export buttons, and the years offered in the period combos. The ReportPage
 * fixture groups the filter widgets and fills the report grid with known cells. Through
 * storeEvents it also replaces the archive's current table, which the reports read.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "StationFixture.h"
#include "station/archive/ArchiveDb.h"
#include "station/archive/ReportFilters.h"
#include "support/CaseNames.h"

using namespace station;
using platform::DialogAnswer;

namespace {

// Tab indexes of MainPageC; index 0 is the journal page.
constexpr int kFilterPage = 1;
constexpr int kReportPage = 2;

class ReportPage : public station_app_test::StationWithFilterWords {
 protected:
  // Puts "column/row" into each of the 7 cells of every row, header row 0 included; for example
  // cell (3, 0) reads "3/0". Tests use this to tell a cleared body from a kept header.
  static void fillReport(SystemTypeWindow& w, int rows) {
    w.reportGrid().setRows(rows);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < 7; ++c) w.reportGrid().setCell(c, r, QStringLiteral("%1/%2").arg(c).arg(r));
    }
  }
  // Row 0 is skipped, so a grid with only its header row counts as empty.
  static bool bodyEmpty(const platform::TextGrid& grid) {
    for (int r = 1; r < grid.rows(); ++r) {
      if (!grid.rowTexts(r).join("").isEmpty()) return false;
    }
    return true;
  }
  // The null one of the two name edits and labels is left out, so every list holds only existing
  // widgets.
  static QList<QWidget*> sources(SystemTypeWindow& w) { return {w.Pult, w.Rpu, w.Rpd, w.Gsm, w.unit734}; }
  static QList<QWidget*> dates(SystemTypeWindow& w) {
    return {w.DateFrom, w.MonthFrom, w.YearFrom, w.DateTo, w.MonthTo, w.YearTo};
  }
  static QList<QWidget*> names(SystemTypeWindow& w) {
    QList<QWidget*> out;
    for (QWidget* n : {static_cast<QWidget*>(w.PartNameEdit), static_cast<QWidget*>(w.PartNameLabel),
                       static_cast<QWidget*>(w.ObjNameEdit), static_cast<QWidget*>(w.ObjNameLabel)}) {
      if (n) out.append(n);
    }
    return out;
  }
  static QList<QWidget*> events(SystemTypeWindow& w) { return {w.eventBoxes().begin(), w.eventBoxes().end()}; }
  // All the widgets are usable (true), or none is (false); mixed states fail.
  static bool usable(const QList<QWidget*>& widgets) {
    // front() needs a non-empty list; every group built above has at least one widget. Each widget
    // that differs is reported as a separate failure.
    const bool first = widgets.front()->isEnabled();
    for (QWidget* w : widgets) EXPECT_EQ(w->isEnabled(), first) << w->objectName().toStdString();
    return first;
  }
  // Finds the box by object name; a wrong name gives null, and the click that follows would crash.
  QCheckBox* eventBox(SystemTypeWindow& w, const char* name) { return w.findChild<QCheckBox*>(name); }

  // Builds a fresh archive object on the test folder for each call and replaces the whole current
  // table with the given rows.
  void storeEvents(const std::vector<EventFields>& rows) {
    ArchiveDb(ArchiveDb::pathIn(dir.path())).refillCurrentTable(rows);
  }
};

// The mode boxes start enabled and unchecked. Every widget group, both combos and the report
// button start disabled, while the four group boxes stay enabled.
TEST_F(ReportPage, AtStartOnlyTheModeBoxesAndGroupsCanBeUsed) {
  for (SystemTypeWindow* w : {&app->MainFormQ(), &app->MainFormNX(), &app->MainForm()}) {
    for (QCheckBox* mode : {w->BySystem, w->ByZone, w->ByDate, w->ByEvent}) {
      EXPECT_TRUE(mode->isEnabled());
      EXPECT_FALSE(mode->isChecked());
    }
    EXPECT_FALSE(usable(sources(*w)) || usable(names(*w)) || usable(dates(*w)) || usable(events(*w)));
    EXPECT_FALSE(w->RpuCmB->isEnabled() || w->RpdCmB->isEnabled() || w->CreateReportButton->isEnabled());
    EXPECT_TRUE(w->GroupBoxSystem->isEnabled() && w->GroupBoxPart->isEnabled() && w->GroupBoxDate->isEnabled() &&
                w->GroupBoxEvent->isEnabled());
  }
}

// dateGroup holds one letter per earlier mode, indexed like `mode`; the letter at the tested
// mode's own place is '-', because that pair is never run.
struct ModeCase {
  const char* name;
  int window;  // 0 Q, 1 NX, 2 NXM
  int mode;    // 0 BySystem, 1 ByZone, 2 ByDate, 3 ByEvent
  // The date group after this mode followed each mode in turn: y enabled, n disabled, - not run.
  const char* dateGroup;
};

class ModeEnabling : public ReportPage, public ::testing::WithParamInterface<ModeCase> {};

// After any other mode, a mode makes its own controls usable and only them; the Зорган-НХ-М
// window leaves its source, name and event groups enabled and its date group follows the source
// and period modes only.
TEST_P(ModeEnabling, TheChosenModesControlsAndOnlyThemCanBeUsed) {
  const ModeCase c = GetParam();
  SystemTypeWindow* windows[] = {&app->MainFormQ(), &app->MainFormNX(), &app->MainForm()};
  SystemTypeWindow& w = *windows[c.window];
  QCheckBox* modes[] = {w.BySystem, w.ByZone, w.ByDate, w.ByEvent};
  const bool nxm = c.window == 2;
  // Each other mode is clicked first, then the tested mode, so every transition into the tested
  // mode is covered.
  for (int before = 0; before < 4; ++before) {
    if (before == c.mode) continue;
    SCOPED_TRACE(testing::Message() << "after mode " << before);
    modes[before]->click();
    modes[c.mode]->click();
    // Clicking one mode unchecks the other three.
    for (int m = 0; m < 4; ++m) EXPECT_EQ(modes[m]->isChecked(), m == c.mode);
    EXPECT_TRUE(w.CreateReportButton->isEnabled());
    EXPECT_EQ(usable(sources(w)), c.mode == 0);
    EXPECT_EQ(usable(names(w)), c.mode == 1);
    EXPECT_EQ(usable(dates(w)), c.mode == 2);
    EXPECT_EQ(usable(events(w)), c.mode == 3);
    EXPECT_FALSE(w.RpuCmB->isEnabled() || w.RpdCmB->isEnabled());  // no source box is checked
    // The Зорган-НХ-М window keeps these group boxes enabled whatever the mode.
    EXPECT_EQ(w.GroupBoxSystem->isEnabled(), nxm || c.mode == 0);
    EXPECT_EQ(w.GroupBoxPart->isEnabled(), nxm || c.mode == 1);
    EXPECT_EQ(w.GroupBoxEvent->isEnabled(), nxm || c.mode == 3);
    // Example: NXM_ByZone is "n-yy", so after BySystem the date group is disabled, and after
    // ByDate or ByEvent it is enabled.
    EXPECT_EQ(w.GroupBoxDate->isEnabled(), c.dateGroup[before] == 'y');
  }
}

// byName names each instance after the case's name field.
INSTANTIATE_TEST_SUITE_P(AllWindows, ModeEnabling,
                         ::testing::Values(ModeCase{"Q_BySystem", 0, 0, "-nnn"}, ModeCase{"Q_ByZone", 0, 1, "n-nn"},
                                           ModeCase{"Q_ByDate", 0, 2, "yy-y"}, ModeCase{"Q_ByEvent", 0, 3, "nnn-"},
                                           ModeCase{"NX_BySystem", 1, 0, "-nnn"}, ModeCase{"NX_ByZone", 1, 1, "n-nn"},
                                           ModeCase{"NX_ByDate", 1, 2, "yy-y"}, ModeCase{"NX_ByEvent", 1, 3, "nnn-"},
                                           ModeCase{"NXM_BySystem", 2, 0, "-nnn"}, ModeCase{"NXM_ByZone", 2, 1, "n-yy"},
                                           ModeCase{"NXM_ByDate", 2, 2, "yy-y"}, ModeCase{"NXM_ByEvent", 2, 3, "nny-"}),
                         testing_support::byName);

// The Зорган-НХ-М window's date group: the source mode disables it, the period mode enables it,
// the name and event modes leave it as it was.
TEST_F(ReportPage, TheNxmDateGroupFollowsOnlyTheSourceAndPeriodModes) {
  SystemTypeWindow& w = app->MainForm();
  // The date group starts enabled, and the name mode leaves it so.
  w.ByZone->click();
  EXPECT_TRUE(w.GroupBoxDate->isEnabled());
  w.BySystem->click();
  EXPECT_FALSE(w.GroupBoxDate->isEnabled());
  w.ByEvent->click();
  EXPECT_FALSE(w.GroupBoxDate->isEnabled());
  w.ByDate->click();
  EXPECT_TRUE(w.GroupBoxDate->isEnabled());
  EXPECT_TRUE(w.DateFrom->isEnabled() && w.YearTo->isEnabled());
  w.ByEvent->click();
  EXPECT_TRUE(w.GroupBoxDate->isEnabled());
  // The group box stays enabled while its combos are disabled, since the box and its controls are
  // enabled separately.
  EXPECT_FALSE(w.DateFrom->isEnabled());
  w.ByZone->click();
  EXPECT_TRUE(w.GroupBoxDate->isEnabled());
}

TEST_F(ReportPage, SourceToPeriodKeepsTheReportAndDiscardsTheChosenPeriod) {
  SystemTypeWindow& w = app->MainFormQ();
  w.BySystem->click();
  fillReport(w, 5);
  // Switching from the source mode to the period mode, then unchecking and rechecking it, must
  // empty every period combo to index -1.
  w.ByDate->click();
  w.DateFrom->setCurrentIndex(3);
  w.YearTo->setCurrentIndex(1);
  w.ByDate->click();
  w.ByDate->click();
  EXPECT_TRUE(w.ByDate->isChecked());
  EXPECT_FALSE(w.BySystem->isChecked());
  EXPECT_TRUE(w.CreateReportButton->isEnabled());
  EXPECT_TRUE(usable(dates(w)));
  for (QWidget* d : dates(w)) EXPECT_EQ(static_cast<QComboBox*>(d)->currentIndex(), -1);
  EXPECT_EQ(w.DateFrom->currentText(), "");
  EXPECT_FALSE(usable(sources(w)));
  // Cell (6, 4) is the last cell of the five filled rows.
  EXPECT_EQ(w.reportGrid().cell(6, 4), "6/4");  // the period and event modes keep the report
  w.ByEvent->click();
  EXPECT_EQ(w.reportGrid().cell(6, 4), "6/4");
}

TEST_F(ReportPage, ZoneAndSourceModesEmptyTheReportBodyCheckedOrUnchecked) {
  SystemTypeWindow& w = app->MainFormNX();
  // Whatever mode came before, the name mode empties the body but keeps all 6 rows and the header
  // row.
  for (QCheckBox* before : {w.ByDate, w.ByEvent, w.BySystem}) {
    before->click();
    fillReport(w, 6);
    w.ByZone->click();
    EXPECT_TRUE(bodyEmpty(w.reportGrid()));
    EXPECT_EQ(w.reportGrid().rows(), 6);
    EXPECT_EQ(w.reportGrid().cell(3, 0), "3/0");
  }
  w.BySystem->click();
  fillReport(w, 3);
  // The second click unchecks the source mode, and unchecking empties the body too.
  w.BySystem->click();  // unchecked
  EXPECT_TRUE(bodyEmpty(w.reportGrid()));
}

TEST_F(ReportPage, UncheckingTheModeLeavesItsControlsUsableButNoReport) {
  SystemTypeWindow& w = app->MainForm();
  w.ByEvent->click();
  // The second click unchecks ByEvent, leaving no mode checked.
  w.ByEvent->click();
  for (QCheckBox* mode : {w.BySystem, w.ByZone, w.ByDate, w.ByEvent}) EXPECT_FALSE(mode->isChecked());
  EXPECT_FALSE(w.CreateReportButton->isEnabled());
  EXPECT_TRUE(usable(events(w)));
}

TEST_F(ReportPage, ModeHandlingRunsOnlyForTheUsersClick) {
  SystemTypeWindow& w = app->MainFormQ();
  fillReport(w, 4);
  // setChecked emits no click, so none of the mode handling runs: the button stays disabled, the
  // report stays, and the names stay unusable.
  w.ByZone->setChecked(true);
  EXPECT_FALSE(w.CreateReportButton->isEnabled());
  EXPECT_FALSE(bodyEmpty(w.reportGrid()));
  EXPECT_FALSE(usable(names(w)));
}

TEST_F(ReportPage, SourceBoxesExcludeEachOtherAndTheirCombosFollowThem) {
  SystemTypeWindow& w = app->MainFormQ();
  w.BySystem->click();
  w.Pult->click();
  // Checking a second source box unchecks the first.
  w.Rpu->click();
  EXPECT_FALSE(w.Pult->isChecked());
  EXPECT_TRUE(w.RpuCmB->isEnabled());
  w.RpuCmB->setCurrentIndex(2);
  w.Gsm->click();
  EXPECT_FALSE(w.Rpu->isChecked());
  EXPECT_FALSE(w.RpuCmB->isEnabled());
  // A disabled combo keeps the item chosen in it.
  EXPECT_EQ(w.RpuCmB->currentIndex(), 2);
  w.Rpd->click();
  EXPECT_TRUE(w.RpdCmB->isEnabled());
  w.unit734->click();
  EXPECT_FALSE(w.Rpd->isChecked() || w.Gsm->isChecked() || w.RpdCmB->isEnabled());
  w.unit734->click();  // unchecked: nothing else changes, none need be checked
  for (QWidget* s : sources(w)) EXPECT_FALSE(static_cast<QCheckBox*>(s)->isChecked());

  SystemTypeWindow& nxm = app->MainForm();
  nxm.BySystem->click();
  nxm.Rpu->click();
  // On the Зорган-НХ-М window, Pult unchecks the receiver box and disables its combo just the
  // same.
  nxm.Pult->click();
  EXPECT_TRUE(nxm.Pult->isChecked());
  EXPECT_FALSE(nxm.Rpu->isChecked() || nxm.Rpd->isChecked() || nxm.Gsm->isChecked() || nxm.unit734->isChecked());
  EXPECT_FALSE(nxm.RpuCmB->isEnabled());
}

TEST_F(ReportPage, ACheckedReceiverKeepsItsDisabledComboThroughOtherModes) {
  SystemTypeWindow& w = app->MainForm();
  // Two stored events differ only in tag and source, so the tag in the report shows which source
  // the kept combo item chose.
  storeEvents(
      {{"01.01.08", "a", "Восстановление", "", "", "РПУ #2"}, {"01.01.08", "b", "Восстановление", "", "", "РПУ #3"}});
  w.BySystem->click();
  w.Rpu->click();
  w.RpuCmB->setCurrentIndex(3);
  w.ByEvent->click();
  w.BySystem->click();
  EXPECT_TRUE(w.Rpu->isChecked() && w.Rpu->isEnabled());
  EXPECT_FALSE(w.RpuCmB->isEnabled());
  EXPECT_EQ(w.RpuCmB->currentIndex(), 3);
  w.CreateReportButton->click();
  // A header plus one row: only the event tagged b matches the kept item.
  EXPECT_EQ(w.reportGrid().rows(), 2);
  EXPECT_EQ(w.reportGrid().cell(2, 1), "b");  // the report reads the kept item
  w.Rpu->click();
  // Unchecking and rechecking the receiver box enables its combo again.
  w.Rpu->click();
  EXPECT_TRUE(w.RpuCmB->isEnabled());
}

// The unit combos have an edit field; what is typed there and confirmed with Enter.
TEST_F(ReportPage, ATypedUnitIsNoNewItemAndTheReportReadsTheUnitOnView) {
  SystemTypeWindow& w = app->MainFormNX();
  storeEvents({{"01.01.08", "a", "Восстановление", "", "", "РПУ #2"},
               {"01.01.08", "b", "Восстановление", "", "", "РПУ #3"},
               {"01.01.08", "c", "Восстановление", "", "", "РПУ #5"}});
  w.BySystem->click();
  w.Rpu->click();
  w.RpuCmB->setCurrentIndex(3);
  // Types into the combo's edit field, confirms with Return, runs the report, and joins the tag
  // column of every body row.
  const auto typeAndReport = [&](const QString& text) {
    w.RpuCmB->lineEdit()->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w.RpuCmB->lineEdit(), &enter);
    w.CreateReportButton->click();
    QString tags;
    for (int r = 1; r < w.reportGrid().rows(); ++r) tags += w.reportGrid().cell(2, r);
    return tags;
  };
  const struct {
    const char* typed;
    const char* tags;
  } cases[] = {{"РПУ2", "a"}, {"5", "abc"}, {"", "abc"}, {"все", "abc"}, {"РПУ3", "b"}};
  for (const auto& c : cases) {
    EXPECT_EQ(typeAndReport(QString::fromUtf8(c.typed)), QString::fromUtf8(c.tags)) << c.typed;
    // The count stays 5, so Enter never adds the typed text as an item.
    EXPECT_EQ(w.RpuCmB->count(), 5) << c.typed;
  }
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(ReportPage, ClearReportGridEmptiesTheBodyOverTheGridsOwnSize) {
  SystemTypeWindow& w = app->MainFormNX();
  // A one-row grid is only a header, and clearing leaves it as it is.
  fillReport(w, 1);
  w.ClearReportGrid();
  EXPECT_EQ(w.reportGrid().rows(), 1);
  EXPECT_EQ(w.reportGrid().cell(6, 0), "6/0");
  fillReport(w, 100);
  w.ClearReportGrid();
  EXPECT_EQ(w.reportGrid().rows(), 100);
  // Clearing keeps the grid's row and column counts and its header row, and empties only the body.
  EXPECT_EQ(w.reportGrid().cols(), 7);
  EXPECT_TRUE(bodyEmpty(w.reportGrid()));
  EXPECT_EQ(w.reportGrid().rowTexts(0), QStringList({"0/0", "1/0", "2/0", "3/0", "4/0", "5/0", "6/0"}));
}

TEST_F(ReportPage, EachWindowsEventBoxesAreItsFilterTable) {
  for (SystemTypeWindow* w : {&app->MainFormQ(), &app->MainFormNX(), &app->MainForm()}) {
    QStringList boxes;
    for (QCheckBox* box : w->eventBoxes()) boxes.append(box->objectName());
    QStringList filters;
    // The boxes' object names must match the table's box names for the window's type, in the same
    // order.
    for (const ReportFilter& f : reportFilterTable(w->variant().type).events) filters.append(f.box);
    EXPECT_EQ(boxes, filters);
  }
}

TEST_F(ReportPage, AReportFillsTheGridAndShowsTheReportPage) {
  SystemTypeWindow& w = app->MainFormQ();
  storeEvents({{"01.01.08", "10:00:00", "Тревога", "склад", "Тревога", "Шлейф 1"},
               {"02.01.08", "11:00:00", "Взятие под охрану", "склад", "пользователем 1", ""},
               {"03.01.08", "12:00:00", "Тревога", "кухня", "Тревога", "Шлейф 2"}});
  w.MainPageC->setCurrentIndex(kFilterPage);
  w.ByEvent->click();
  eventBox(w, "Alarm")->click();
  eventBox(w, "OnLine")->click();
  w.CreateReportButton->click();
  EXPECT_EQ(w.MainPageC->currentIndex(), kReportPage);
  EXPECT_TRUE(dialogs.boxes.empty());
  // The header, three numbered rows and one blank row at the end.
  ASSERT_EQ(w.reportGrid().rows(), 5);
  EXPECT_EQ(w.reportGrid().rowTexts(1),
            QStringList({"1", "02.01.08", "11:00:00", "Взятие под охрану", "склад", "пользователем 1", ""}));
  EXPECT_EQ(w.reportGrid().cell(2, 2), "10:00:00");
  EXPECT_EQ(w.reportGrid().cell(0, 3), "3");
  EXPECT_EQ(w.reportGrid().rowTexts(4).join(""), "");

  // The name mode empties the body before the next report.
  w.ByZone->click();
  EXPECT_TRUE(bodyEmpty(w.reportGrid()));
  // The upper-case part "КУХ" finds the event whose name is "кухня".
  w.PartNameEdit->setText("КУХ");
  w.CreateReportButton->click();
  ASSERT_EQ(w.reportGrid().rows(), 2);
  EXPECT_EQ(w.reportGrid().cell(2, 1), "12:00:00");
}

TEST_F(ReportPage, NothingFoundIsToldAndThePageStays) {
  SystemTypeWindow& w = app->MainFormNX();
  storeEvents({{"01.01.08", "10:00:00", "Тревога", "склад", "Тревога", "Шлейф 1"}});
  fillReport(w, 9);
  w.MainPageC->setCurrentIndex(kFilterPage);
  w.BySystem->click();
  // With no source box checked, the report finds nothing.
  w.CreateReportButton->click();  // no source box checked
  w.Gsm->click();
  // Gsm matches no stored source, so a second "nothing found" box appears.
  w.CreateReportButton->click();
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  for (const auto& box : dialogs.boxes) {
    EXPECT_EQ(box.text, "Не найдено записей, соответствующих критерию отбора!");
    EXPECT_EQ(box.caption, "Сообщение системы");
    EXPECT_EQ(box.buttons, platform::DialogButtons::Ok);
    EXPECT_EQ(box.icon, platform::DialogIcon::Information);
  }
  EXPECT_EQ(w.MainPageC->currentIndex(), kFilterPage);
  // The grid shrinks from 9 rows to a header and one empty row.
  EXPECT_EQ(w.reportGrid().rows(), 2);
  EXPECT_TRUE(bodyEmpty(w.reportGrid()));
}

TEST_F(ReportPage, APeriodWithoutChosenDatesIsAnErrorAndAChosenOneIsShown) {
  SystemTypeWindow& w = app->MainForm();
  storeEvents(
      {{"31.12.07", "a", "", "", "", ""}, {"01.01.08", "b", "", "", "", ""}, {"02.01.08", "c", "", "", "", ""}});
  w.MainPageC->setCurrentIndex(kFilterPage);
  w.ByDate->click();
  // No date is chosen, so the report fails with an error box and the page stays.
  w.CreateReportButton->click();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].icon, platform::DialogIcon::Error);
  EXPECT_TRUE(dialogs.boxes[0].text.contains("не является датой"));
  EXPECT_EQ(w.MainPageC->currentIndex(), kFilterPage);

  const std::pair<QComboBox*, const char*> period[] = {{w.DateFrom, "31"}, {w.MonthFrom, "12"}, {w.YearFrom, "07"},
                                                       {w.DateTo, "01"},   {w.MonthTo, "01"},   {w.YearTo, "08"}};
  // Chooses 31.12.07 to 01.01.08; both ends are included, so a and b are reported and c is not.
  for (const auto& [combo, text] : period) combo->setCurrentIndex(combo->findText(text));
  w.CreateReportButton->click();
  // Still one box: the second report raised none.
  EXPECT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(w.MainPageC->currentIndex(), kReportPage);
  ASSERT_EQ(w.reportGrid().rows(), 3);
  EXPECT_EQ(w.reportGrid().cell(2, 1), "a");
  EXPECT_EQ(w.reportGrid().cell(2, 2), "b");
}

}  // namespace

namespace {

class FileButtons : public ReportPage {
 protected:
  // Four rows: the header and three events, numbered with three leading spaces.
  static void fillJournal(SystemTypeWindow& w) {
    w.journalGrid().setRows(4);
    const QStringList events = {"Тревога", "Взятие под охрану", "Пожар"};
    for (int r = 1; r <= 3; ++r) {
      w.journalGrid().setRowTexts(r, {QStringLiteral("   %1").arg(r), "01.02.08", "10:00:0" + QString::number(r),
                                      events[r - 1], "склад", "", "РПД #" + QString::number(r)});
    }
  }
};

TEST_F(FileButtons, SaveWritesTheJournalAndOpenBringsItBackForTheReports) {
  SystemTypeWindow& q = app->MainFormQ();
  fillJournal(q);
  const QString file = dir.file("Reports/journal.rpt");
  dialogs.fileNames = {file};
  // Saving opens a file dialog in WorkDir's Reports folder with the "rpt" suffix.
  q.SaveButton->click();
  ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
  EXPECT_EQ(QDir(dialogs.fileDialogs[0].folder), QDir(q.WorkDir() + "/Reports"));
  EXPECT_EQ(dialogs.fileDialogs[0].defaultSuffix, "rpt");
  const QByteArray saved = dir.read("Reports/journal.rpt");
  // The file starts with the row count, then each row's cells joined by "_". Four CRLF endings are
  // the count line plus three rows.
  EXPECT_TRUE(saved.startsWith("3\r\n   1_01.02.08_10:00:01_"));
  EXPECT_EQ(saved.count("\r\n"), 4);

  SystemTypeWindow& nx = app->MainFormNX();
  // The current table is emptied first, so the three rows counted below come from opening the
  // file.
  storeEvents({});
  nx.MainPageC->setCurrentIndex(kReportPage);
  dialogs.fileNames = {file};
  nx.OpenButton->click();
  // Opening a file switches to the journal page, copies the rows into the grid and stores them in
  // the archive.
  EXPECT_EQ(nx.MainPageC->currentIndex(), 0);
  ASSERT_EQ(nx.journalGrid().rows(), 4);
  EXPECT_EQ(nx.journalGrid().rowTexts(2), q.journalGrid().rowTexts(2));
  EXPECT_EQ(ArchiveDb(ArchiveDb::pathIn(dir.path())).currentTable().size(), 3u);

  nx.ByEvent->click();
  eventBox(nx, "Fire")->click();
  nx.CreateReportButton->click();
  // The report reads the opened events: the Fire filter finds the event of row 3.
  ASSERT_EQ(nx.reportGrid().rows(), 3);
  EXPECT_EQ(nx.reportGrid().cell(6, 1), "РПД #3");
}

TEST_F(FileButtons, ExportTakesTheGridOnViewAndNothingFromTheFilterPage) {
  struct Export {
    SystemTypeWindow* window;
    QPushButton* button;
    int page;
    bool exported;
  };
  SystemTypeWindow& q = app->MainFormQ();
  SystemTypeWindow& nx = app->MainFormNX();
  SystemTypeWindow& nxm = app->MainForm();
  // Button, page and expected outcome; Q's Button2 exports on the journal page but not on the
  // filter page, and NXM's Button2 exports nothing.
  const Export exports[] = {{&q, q.Button2, 0, true},
                            {&q, q.Button2, kFilterPage, false},
                            {&nx, nx.Button3, kReportPage, true},
                            {&nxm, nxm.Button3, 0, true},
                            {&nxm, nxm.Button2, 0, false}};
  for (const Export& e : exports) {
    shell.documents.clear();
    e.window->MainPageC->setCurrentIndex(e.page);
    // Made visible, so that click() reaches buttons that the window might hide.
    e.button->setVisible(true);
    e.button->click();
    ASSERT_EQ(shell.documents.size(), e.exported ? 1 : 0) << e.button->objectName().toStdString() << " " << e.page;
    if (e.exported) {
      EXPECT_TRUE(shell.documents[0].endsWith(".xlsx"));
      // An export is an .xlsx file in the test folder's tmp directory, handed to the shell to
      // open.
      EXPECT_EQ(QFileInfo(shell.documents[0]).absolutePath(), QFileInfo(dir.file("tmp")).absoluteFilePath());
      EXPECT_GT(QFileInfo(shell.documents[0]).size(), 0);
    }
  }
  EXPECT_TRUE(dialogs.boxes.empty());
}

}  // namespace

TEST_F(ReportPage, ThePeriodYearsReachTheCurrentYear) {
  // The fixture's today is 14.03.2031.
  SystemTypeWindow& w = app->MainForm();
  for (QComboBox* years : {w.YearFrom, w.YearTo}) {
    // With the fixture's date, the year combos run from "06" to "31", which is 26 items.
    EXPECT_EQ(years->count(), 26);
    EXPECT_EQ(years->itemText(0), "06");
    EXPECT_EQ(years->itemText(25), "31");
  }
}

TEST_F(ReportPage, ThePeriodYearsReachTheirDesignYearAtLeast) {
  // A window built with a date in 2009 still gets years up to "15", so "06" to "15" makes 10
  // items.
  SystemTypeWindow w(SystemType::NXM, StationServices{dialogs, shell, bus, sleeper,
                                                      platform::ProgramPaths{dir.path(), dir.file("JournalStation")},
                                                      tables, QDate(2009, 12, 5)});
  EXPECT_EQ(w.YearTo->count(), 10);
  EXPECT_EQ(w.YearTo->itemText(9), "15");
}
