/*
 * Checks how the main window saves and opens event files through its buttons and actions, with
 * scripted file dialogs and message boxes. Saving writes the journal grid's rows to an event file
 * (a count line, then one R-separated line per row, with CR LF endings) and writes a report beside
 * it with the .doc or .txt extension. Opening reads such a file back into the journal grid and
 * clears the report grid. The cases cover file contents and report columns, empty grids, failing
 * or full-disk writes, damaged and foreign files, and the JournalSaved and JournalRead flags left
 * afterwards.
 */
#include <QAction>
#include <QPushButton>
#include <QTabWidget>

#include "DeskWindowFixture.h"
#include "desk/decode/JournalImageBuilder.h"
#include "desk/window/MainForm.h"
#include "support/CaseNames.h"
#include "support/FileSizeLimit.h"

namespace desk {
namespace {

using platform::DialogAnswer;

// The seven cells are number, date, time, event, area, detail and an empty source.
const QStringList kRow{" 1", "05.12.09", "23:05:00", "Взят", "раздел №3 (кухня)", "по коду №7", ""};
// The row as saved: the number cell is dropped, and each of the other six cells ends in R.
const QString kLine = QStringLiteral("05.12.09R23:05:00RВзятRраздел №3 (кухня)Rпо коду №7RR");

class EventFilesTest : public testing::DeskWindowFixture {
 protected:
  TMainForm& window() {
    m_window = std::make_unique<TMainForm>(context(), ReceptionDevices{});
    return *m_window;
  }
  void fillJournal(int rows) {
    // The grid gets one row more than there are events, because row 0 is not an event row.
    m_window->journalGrid().setRows(rows + 1);
    for (int r = 1; r <= rows; ++r) {
      QStringList texts = kRow;
      // Each row gets its own second (00, 01 and so on), so the saved lines differ; the number
      // cell stays ' 1'.
      texts[2] = QStringLiteral("23:05:%1").arg(r - 1, 2, 10, QChar(u'0'));
      m_window->journalGrid().setRowTexts(r, texts);
    }
  }
  // Files are written in code page 1251, so they are decoded before their text is compared.
  QString text(const QString& name) const { return platform::decodeCp1251(folder.read(name)); }

