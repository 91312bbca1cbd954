/*
 * Drives the whole station program through its windows with the fixture's scripted dialogs,
 * recording shell and emulated device bus, then checks what each window shows or writes. Most
 * tests call a window's click handlers or send key events directly, then read the results from the
 * dialogs' recorded boxes, the shell's started documents and programs, the grids, and the archive
 * database in the temporary program folder. Exit questions are answered by loading dialogs.answers
 * before a close, in the order the questions will be asked. Device tests first fill an emulated
 * device with loadQDevice, and the lock tests hold the archive's write lock with SqliteLock for
 * the span of one action.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cerrno>
#include <memory>

#include "StationFixture.h"
#include "platform/FailureTexts.h"
#include "platform/StringLibrary.h"
#include "platform/TextFile.h"
#include "platform/ui/TraceMemo.h"
#include "station/app/StationApplication.h"
#include "station/archive/ArchiveDb.h"
#include "station/archive/ReportFile.h"
#include "station/decode/JournalDecoder.h"
#include "station/texts/Language.h"
#include "support/CaseNames.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/SqliteLock.h"
#include "support/TempFolder.h"
#include "support/usbdevice/UsbDeviceEmulator.h"

using namespace station;
using platform::DialogAnswer;
using station_app_test::reportWholePeriod;
using station_app_test::StationFixture;
using testing_support::RecordingShell;
using testing_support::ScriptedDialogs;
using testing_support::TempFolder;

// chooseAndOpen returns the window that the boot form reported showing. The boot button starts
// disabled and is enabled after the first choice, and choosing the same item again gives the same
// window object each time.
TEST_F(StationFixture, ItemsOpenTheirWindowsInChoiceOrder) {
  EXPECT_FALSE(app->bootForm().BootButton->isEnabled());
  EXPECT_EQ(chooseAndOpen(0), &app->MainFormNX());
  EXPECT_TRUE(app->bootForm().BootButton->isEnabled());
  EXPECT_EQ(chooseAndOpen(1), &app->MainForm());
  EXPECT_EQ(chooseAndOpen(2), &app->MainFormQ());
  EXPECT_EQ(chooseAndOpen(2), &app->MainFormQ());  // again, any number of times
}

// Each close asks the exit question and uses up one scripted answer in order. No and a closed box
// both keep the boot window shown, and Yes lets it close, so three boxes are recorded; only the
// first is checked against the library texts.
TEST_F(StationFixture, ExitQuestionEndsOnlyOnYes) {
  app->bootForm().show();
  dialogs.answers = {DialogAnswer::No, DialogAnswer::Closed, DialogAnswer::Yes};
  app->bootForm().close();
  EXPECT_TRUE(app->bootForm().isVisible());
  app->bootForm().close();
  EXPECT_TRUE(app->bootForm().isVisible());
  app->bootForm().close();
  EXPECT_FALSE(app->bootForm().isVisible());
  ASSERT_EQ(dialogs.boxes.size(), 3u);
  expectExitQuestion(dialogs.boxes.front());
}

// Each F5 press flips the generator button's visibility whatever modifier is held, and F4 leaves
// it as it is. The final close needs a Yes because closing asks the exit question.
TEST_F(StationFixture, F5TogglesTheGeneratorButtonWithAnyModifier) {
  BootForm& boot = app->bootForm();
  boot.show();
  EXPECT_TRUE(boot.Button1->isHidden());
  pressKey(&boot, Qt::Key_F5);
  EXPECT_FALSE(boot.Button1->isHidden());
  pressKey(&boot, Qt::Key_F5, Qt::ShiftModifier);
  EXPECT_TRUE(boot.Button1->isHidden());
  pressKey(&boot, Qt::Key_F5, Qt::ControlModifier);
  EXPECT_FALSE(boot.Button1->isHidden());
  pressKey(&boot, Qt::Key_F4);
  EXPECT_FALSE(boot.Button1->isHidden());
  dialogs.answers = {DialogAnswer::Yes};
  boot.close();
}

// canonicalFilePath is compared because the temporary path may pass through links. After SetUp the
// current folder is the program folder, which the fixture's TearDown undoes. The help button hands
// the shell the help file's bare name, not a full path.
TEST_F(StationFixture, SetUpUsesTheProgramFolderWhereverStartedFrom) {
  EXPECT_EQ(QDir::currentPath(), QFileInfo(dir.path()).canonicalFilePath());
  EXPECT_EQ(app->MainFormQ().WorkDir(), QDir::currentPath());
  const QFileInfo reports(dir.file("Reports"));
  ASSERT_TRUE(reports.isDir());
  EXPECT_TRUE(reports.isWritable());
  EXPECT_EQ(app->MainForm().size(), QSize(800, 600));
  app->MainFormQ().HelpButtonClick();
  EXPECT_EQ(shell.documents, QStringList({"ZEVRIN-V3_1-HELP.hlp"}));
}

// Showing the boot form first applies the language, so the titles exist before the window opens.
// Opening clears every journal cell but keeps all 40 rows and writes row 0's titles from the
// message library written in SetUp. The report grid's data cells are left alone.
TEST_F(StationFixture, ShowingEmptiesTheJournalKeepsItsRowCountAndSetsTitles) {
  SystemTypeWindow& w = app->MainFormNX();
  app->bootForm().show();  // applies the language
  auto& grid = w.journalGrid();
  grid.setRows(40);
  grid.setCell(3, 39, "событие");
  w.reportGrid().setCell(3, 5, "отчет");
  chooseAndOpen(0);
  EXPECT_EQ(grid.rows(), 40);
  EXPECT_EQ(grid.cell(3, 39), "");
  EXPECT_EQ(grid.cell(0, 0), "   №");
  EXPECT_EQ(grid.cell(1, 0), "Дата");
  EXPECT_EQ(grid.cell(6, 0), "Источник");
  EXPECT_EQ(grid.cell(2, 0), "");  // entry absent from the library
  EXPECT_EQ(w.reportGrid().cell(1, 0), "Дата");
  EXPECT_EQ(w.reportGrid().cell(3, 5), "отчет");
  dialogs.answers = {DialogAnswer::Yes};
  app->bootForm().close();
}

// Clicking one link box unchecks the other two, and clicking the checked one again leaves none
// checked. A setChecked from code goes through the same handling, so checking COM still clears
// USB. The Q window has no COM box and keeps USB checked and disabled.
TEST_F(StationFixture, LinkBoxesAreExclusive) {
  SystemTypeWindow& nx = app->MainFormNX();
  ASSERT_NE(nx.COMChB, nullptr);
  EXPECT_TRUE(nx.USBChB->isChecked());
  nx.COMChB->click();
  EXPECT_TRUE(nx.COMChB->isChecked());
  EXPECT_FALSE(nx.USBChB->isChecked());
  EXPECT_FALSE(nx.USB629ChB->isChecked());
  nx.USB629ChB->click();
  EXPECT_FALSE(nx.COMChB->isChecked());
  EXPECT_TRUE(nx.USB629ChB->isChecked());
  nx.USB629ChB->click();
  EXPECT_FALSE(nx.USBChB->isChecked() || nx.COMChB->isChecked() || nx.USB629ChB->isChecked());
  // The program's own change runs the handling too.
  nx.USBChB->setChecked(true);
  nx.COMChB->setChecked(true);
  EXPECT_FALSE(nx.USBChB->isChecked());

  SystemTypeWindow& q = app->MainFormQ();
  EXPECT_EQ(q.COMChB, nullptr);
  EXPECT_TRUE(q.USBChB->isChecked());
  EXPECT_FALSE(q.USBChB->isEnabled());
}

// In both the NX and NXM windows, Alt+F5 shows the trace memo and the buffer list with 320
// entries, and shows Button2 only in NXM; a plain F5 hides them again. F1 opens help through the
// shell, one document per window, hence two after the loop.
TEST_F(StationFixture, F5ShowsTheTraceAndBufferAndInNxmAlsoButton2) {
  for (SystemTypeWindow* w : {&app->MainFormNX(), &app->MainForm()}) {
    w->show();
    const bool nxm = w == &app->MainForm();
    EXPECT_TRUE(w->Memo1->isHidden());
    pressKey(w, Qt::Key_F5, Qt::AltModifier);
    EXPECT_FALSE(w->Memo1->isHidden());
    EXPECT_FALSE(w->tmpListB->isHidden());
    EXPECT_EQ(w->tmpListB->count(), 320);
    EXPECT_EQ(w->Button2->isHidden(), !nxm);
    pressKey(w, Qt::Key_F1);
    pressKey(w, Qt::Key_F5);
    EXPECT_TRUE(w->Memo1->isHidden());
    EXPECT_TRUE(w->Button2->isHidden());
    w->hide();
  }
  EXPECT_EQ(shell.documents.size(), 2);
}

// componentNames lists each form's components, so the three variants are told apart by the names
// they contain. The RpdCmB item counts and the Q window's disabled archive-save and report buttons
// are also fixed per variant.
TEST_F(StationFixture, WindowsDifferOnlyByTheirVariant) {
  auto names = [](SystemTypeWindow& w) { return w.form().componentNames(); };
  const QStringList q = names(app->MainFormQ());
  const QStringList nx = names(app->MainFormNX());
  const QStringList nxm = names(app->MainForm());
  EXPECT_TRUE(q.contains("PartNameEdit") && nxm.contains("PartNameEdit") && nx.contains("ObjNameEdit"));
  EXPECT_TRUE(q.contains("MainPowerFaultChB") && !nxm.contains("MainPowerFaultChB"));
  EXPECT_TRUE(nx.contains("TookByCode") && !nx.contains("Attention"));
  EXPECT_EQ(app->MainFormQ().findChild<QComboBox*>("RpdCmB")->count(), 193);
  EXPECT_EQ(app->MainFormNX().findChild<QComboBox*>("RpdCmB")->count(), 97);
  EXPECT_FALSE(app->MainFormQ().ArcSaveButton->isEnabled());
  EXPECT_FALSE(app->MainFormQ().CreateReportButton->isEnabled());
  EXPECT_EQ(app->MainFormQ().Button2->text(), "Экспорт в Excel");
  EXPECT_TRUE(app->MainFormNX().Button2->isHidden());
}

// The language member must be set before the base SetUp, which writes it into the INI.
class EnglishStation : public StationFixture {
 protected:
  void SetUp() override {
    language = "English";
    StationFixture::SetUp();
  }
};

// englng.lng is written after SetUp but before the boot form is shown, so showing it loads the
// file. Ids 1 to 9 land on the boot window's texts in walk order and id 10 on the Q window's
// title, while this library leaves the NX window's title unchanged.
TEST_F(EnglishStation, BootWindowTakesIdsOneToNineAndTheQWindowTen) {
  QStringList lines;
  for (int id = 1; id <= 10; ++id) lines.append(QString::number(id) + " \"E" + QString::number(id) + "\"");
  dir.write("englng.lng", lines.join('\n'));
  app->bootForm().show();
  BootForm& boot = app->bootForm();
  EXPECT_EQ(boot.windowTitle(), "E1");
  EXPECT_EQ(boot.SysTypeLabel->text(), "E2");
  EXPECT_EQ(boot.SysTypeRdG->title(), "E3");
  EXPECT_EQ(boot.SysTypeRdG->items(), QStringList({"E4", "E5", "E6"}));
  EXPECT_EQ(boot.BootButton->text(), "E7");
  EXPECT_EQ(boot.ExitButton->text(), "E8");
  EXPECT_EQ(boot.Button1->text(), "E9");
  EXPECT_EQ(app->MainFormQ().windowTitle(), "E10");
  EXPECT_EQ(app->MainFormNX().windowTitle(), "Программа 'Журнал событий'");
  dialogs.answers = {DialogAnswer::Yes};
  boot.close();
}

// Button1Click first asks whether to save, and on No nothing is written. On Yes it writes a header
// of #define lines and a matching code page 1251 resource file with one line per text, so their
// line counts agree. The DateFrom combo gives only a Text entry, and the buffer list is left out.
// Each run creates temporary text areas on the boot form and removes them, so the child count
// returns to where it was.
TEST_F(StationFixture, GeneratorWritesBothTablesOnYesAndRemovesItsTextAreas) {
  BootForm& boot = app->bootForm();
  const int children = boot.findChildren<QPlainTextEdit*>().size();
  dialogs.answers = {DialogAnswer::No};
  boot.Button1Click();
  EXPECT_FALSE(QFile::exists(dir.file("JournalStation_outf.h")));
  EXPECT_EQ(boot.findChildren<QPlainTextEdit*>().size(), children);
  EXPECT_EQ(dialogs.boxes.back().text, "Do you want to save existing files?");
  EXPECT_EQ(dialogs.boxes.back().caption, "System message");

  dialogs.answers = {DialogAnswer::Yes};
  boot.Button1Click();
  const QByteArray header = dir.read("JournalStation_outf.h");
  const QByteArray strings = dir.read("JournalStation_outf.rc");
  EXPECT_TRUE(header.startsWith("#define rsBootForm_Caption 1\r\n"));
  EXPECT_TRUE(strings.startsWith(
      platform::encodeCp1251(QStringLiteral("rsBootForm_Caption \"Выбор типа системы для загрузки\"\r\n"))));
  EXPECT_TRUE(header.contains("#define rsBootForm_SysTypeRdG_Item2 6\r\n"));
  EXPECT_TRUE(header.contains("#define rsMainFormQ_Caption 10\r\n"));
  EXPECT_TRUE(header.contains("rsMainFormQ_DateFrom_Text"));
  EXPECT_FALSE(header.contains("rsMainFormQ_DateFrom_Item"));
  EXPECT_TRUE(header.contains("rsMainForm_RpuCmB_Item4"));
  EXPECT_FALSE(header.contains("tmpListB"));
  EXPECT_EQ(header.count('\n'), strings.count('\n'));
  // The same windows give the same files.
  boot.Button1Click();
  EXPECT_EQ(dir.read("JournalStation_outf.h"), header);
  EXPECT_EQ(boot.findChildren<QPlainTextEdit*>().size(), children);
}

// A folder standing where the header file goes makes the write fail. The second box is an error
// naming that file, the resource file is not written, and the temporary text areas are still
// removed.
TEST_F(StationFixture, GeneratorFailureIsShownAndTheAreasStillGo) {
  BootForm& boot = app->bootForm();
  QDir(dir.path()).mkdir("JournalStation_outf.h");
  const int children = boot.findChildren<QPlainTextEdit*>().size();
  dialogs.answers = {DialogAnswer::Yes};
  boot.Button1Click();
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[1].icon, platform::DialogIcon::Error);
  EXPECT_TRUE(dialogs.boxes[1].text.contains("JournalStation_outf.h"));
  EXPECT_FALSE(QFile::exists(dir.file("JournalStation_outf.rc")));
  EXPECT_EQ(boot.findChildren<QPlainTextEdit*>().size(), children);
}

// The shipped form-text libraries must number the texts as the windows are walked now.
TEST_F(StationFixture, ShippedFormLibrariesMatchTheWindows) {
  // buildTransTables walks the four forms in this order. The shipped libraries' #define lines must
  // equal its header exactly, so adding, removing or reordering a component means regenerating
  // both libraries.
  const TransTables current = buildTransTables(
      {&app->bootForm().form(), &app->MainFormQ().form(), &app->MainFormNX().form(), &app->MainForm().form()});
  for (const char* name : {"englng.lng", "ruslng.lng"}) {
    const auto lines = platform::readTextLines(QStringLiteral(JOURNAL_BIN_DIR "/") + name);
    ASSERT_TRUE(lines.has_value()) << name;
    QStringList defines;
    for (const QString& l : *lines) {
      if (l.startsWith("#define")) defines.append(l);
    }
    EXPECT_EQ(defines, current.header) << name;
  }
  // The libraries ship in code page 1251 and read back as the texts they were written with.
  QString text;
  // lookup fills text from the entry with id 1, which is the boot caption in the generator's
  // numbering; 1242 is the date title used in the grids.
  platform::StringLibrary::load(QStringLiteral(JOURNAL_BIN_DIR "/ruslng.lng")).lookup(1, 100, text);
  EXPECT_EQ(text, "Выбор типа системы для загрузки");
  platform::StringLibrary::load(QStringLiteral(JOURNAL_BIN_DIR "/rusmess.lng")).lookup(1242, 150, text);
  EXPECT_EQ(text, "Дата");
}

namespace {

// A Зорган-Q journal storage device with a three-record journal whose oldest record is 1.
void loadQDevice(testing_support::UsbDeviceEmulator& device, std::vector<std::uint8_t>& journal) {
  // The three 16-byte records differ only in byte 13, so each decodes to a different day and the
  // download order can be read off the grid.
  journal.clear();
  for (std::uint8_t r = 0; r < 3; ++r) {
    const std::uint8_t record[16] = {
        67, 0x31, 1, 2, 0, 0, 0, 1, 0, 0, 0x05, 0x30, 0x12, static_cast<std::uint8_t>(0x10 + r), 0x06, 24};
    journal.insert(journal.end(), std::begin(record), std::end(record));
  }
  const std::vector<std::uint8_t> names = {'S', 'k', 'l', 'a', 'd', 0};
  const std::vector<std::uint8_t> pointers = {0, 0, 1, 0};
  const std::vector<std::uint8_t> additional = {1, 0};
  const std::vector<std::uint8_t> devices = {1, 2};
  auto table = [](std::uint16_t number, const std::vector<std::uint8_t>& data) {
    return testing_support::EmulatedTable{number, 0, static_cast<std::uint16_t>(data.size()), data};
  };
  device.setTables({table(1, journal), table(2, names), table(3, pointers), table(4, additional), table(5, devices)});
}

}  // namespace

// The download runs through the emulated bus before GetJournalButtonClick returns, so every result
// can be checked right after it.
TEST_F(StationFixture, DownloadFillsTheJournalAndTheArchiveTakesItOnce) {
  SystemTypeWindow& q = app->MainFormQ();
  std::vector<std::uint8_t> journal;
  loadQDevice(bus.addDevice(), journal);
  q.GetJournalButtonClick();

  // The journal oldest record first: records 1, 2, 0 (days 11, 12, 10), in the buffer as in
  // the grid. Only the separators come from the regional settings.
  std::vector<std::uint8_t> expectedOrder(journal.begin() + 16, journal.end());
  // The record at offset 0 moves to the end, giving the order 1, 2, 0.
  expectedOrder.insert(expectedOrder.end(), journal.begin(), journal.begin() + 16);
  EXPECT_EQ(q.downloadBuffer(), expectedOrder);
  // Dates and times are built from the system separators, so the expected rows match under any
  // regional setting.
  const DateTimeSeparators separators = systemDateTimeSeparators();
  const QString time = "12" + separators.time + "30" + separators.time + "05";
  const std::vector<QStringList> rows{
      {"   1", "11" + separators.date + "06" + separators.date + "24", time, "", "", "", ""},
      {"   2", "12" + separators.date + "06" + separators.date + "24", time, "", "", "", ""},
      {"   3", "10" + separators.date + "06" + separators.date + "24", time, "", "", "", ""}};
  for (int r = 0; r < 3; ++r) EXPECT_EQ(q.journalGrid().rowTexts(r + 1), rows[static_cast<std::size_t>(r)]) << r;
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(q.pb1->value(), 0);  // back to rest after the finished status
  EXPECT_FALSE(q.journalGrid().cell(1, 1).isEmpty());
  EXPECT_TRUE(q.Memo1->toPlainText().contains("TxRxBuffer[0] - 55"));
  EXPECT_TRUE(q.ArcSaveButton->isEnabled());
  // db opens the same file the program uses, so it sees the working table that the download
  // refilled with three rows.
  const ArchiveDb db(ArchiveDb::pathIn(dir.path()));
  EXPECT_EQ(db.currentTable().size(), 3u);

  // Saving copies the working table into the Q archive once and disables the button. Loading it
  // back puts the day-10 record first. A save right after a load adds nothing, so the archive
  // stays at three rows.
  q.ArcSaveButtonClick();
  EXPECT_FALSE(q.ArcSaveButton->isEnabled());
  EXPECT_EQ(db.archive(SystemType::Q).size(), 3u);
  q.ArcLoadButtonClick();
  EXPECT_EQ(q.journalGrid().cell(1, 3), rows[2][1]);
  EXPECT_EQ(q.journalGrid().cell(2, 3), time);
  q.ArcSaveButtonClick();  // nothing to save after a load
  EXPECT_EQ(db.archive(SystemType::Q).size(), 3u);
  EXPECT_TRUE(q.FormClose());
}

// Another program holds the archive's write lock while a download ends: the working table keeps
// the rows of before, and the next report first puts the journal on view into it.
TEST_F(StationFixture, AReportAfterARefillThatFailedServesTheJournalOnView) {
  // Two earlier rows are put in the working table first, so a refill that failed can be told apart
  // from one that went through.
  SystemTypeWindow& q = app->MainFormQ();
  const ArchiveDb db(ArchiveDb::pathIn(dir.path()));
  db.refillCurrentTable(
      {{"01.01.08", "10:00:00", "earlier", "", "", ""}, {"02.01.08", "10:00:00", "earlier", "", "", ""}});
  std::vector<std::uint8_t> journal;
  loadQDevice(bus.addDevice(), journal);
  {
    // The lock lives only inside this block, so it is released before the report below writes the
    // table.
    testing_support::SqliteLock lock(db.path());
    ASSERT_TRUE(lock.held()) << lock.errors().toStdString();
    q.GetJournalButtonClick();
  }
  // The single box is the refill error, which ends with the database path and the SQLite message.
  // The grid still gets its three rows plus the title row.
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_TRUE(dialogs.boxes[0].text.endsWith(db.path() + ": database is locked"))
      << dialogs.boxes[0].text.toStdString();
  ASSERT_EQ(q.journalGrid().rows(), 4);

  // No new box means the report's own write succeeded. Each report row, ignoring the number
  // column, equals the journal row on view rather than the two earlier rows.
  reportWholePeriod(q);
  EXPECT_EQ(dialogs.boxes.size(), 1u);
  ASSERT_EQ(q.reportGrid().rows(), 4);
  for (int r = 1; r < 4; ++r) EXPECT_EQ(q.reportGrid().rowTexts(r).mid(1), q.journalGrid().rowTexts(r).mid(1)) << r;
}

// The same lock while a report file is opened, and the window closed and shown again before the
// report: showing empties the journal, and the working table keeps its rows as it does after any
// opening, so the report serves them and does not empty the table for the blank journal.
TEST_F(StationFixture, AReportAfterTheWindowIsShownAgainServesTheWorkingTableAsItStands) {
  // 2000 kept rows make a large working table whose rows are all compared against the report. The
  // report file holds a single row, which opening shows in the journal.
  SystemTypeWindow& q = app->MainFormQ();
  const ArchiveDb db(ArchiveDb::pathIn(dir.path()));
  std::vector<EventFields> kept;
  for (int i = 1; i <= 2000; ++i)
    kept.push_back({"01.01.08", "10:00:00", QStringLiteral("kept %1").arg(i), "", "", ""});
  db.refillCurrentTable(kept);
  platform::TextGrid file(report_file::kFields, 2);
  file.setRowTexts(1, {"1", "02.01.08", "11:00:00", "opened", "", "", ""});
  ASSERT_TRUE(platform::writeTextLines(dir.file("Reports/opened.rpt"), report_file::lines(file)).ok);

  // The lock is taken inside the shown window, so opening the file cannot refill the working
  // table. whileShown runs from a zero-time timer, and the window is rejected right after it.
  chooseAndOpen(2, [&](SystemTypeWindow& shown) {
    testing_support::SqliteLock lock(db.path());
    ASSERT_TRUE(lock.held()) << lock.errors().toStdString();
    dialogs.fileNames = {dir.file("Reports/opened.rpt")};
    shown.OpenButton->click();
  });
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_TRUE(dialogs.boxes[0].text.endsWith(db.path() + ": database is locked"))
      << dialogs.boxes[0].text.toStdString();
  ASSERT_EQ(q.journalGrid().cell(3, 1), "opened");

  // Opening again empties the journal. The report must serve the 2000 kept rows in order, and the
  // unchanged table size shows they were not replaced by the blank journal.
  chooseAndOpen(2, reportWholePeriod);
  EXPECT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(db.currentTable().size(), kept.size());
  ASSERT_EQ(q.reportGrid().rows(), 2001);
  for (int r = 1; r <= 2000; ++r) {
    ASSERT_EQ(q.reportGrid().rowTexts(r).mid(1), kept[static_cast<std::size_t>(r - 1)]) << r;
  }
}

// The Зорган-Q window lets clicks through while it reads the journal; none of the file, export or
// report buttons may act on a grid or a table that the download is refilling.
TEST_F(StationFixture, WhileTheJournalIsReadTheFileExportAndReportButtonsDoNothing) {
  // ByEvent and the OnLine box set up a report that would act if allowed, and the report grid is
  // pre-filled so that any change to it would show.
  SystemTypeWindow& q = app->MainFormQ();
  std::vector<std::uint8_t> journal;
  loadQDevice(bus.addDevice(), journal);
  q.ByEvent->click();
  q.findChild<QCheckBox*>("OnLine")->click();
  q.reportGrid().setRows(3);
  q.reportGrid().setRowTexts(1, {"1", "earlier report"});
  q.MainPageC->setCurrentIndex(0);
  // Two file names are scripted so that both save and open could take one if they ran.
  dialogs.fileNames = {dir.file("Reports/during.rpt"), dir.file("Reports/during.rpt")};
  bool clickedWhileBusy = false;
  // The zero-time timer fires while the download is reading, because the event loop runs during
  // the read. busy() confirms that the clicks came while the download was active.
  QTimer::singleShot(0, &q, [&] {
    clickedWhileBusy = q.download().busy();
    for (QPushButton* button : {q.SaveButton, q.OpenButton, q.Button2, q.CreateReportButton}) button->click();
  });
  q.GetJournalButtonClick();

  // The clicks may cause no file dialog, box, shell document, page switch or report grid change,
  // while the journal still gets its three rows plus titles.
  ASSERT_TRUE(clickedWhileBusy);
  EXPECT_TRUE(dialogs.fileDialogs.empty());
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(shell.documents.empty());
  EXPECT_EQ(q.MainPageC->currentIndex(), 0);
  EXPECT_EQ(q.reportGrid().rows(), 3);
  EXPECT_EQ(q.reportGrid().cell(1, 1), "earlier report");
  EXPECT_EQ(q.journalGrid().rows(), 4);  // the download itself went on
}

namespace {
// The reader in the program folder starts, or it does not for the system's reason.
struct ReaderStart {
  // name labels the case for byName; error is the errno the recording shell gives when starting
  // the reader, with 0 meaning it starts.
  const char* name;
  int error;
};

class HandOver : public StationFixture, public ::testing::WithParamInterface<ReaderStart> {};
}  // namespace

// With the COM box checked, the NXM window hands reading to add1.exe in the program folder and
// never uses the bus. On success it shows an information box and hides. On failure the error box
// names the program, the folder and the system reason, and the window stays visible.
TEST_P(HandOver, StartsTheReaderWithoutTouchingTheDeviceAndTheWindowClosesOnlyOnceItRuns) {
  const bool starts = GetParam().error == 0;
  SystemTypeWindow& nxm = app->MainForm();
  nxm.COMChB->setChecked(true);
  nxm.show();
  shell.startError = GetParam().error;
  nxm.GetJournalButtonClick();
  EXPECT_EQ(shell.programs, QStringList({dir.file("add1.exe")}));
  EXPECT_EQ(bus.calls, 0);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].icon, starts ? platform::DialogIcon::Information : platform::DialogIcon::Error);
  if (!starts) {
    for (const QString& fact : {QString("add1.exe"), dir.path(), platform::systemReason(GetParam().error)}) {
      EXPECT_TRUE(dialogs.boxes[0].text.contains(fact)) << dialogs.boxes[0].text.toStdString();
    }
  }
  EXPECT_EQ(nxm.isVisible(), !starts);
}

// Missing uses ENOENT, the error for a program file that is not there.
INSTANTIATE_TEST_SUITE_P(Reader, HandOver, ::testing::Values(ReaderStart{"Starts", 0}, ReaderStart{"Missing", ENOENT}),
                         testing_support::byName);
