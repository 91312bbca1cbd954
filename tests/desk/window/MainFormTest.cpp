/*
 * Checks the main window's start state, its component registry, its period lists and the buttons
 * and menus each page enables. It also covers the close question, decoding a journal image into
 * the grid, and the help and language menus. Tests build the form through window(), which passes a
 * fixed day to context() so the date lists are predictable. CountingMainForm replaces
 * SaveButtonClick, so the close path can be counted without writing a file. The fixture's dialogs
 * record every box shown and give out queued answers in order, so an answer must be pushed before
 * the action that asks.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>

#include "DeskWindowFixture.h"
#include "desk/decode/JournalImageBuilder.h"
#include "desk/decode/JournalImageDecoder.h"
#include "desk/window/AboutForm.h"
#include "desk/window/MainForm.h"
#include "support/CaseNames.h"

namespace desk {
namespace {

using platform::DialogAnswer;

// Counts the saves the close question asks for.
class CountingMainForm : public TMainForm {
 public:
  using TMainForm::TMainForm;
  // Number of SaveButtonClick calls made through the close question.
  int saves = 0;

 protected:
  // Always returns Cancelled, and the close tests still expect the window to close and hide after
  // a Yes.
  SaveOutcome SaveButtonClick() override {
    ++saves;
    return SaveOutcome::Cancelled;
  }
};

class MainFormTest : public testing::DeskWindowFixture {
 protected:
  // Defaults to 5 December 2009 and replaces any earlier window on each call.
  CountingMainForm& window(QDate today = QDate(2009, 12, 5)) {
    m_window = std::make_unique<CountingMainForm>(context(today), ReceptionDevices{});
    return *m_window;
  }
  QTabWidget* pages() { return find<QTabWidget>(*m_window, "PageControl1"); }
  // Leaves three rows with one event in row 1, which is enough for the journal to count as holding
  // events.
  void fillJournal() {
    m_window->journalGrid().setRows(3);
    m_window->journalGrid().setRowTexts(1, {" 1", "05.12.09", "10:00:00", "Взят", "раздел №1 ", "по коду №1", ""});
  }

  std::unique_ptr<CountingMainForm> m_window;
};

// Each registered component must carry its registry name as its object name, and each name may
// appear once. The list must hold every name below and begin with Label1 and then PageControl1.
TEST_F(MainFormTest, ComponentsAreNamedOnceInTheirOrder) {
  TMainForm& w = window();
  QSet<QString> names;
  for (const Component& c : w.components().list()) {
    EXPECT_EQ(c.object->objectName(), c.name);
    EXPECT_FALSE(names.contains(c.name)) << c.name.toStdString();
    names.insert(c.name);
  }
  for (const char* name :
       {"Label1",     "PageControl1", "TabSheet1",    "StringGrid1", "TabSheet2",    "StringGrid2", "MainStatusBar",
        "pb1",        "RadioButton1", "RadioButton2", "PortNumber",  "Label7",       "Speed",       "CancelButton",
        "ReadButton", "SaveButton",   "LoadButton",   "SaveSyncBut", "SaveAsButton", "HelpBut",     "ListBox4",
        "MainMenu1",  "Open",         "Save",         "SaveChosen",  "SaveSync",     "Exit",        "ArchiveSet",
        "RusLang",    "EnglLang",     "TatarLang",    "N7",          "About",        "Zone16",      "Rpu4",
        "Attention",  "RunSearch",    "unit734"}) {
    EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
  }
  EXPECT_EQ(w.components().list().front().name, "Label1");
  EXPECT_EQ(w.components().list()[1].name, "PageControl1");
}

// The journal starts with a header row and 14 numbered rows; cell takes column then row, so column
// 0 holds the numbers. The window allows minimizing but not maximizing. The second link choice is
// selected, so the port list starts disabled.
TEST_F(MainFormTest, StartsWithHeadersNumbersAndLinkChoice) {
  TMainForm& w = window();
  const platform::TextGrid& grid = w.journalGrid();
  EXPECT_EQ(grid.rowTexts(0), QStringList({"   №", "   Дата", "  Время", "         Cобытие", "       Область события",
                                           "  Детализация события", " Источник события"}));
  EXPECT_EQ(grid.rows(), 15);
  EXPECT_EQ(grid.cell(0, 1), "   1");
  EXPECT_EQ(grid.cell(0, 14), "   14");
  EXPECT_EQ(w.windowTitle(),
            "Программа \"Журнал событий\" для Зорган-540-НХМ (для версий ПО прибора 1_8 и выше, 3_2 и выше) ");
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(w.versionText(), "версия 2.0");
  EXPECT_FALSE(w.JournalRead);
  EXPECT_FALSE(w.JournalSaved);

  EXPECT_TRUE(find<QRadioButton>(w, "RadioButton2")->isChecked());
  EXPECT_FALSE(find<QComboBox>(w, "PortNumber")->isEnabled());
  EXPECT_EQ(find<QComboBox>(w, "PortNumber")->currentText(), "com 1");
  EXPECT_EQ(find<QComboBox>(w, "Speed")->currentText(), "1200 бод");
  EXPECT_TRUE(find<QPushButton>(w, "ReadButton")->isEnabled());
  EXPECT_FALSE(find<QPushButton>(w, "CancelButton")->isEnabled());
  EXPECT_FALSE(find<QPushButton>(w, "SaveAsButton")->isEnabled());
  EXPECT_FALSE(pages()->isTabVisible(2));
  EXPECT_EQ(pages()->currentIndex(), 0);
}

// Only the four switches start enabled, and none of them is ticked. The RPD lists start at "01"
// and "02", and the second list holds 192 entries ending at "192".
TEST_F(MainFormTest, FilterControlsStartDisabledExceptTheSwitches) {
  TMainForm& w = window();
  for (const char* name : {"ZoneAll", "Zone1", "Zone16", "OnLine", "Attention", "Pult", "Rpu", "Rpd", "Gsm", "Rpu1",
                           "Rpu4", "unit734", "Rpd1", "Rpd2", "RunSearch", "to", "from", "DateFrom", "YearTo"}) {
    EXPECT_FALSE(find<QWidget>(w, name)->isEnabled()) << name;
  }
  for (const char* name : {"BySystem", "ByZone", "ByDate", "ByEvent"}) {
    EXPECT_TRUE(find<QCheckBox>(w, name)->isEnabled()) << name;
    EXPECT_FALSE(find<QCheckBox>(w, name)->isChecked()) << name;
  }
  EXPECT_EQ(find<QComboBox>(w, "Rpd1")->currentText(), "01");
  EXPECT_EQ(find<QComboBox>(w, "Rpd2")->currentText(), "02");
  EXPECT_EQ(find<QComboBox>(w, "Rpd2")->count(), 192);
  EXPECT_EQ(find<QComboBox>(w, "Rpd2")->itemText(191), "192");
}

struct PeriodCase {
  QDate today;
  // lastYear is the last entry of the year list.
  QString day, month, year;  // shown by the "from" and "to" lists; "" for no choice
  QString lastYear;
};

class PeriodListsTest : public MainFormTest, public ::testing::WithParamInterface<PeriodCase> {};

// For both the "from" and "to" lists, day, month and year show today. The year list starts at 2006
// and ends at 2010 or at the current year if that is later. In 2005 the year list has no matching
// entry, so it shows "" while day and month are still set.
TEST_P(PeriodListsTest, ShowTodayAndReachTheCurrentYear) {
  const PeriodCase& c = GetParam();
  TMainForm& w = window(c.today);
  for (const char* suffix : {"From", "To"}) {
    const QByteArray s(suffix);
    EXPECT_EQ(find<QComboBox>(w, ("Date" + s).constData())->currentText(), c.day);
    EXPECT_EQ(find<QComboBox>(w, ("Month" + s).constData())->currentText(), c.month);
    QComboBox* year = find<QComboBox>(w, ("Year" + s).constData());
    EXPECT_EQ(year->currentText(), c.year);
    EXPECT_EQ(year->itemText(0), "2006");
    EXPECT_EQ(year->itemText(year->count() - 1), c.lastYear);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PeriodListsTest,
                         ::testing::Values(PeriodCase{QDate(2009, 12, 5), "05", "12", "2009", "2010"},
                                           PeriodCase{QDate(2006, 1, 31), "31", "01", "2006", "2010"},
                                           PeriodCase{QDate(2026, 7, 9), "09", "07", "2026", "2026"},
                                           PeriodCase{QDate(2005, 3, 1), "01", "03", "", "2010"}),
                         [](const auto& info) {
                           // Gives names such as Today20091205.
                           return "Today" + info.param.today.toString("yyyyMMdd").toStdString();
                         });

struct PageCase {
  int page;
  // Expected enabled state of each button after the page is chosen.
  bool save, load, saveSync, saveAs, read;  // read: ReadButton when it was disabled before
  bool menuFiles, menuChosen;               // Open, Save, SaveSync; SaveChosen
};

class PageControlChangeTest : public MainFormTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageControlChangeTest, SetsButtonsAndMenusByPage) {
  const PageCase& c = GetParam();
  TMainForm& w = window();
  pages()->setTabVisible(2, true);
  pages()->setCurrentIndex(c.page == 0 ? 1 : 0);
  find<QPushButton>(w, "ReadButton")->setEnabled(false);
  pages()->setCurrentIndex(c.page);
  ASSERT_EQ(pages()->currentIndex(), c.page);
  EXPECT_EQ(find<QPushButton>(w, "SaveButton")->isEnabled(), c.save);
  EXPECT_EQ(find<QPushButton>(w, "LoadButton")->isEnabled(), c.load);
  EXPECT_EQ(find<QPushButton>(w, "SaveSyncBut")->isEnabled(), c.saveSync);
  EXPECT_EQ(find<QPushButton>(w, "SaveAsButton")->isEnabled(), c.saveAs);
  EXPECT_EQ(find<QPushButton>(w, "ReadButton")->isEnabled(), c.read);
  for (const char* name : {"Open", "Save", "SaveSync"})
    EXPECT_EQ(find<QAction>(w, name)->isEnabled(), c.menuFiles) << name;
  EXPECT_EQ(find<QAction>(w, "SaveChosen")->isEnabled(), c.menuChosen);
}

// Page 0 enables the file buttons and file menus but leaves Read disabled. Page 1 enables only
// Read. Page 2 enables Save As, Read and SaveChosen.
INSTANTIATE_TEST_SUITE_P(Pages, PageControlChangeTest,
                         ::testing::Values(PageCase{0, true, true, true, false, false, true, false},
                                           PageCase{1, false, false, false, false, true, false, false},
                                           PageCase{2, false, false, false, true, true, false, true}),
                         [](const auto& info) { return "Page" + std::to_string(info.param.page); });

struct CloseCase {
  const char* name;
  bool events, read, saved;
  // saves is the expected count of SaveButtonClick calls.
  std::optional<DialogAnswer> answer;  // nothing: no question
  int saves;
};

class CloseQuestionTest : public MainFormTest, public ::testing::WithParamInterface<CloseCase> {};

// The question comes only when the journal has events, was received and is unsaved. A Yes answer
// leads to one save. In every case close() succeeds and the window is hidden.
TEST_P(CloseQuestionTest, AsksOnlyAboutUnsavedReceivedEvents) {
  const CloseCase& c = GetParam();
  CountingMainForm& w = window();
  if (c.events) fillJournal();
  w.JournalRead = c.read;
  w.JournalSaved = c.saved;
  if (c.answer) dialogs.answers.push_back(*c.answer);
  w.show();
  EXPECT_TRUE(w.close());
  ASSERT_EQ(dialogs.boxes.size(), c.answer ? 1u : 0u);
  if (c.answer) {
    EXPECT_EQ(dialogs.boxes[0].text,
              "На вкладке 'Содержимое журнала' есть несохраненные события. Продолжить процедуру выхода из программы с "
              "записью их на диск? ");
    EXPECT_EQ(dialogs.boxes[0].caption, "Attention");
    EXPECT_EQ(dialogs.boxes[0].buttons, platform::DialogButtons::YesNo);
  }
  EXPECT_EQ(w.saves, c.saves);
  EXPECT_FALSE(w.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Cases, CloseQuestionTest,
                         ::testing::Values(CloseCase{"YesSaves", true, true, false, DialogAnswer::Yes, 1},
                                           CloseCase{"NoCloses", true, true, false, DialogAnswer::No, 0},
                                           CloseCase{"Saved", true, true, true, std::nullopt, 0},
                                           CloseCase{"OpenedNotReceived", true, false, false, std::nullopt, 0},
                                           CloseCase{"Empty", false, true, false, std::nullopt, 0}),
                         testing_support::byName);

// Decoding a new image clears JournalSaved even after it was set, so the next close asks again and
// takes the queued No.
TEST_F(MainFormTest, ANewJournalIsUnsavedAgain) {
  CountingMainForm& w = window();
  w.JournalRead = true;
  w.JournalSaved = true;
  testing::JournalImageBuilder image;
  image.header(2, 0).record(0, {}).record(1, {});
  w.decodeJournalImage(ReceivedJournal{image.bytes(), kJournalImageSize, 125, true});
  EXPECT_FALSE(w.JournalSaved);
  dialogs.answers.push_back(DialogAnswer::No);
  w.show();
  w.close();
  EXPECT_EQ(dialogs.boxes.size(), 1u);
}

// The grid is preset to two rows and grows to a header plus the two decoded records. The room set
// for section 1 appears in parentheses after the section name, and the second record's minutes
// field appears as 12:30:00 in row 2.
TEST_F(MainFormTest, DecodedRowsFillTheJournalGrid) {
  TMainForm& w = window();
  w.journalGrid().setRows(2);
  testing::JournalImageBuilder image;
  testing::RecordFields first;
  first.code = 16;
  first.number = 5;
  first.bank = 2;
  testing::RecordFields second;
  second.minutes = 0x30;
  image.header(2, 0).room(1, 27).record(0, first).record(1, second);
  w.decodeJournalImage(ReceivedJournal{image.bytes(), kJournalImageSize, 125, true});
  ASSERT_EQ(w.journalGrid().rows(), 3);
  EXPECT_EQ(w.journalGrid().rowTexts(1),
            QStringList({" 1", "01.01.09", "12:00:00", "Тревога", "раздел №1 (кухня)", "Тревога:", "РПД №100"}));
  EXPECT_EQ(w.journalGrid().cell(2, 2), "12:30:00");
  EXPECT_TRUE(dialogs.boxes.empty());
}

// The second record has code 42 and is cut off. Its row is numbered but its cells stay empty, one
// box shows kNonStandardJournalMessage, and the status line asks for the journal to be cleared.
TEST_F(MainFormTest, NonStandardJournalIsShownAsFarAsDecodedAndReported) {
  TMainForm& w = window();
  testing::JournalImageBuilder image;
  testing::RecordFields bad;
  bad.code = 42;
  image.header(2, 0).record(0, {}).record(1, bad);
  w.decodeJournalImage(ReceivedJournal{image.bytes(), kJournalImageSize, 125, true});
  EXPECT_EQ(w.journalGrid().rows(), 3);
  EXPECT_EQ(w.journalGrid().cell(0, 2), "   2");
  EXPECT_EQ(w.journalGrid().cell(3, 2), "");
  ASSERT_EQ(dialogs.texts(), QStringList({kNonStandardJournalMessage}));
  EXPECT_EQ(w.statusText(), "Необходима очистка журнала после смены ПО прибора!");
}

// An image with no records leaves the preset two rows unchanged.
TEST_F(MainFormTest, EmptyJournalLeavesTheGrid) {
  TMainForm& w = window();
  w.journalGrid().setRows(2);
  testing::JournalImageBuilder image;
  image.header(0, 0);
  w.decodeJournalImage(ReceivedJournal{image.bytes(), kJournalImageSize, 5, true});
  EXPECT_EQ(w.journalGrid().rows(), 2);
}

// receptionEnded enables the page control again, even when it was disabled directly rather than by
// a reception.
TEST_F(MainFormTest, PagesCanBeSwitchedAgainAfterEveryEnding) {
  TMainForm& w = window();
  w.setPageControlEnabled(false);
  emit w.findChild<ReceptionController*>()->receptionEnded();
  EXPECT_TRUE(pages()->isEnabled());
}

// The first link choice enables the port list and makes comPortChosen() true. The speed list stays
// enabled under both choices.
TEST_F(MainFormTest, PortChoiceEnablesThePortList) {
  TMainForm& w = window();
  find<QRadioButton>(w, "RadioButton1")->click();
  EXPECT_TRUE(find<QComboBox>(w, "PortNumber")->isEnabled());
  EXPECT_TRUE(w.comPortChosen());
  find<QRadioButton>(w, "RadioButton2")->click();
  EXPECT_FALSE(find<QComboBox>(w, "PortNumber")->isEnabled());
  EXPECT_TRUE(find<QComboBox>(w, "Speed")->isEnabled());
}

// The help file is written before the window is built. Both the button and the N7 menu item pass
// the bare file name to the shell and show no box.
TEST_F(MainFormTest, HelpOpensTheHelpFileByItsBareName) {
  folder.write("ZEVRIN-V3_1-HELP.hlp", "<html></html>");
  TMainForm& w = window();
  find<QPushButton>(w, "HelpBut")->click();
  find<QAction>(w, "N7")->trigger();
  EXPECT_EQ(shell.documents, QStringList({"ZEVRIN-V3_1-HELP.hlp", "ZEVRIN-V3_1-HELP.hlp"}));
  EXPECT_TRUE(dialogs.boxes.empty());
}

// Started from another folder the program has no help file at hand: the box names the file
// looked for, and the shell is not asked for it.
TEST_F(MainFormTest, AHelpFileMissingFromTheStartFolderIsNamedInABox) {
  // The box gives the full path in the start folder, with the caption "JournalDesk" and only an Ok
  // button.
  TMainForm& w = window();
  find<QPushButton>(w, "HelpBut")->click();
  EXPECT_TRUE(shell.documents.isEmpty());
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, "Файл справки \"" + folder.file("ZEVRIN-V3_1-HELP.hlp") + "\" не найден.");
  EXPECT_EQ(dialogs.boxes[0].caption, "JournalDesk");
  EXPECT_EQ(dialogs.boxes[0].buttons, platform::DialogButtons::Ok);
}

// Choosing English shows a refusal box and leaves the Russian item checked. The Tatar item is
// hidden.
TEST_F(MainFormTest, EnglishIsRefusedAndRussianStaysChecked) {
  TMainForm& w = window();
  find<QAction>(w, "EnglLang")->trigger();
  EXPECT_EQ(dialogs.texts(), QStringList({" Sorry, not in use yet!"}));
  EXPECT_TRUE(find<QAction>(w, "RusLang")->isChecked());
  EXPECT_FALSE(find<QAction>(w, "EnglLang")->isChecked());
  EXPECT_FALSE(find<QAction>(w, "TatarLang")->isVisible());
}

// The About form takes its version text from the main window it is given.
TEST_F(MainFormTest, AboutShowsTheMainWindowsVersion) {
  TMainForm& w = window();
  TAboutForm about(w, dialogs);
  EXPECT_EQ(find<QLabel>(about, "VersionLabel")->text(), "версия 2.0");
  EXPECT_EQ(about.windowTitle(), "О программе");
}

}  // namespace
}  // namespace desk