  std::unique_ptr<TMainForm> m_window;
};

TEST_F(EventFilesTest, SaveAllWritesTheEventFileAndItsReport) {
  TMainForm& w = window();
  w.ReportIsDoc = false;
  fillJournal(1);
  dialogs.fileNames.push_back(folder.file("X.mes"));
  find<QPushButton>(w, "SaveButton")->click();

  ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
  EXPECT_EQ(dialogs.fileDialogs[0].caption, "Сохранить всё содержимое журнала");
  // The suggested name comes from the fixture's date, 5 December 2009.
  EXPECT_EQ(dialogs.fileDialogs[0].fileName, "report-NXM_5-December");
  EXPECT_EQ(dialogs.fileDialogs[0].defaultSuffix, "mes");
  // The first line is the event count.
  EXPECT_EQ(text("X.mes"), "1\r\n" + kLine + "\r\n");
  const QStringList report = text("X.txt").split("\r\n");
  // Five heading lines, one row, and an empty piece after the final CR LF make 7.
  ASSERT_EQ(report.size(), 7);
  EXPECT_EQ(report[0], "             Содержимое журнала из файла " + folder.file("X.txt"));
  EXPECT_TRUE(report[5].startsWith("1.   05.12.09  23:05:00  Взят"));
  // The status line names the report, not the event file.
  EXPECT_EQ(w.statusText(), "Записано в " + folder.file("X.txt"));
  EXPECT_TRUE(w.JournalSaved);
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(EventFilesTest, TheSavedReportPlacesEveryFieldAtItsColumn) {
  TMainForm& w = window();
  w.ReportIsDoc = false;
  w.journalGrid().setRows(3);
  w.journalGrid().setRowTexts(1, kRow);
  w.journalGrid().setRowTexts(2, {" 2", "05.12.09", "23:06:00", "Тревога", "раздел №12 ", "Тревога:", "РПД №100"});
  dialogs.fileNames.push_back(folder.file("X.mes"));
  find<QPushButton>(w, "SaveButton")->click();

  // The detail ends at character 99 and the source starts at 100; an empty source adds nothing.
  const QStringList expected{"             Содержимое журнала из файла " + folder.file("X.txt"),
                             "<Для удобства просмотра журнала в параметрах страницы выбрать АЛЬБОМНАЯ ориентация >",
                             "  ",
                             "№       Дата      Время      Cобытие              Область события       Детализация "
                             "события      Источник события    ",
                             "  ",
                             "1.   05.12.09  23:05:00  Взят" + QString(20, u' ') + "раздел №3 (кухня)" +
                                 QString(8, u' ') + "по коду №7" + QString(15, u' '),
                             "2.   05.12.09  23:06:00  Тревога" + QString(17, u' ') + "раздел №12 " +
                                 QString(14, u' ') + "Тревога:" + QString(17, u' ') + "РПД №100",
                             ""};
  // Each event is padded to 24 characters and each area and detail to 25: 'Взят' takes 20 spaces
  // and 'Тревога' 17, while 'раздел №3 (кухня)' takes 8 and 'раздел №12 ' 14.
  EXPECT_EQ(text("X.txt").split("\r\n"), expected);
}

TEST_F(EventFilesTest, NothingToSaveAsksForNoFile) {
  TMainForm& w = window();
  // The Save action takes the same path as the button; with no event rows it stops before any file
  // dialog opens.
  find<QAction>(w, "Save")->trigger();
  EXPECT_EQ(dialogs.texts(), QStringList({"Нет событий для записи!"}));
  EXPECT_TRUE(dialogs.fileDialogs.empty());
  EXPECT_FALSE(w.JournalSaved);
}

TEST_F(EventFilesTest, FailedSaveIsShownAndNotCountedAsSaved) {
  TMainForm& w = window();
  fillJournal(1);
  w.setStatusText("before");
  // The folder 'missing' does not exist, so the write fails.
  dialogs.fileNames.push_back(folder.file("missing/X.mes"));
  find<QPushButton>(w, "SaveButton")->click();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].caption, "Error");
  EXPECT_FALSE(w.JournalSaved);
  // A failed save leaves the status line as it was.
  EXPECT_EQ(w.statusText(), "before");
}

// "Сохранить все" on a disk that fills up: the file that does not fit is named with the reason,
// every earlier file keeps its bytes, and nothing after the failed write happens.
struct FullDiskCase {
  const char* name;
  int rows;
  long limit;
  const char* failedFile;
  bool journalSaved;  // the event file went through before the report failed
};

class SaveOnFullDiskTest : public EventFilesTest, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(SaveOnFullDiskTest, StopsAtTheFileThatDidNotFit) {
  const FullDiskCase& c = GetParam();
  TMainForm& w = window();
  fillJournal(c.rows);
  w.setStatusText("before");
  folder.writeBytes("X.mes", "1\r\nearlier\r\n");
  folder.writeBytes("X.doc", "earlier report");
  dialogs.fileNames.push_back(folder.file("X.mes"));
  // X.mes and X.doc exist beforehand so the test can tell whether a failed write damaged them;
  // each must keep its bytes unless its own write went through.
  const QStringList seen = testing_support::runWithFileSizeLimit(c.limit, [&] {
    find<QPushButton>(w, "SaveButton")->click();
    QStringList out{w.statusText(), w.JournalSaved ? "saved" : "not saved"};
    for (const auto& box : dialogs.boxes) out << box.caption << box.text;
    return out;
  });
  const QString failed = folder.file(QString::fromLatin1(c.failedFile));
  EXPECT_EQ(seen, QStringList({"before", c.journalSaved ? "saved" : "not saved", "Error",
                               "Не удаётся создать файл \"" + failed + "\". File too large"}));
  EXPECT_EQ(folder.read("X.doc"), "earlier report");
  if (c.journalSaved) {
    // Only the start is compared: the count and the first row's date.
    EXPECT_TRUE(text("X.mes").startsWith(QString::number(c.rows) + "\r\n" + kLine.left(9)));
  } else {
    EXPECT_EQ(folder.read("X.mes"), "1\r\nearlier\r\n");
  }
  // No other file may remain, so anything the save writes along the way must be gone after a
  // failure.
  EXPECT_EQ(folder.entries(), QStringList({"X.doc", "X.mes"}));
}

// With a limit of 100 the event file does not fit, for 3 rows or for 600. With 400 it fits, and
// the report written after it fails, so JournalSaved is already set.
INSTANTIATE_TEST_SUITE_P(Files, SaveOnFullDiskTest,
                         ::testing::Values(FullDiskCase{"SmallEventFile", 3, 100, "X.mes", false},
                                           FullDiskCase{"LargeEventFile", 600, 100, "X.mes", false},
                                           FullDiskCase{"ReportAfterTheEventFile", 3, 400, "X.doc", true}),
                         testing_support::byName);

TEST_F(EventFilesTest, AFailedSaveAtClosingKeepsTheWindowOpen) {
  TMainForm& w = window();
  fillJournal(1);
  // With JournalRead set, closing asks a question; the queued Yes answer leads into the save,
  // whose file lies in a missing folder.
  w.JournalRead = true;
  dialogs.answers.push_back(DialogAnswer::Yes);
  dialogs.fileNames.push_back(folder.file("missing/X.mes"));
  w.show();
  // The failed save makes close return false, so the window stays open.
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());

  // Cancelling the save dialog closes all the same.
  dialogs.answers.push_back(DialogAnswer::Yes);
  EXPECT_TRUE(w.close());
}

TEST_F(EventFilesTest, SaveSelectionWritesTheReportGridWithItsOwnTitles) {
  TMainForm& w = window();
  w.reportGrid().setRows(2);
  w.reportGrid().setRowTexts(1, kRow);
  dialogs.fileNames.push_back(folder.file("sel.mes"));
  // Saving a selection writes the report grid, not the journal grid, and titles the report as a
  // selection.
  w.SaveAsButtonClick();
  EXPECT_EQ(dialogs.fileDialogs[0].caption, "Сохранить выбранное");
  EXPECT_EQ(dialogs.fileDialogs[0].fileName, "filtered report-NXM_5-December");
  EXPECT_EQ(text("sel.mes"), "1\r\n" + kLine + "\r\n");
  EXPECT_TRUE(text("sel.doc").startsWith("             Выборка журнала из файла " + folder.file("sel.doc")));
  EXPECT_EQ(w.statusText(), "Записано в " + folder.file("sel.doc"));
  // Saving a selection does not mark the journal as saved.
  EXPECT_FALSE(w.JournalSaved);
}

TEST_F(EventFilesTest, EmptySelectionIsRefusedAfterTheDialogIsSetUp) {
  TMainForm& w = window();
  w.reportGrid().setRows(2);
  // The report grid's single row holds the journal grid's row 0, which is not an event row, so
  // there is nothing to save.
  w.reportGrid().setRowTexts(1, w.journalGrid().rowTexts(0));
  EXPECT_EQ(w.SaveAsButtonClick(), TMainForm::SaveOutcome::NothingToSave);
  EXPECT_EQ(dialogs.texts(), QStringList({"Нет событий для записи!"}));
  EXPECT_TRUE(dialogs.fileDialogs.empty());
  // The dialog's caption is set before the emptiness check, although the dialog never opens.
  EXPECT_EQ(w.SaveDialog2.caption, "Сохранить выбранное");
}

TEST_F(EventFilesTest, OpeningBringsTheSavedRowsBackWithPlainNumbers) {
  TMainForm& w = window();
  fillJournal(3);
  dialogs.fileNames.push_back(folder.file("X.mes"));
  w.findChild<QPushButton*>("SaveButton")->click();
  // The flag is reset so that its value after opening comes from the open alone.
  w.JournalSaved = false;
  const QStringList saved = w.journalGrid().rowTexts(3);
  w.journalGrid().setRows(20);
  w.reportGrid().setRows(5);
  // The grids are given extra rows and a stray cell, so the open must resize and clear them.
  w.reportGrid().setCell(3, 1, "old");

  dialogs.fileNames.push_back(folder.file("X.mes"));
  find<QAction>(w, "Open")->trigger();
  EXPECT_EQ(dialogs.fileDialogs.back().caption, "Открыть файл с событиями");
  ASSERT_EQ(w.journalGrid().rows(), 4);
  // Opened rows are numbered plainly, '1' where the saved grid held ' 1'; cell takes the column
  // first, then the row.
  EXPECT_EQ(w.journalGrid().cell(0, 1), "1");
  EXPECT_EQ(w.journalGrid().rowTexts(3).mid(1), saved.mid(1));
  EXPECT_EQ(w.journalGrid().cell(0, 3), "3");
  // The report grid is cleared to one empty row.
  EXPECT_EQ(w.reportGrid().rows(), 2);
  EXPECT_EQ(w.reportGrid().cell(3, 1), "");
  EXPECT_EQ(w.statusText(), "Чтение журнала из файла (X.mes) завершено.");
  // Opening from a file clears both JournalRead and JournalSaved.
  EXPECT_FALSE(w.JournalRead);
  EXPECT_FALSE(w.JournalSaved);
}

// A damaged panel record decodes to date and time parts of three digits; the journal saved
// with it opens again as the same rows.
TEST_F(EventFilesTest, ADamagedRecordSavedOpensAsTheSameRows) {
  TMainForm& w = window();
  const DecodedJournal decoded = testing::JournalImageBuilder()
                                     .header(3, 0)
                                     .record(0, {.day = 0x01, .month = 0x03, .year = 160})
                                     .record(1, {.seconds = 0x30, .day = 0x02, .month = 0x03, .year = 9})
                                     .record(2, {.hours = 0xFA, .day = 0xFA, .month = 0x03, .year = 170})
                                     .decode();
  ASSERT_EQ(decoded.rows.size(), 3u);
  w.journalGrid().setRows(4);
  // Decoded rows are indexed from 0 and grid rows from 1.
  for (int r = 1; r <= 3; ++r) w.journalGrid().setRowTexts(r, decoded.rows[static_cast<std::size_t>(r - 1)].texts());
  const QStringList dates{w.journalGrid().cell(1, 1), w.journalGrid().cell(1, 2), w.journalGrid().cell(1, 3)};
  EXPECT_EQ(dates.first(), "01.03.160") << dates.join(' ').toStdString();
  QList<QStringList> shown;
  for (int r = 1; r <= 3; ++r) shown.append(w.journalGrid().rowTexts(r).mid(1));

  dialogs.fileNames.push_back(folder.file("X.mes"));
  find<QPushButton>(w, "SaveButton")->click();
  dialogs.fileNames.push_back(folder.file("X.mes"));
  w.LoadButtonClick();
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.texts().join('|').toStdString();
  ASSERT_EQ(w.journalGrid().rows(), 4);
  // Apart from the number cell, each reopened row must equal the row shown before saving.
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(w.journalGrid().rowTexts(r).mid(1), shown[r - 1]) << r;
}

// A byte the code page leaves unassigned (a damaged file, or one from elsewhere) is an event's
// text like any other: opened and saved again, the file keeps it.
TEST_F(EventFilesTest, AnUnassignedByteIsSavedAsItWasRead) {
  TMainForm& w = window();
  // Position 18 is just past the date, the time and their R separators, so the byte lands at the
  // start of the event text.
  const QByteArray bytes = "1\r\n" + platform::encodeCp1251(kLine).insert(18, '\x98') + "\r\n";
  dialogs.fileNames.push_back(folder.writeBytes("in.mes", bytes));
  w.LoadButtonClick();
  ASSERT_EQ(w.journalGrid().rows(), 2);
  dialogs.fileNames.push_back(folder.file("out.mes"));
  find<QPushButton>(w, "SaveButton")->click();
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.texts().join('|').toStdString();
  // The saved file must match the bytes that were read exactly, the inserted byte included.
  EXPECT_EQ(folder.read("out.mes"), bytes);
}

TEST_F(EventFilesTest, OpeningShowsTheFirstPage) {
  TMainForm& w = window();
  fillJournal(1);
  dialogs.fileNames.push_back(folder.file("X.mes"));
  w.findChild<QPushButton*>("SaveButton")->click();
  auto* pages = find<QTabWidget>(w, "PageControl1");
  // Tab 2 is shown and made current so that a return to tab 0 can be observed.
  pages->setTabVisible(2, true);
  pages->setCurrentIndex(2);

  dialogs.fileNames.push_back(folder.file("X.mes"));
  w.LoadButtonClick();
  EXPECT_EQ(pages->currentIndex(), 0);
  // The load button is enabled again after opening.
  EXPECT_TRUE(find<QPushButton>(w, "LoadButton")->isEnabled());
}

struct ForeignCase {
  const char* name;
  QString content;
};

class ForeignFileTest : public EventFilesTest, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignFileTest, LeavesBothGridsEmpty) {
  TMainForm& w = window();
  fillJournal(3);
  dialogs.fileNames.push_back(folder.write("f.mes", GetParam().content));
  w.LoadButtonClick();
  EXPECT_EQ(dialogs.texts(), QStringList({"Выбранный файл не соответствует программе!"}));
  EXPECT_EQ(w.statusText(), "Выбранный файл не соответствует программе.");
  // After a refused file the journal grid holds one empty event row, and the report grid is reset
  // too.
  EXPECT_EQ(w.journalGrid().rows(), 2);
  EXPECT_EQ(w.journalGrid().cell(1, 1), "");
  EXPECT_EQ(w.reportGrid().rows(), 2);
}

// Each content fails a different check: a count with no lines, a line without R separators, a
// count that is not a number, a count beyond the lines present, and a line with too few fields.
INSTANTIATE_TEST_SUITE_P(Files, ForeignFileTest,
                         ::testing::Values(ForeignCase{"NoEventLine", "1\r\n"},
                                           ForeignCase{"NotRowLines", "1\r\n05.12.09 23:05:00 Взят\r\n"},
                                           ForeignCase{"CountNotANumber", "one\r\n" + kLine + "\r\n"},
                                           ForeignCase{"CountBeyondTheLines", "5\r\n" + kLine + "\r\n"},
                                           ForeignCase{"ShortLine", "2\r\n" + kLine + "\r\n05.12.09R10:00:00R\r\n"}),
                         testing_support::byName);

TEST_F(EventFilesTest, AFileThatCannotBeReadIsNamedWithTheReason) {
  // A directory named like an event file cannot be opened, and the box carries the system's
  // reason.
  dialogs.fileNames.push_back(unreadableFile());
  window().LoadButtonClick();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].caption, "Error");
  EXPECT_EQ(dialogs.boxes[0].text, cannotOpen(folder.file("dir.mes")));
}

TEST_F(EventFilesTest, MissingFileOrCancelLeavesTheGrids) {
  TMainForm& w = window();
  fillJournal(3);
  // No file name is queued, so the dialog is cancelled and nothing changes.
  w.LoadButtonClick();
  dialogs.fileNames.push_back(folder.file("none.mes"));
  w.LoadButtonClick();
  // A missing file only sets the status line, with no box, and the grid keeps its four rows.
  EXPECT_EQ(w.statusText(), "Файла не существует.");
  EXPECT_EQ(w.journalGrid().rows(), 4);
  EXPECT_TRUE(dialogs.boxes.empty());
}

}  // namespace
}  // namespace desk
