/*
 * Tests the report file's save and open buttons through a recording window and scripted dialogs,
 * and tests the plain parser report_file::read on its own. The fixture owns one 7-column grid, and
 * the RecordingWindow holds a reference to that same grid, so each refresh records the grid's rows
 * as they stand at that call. The save and open helpers queue a file name in the scripted dialogs
 * before they click, and an empty name plays a cancelled dialog. A report file is a count line and
 * then one line per grid row, with the cells joined by "_", encoded in CP1251 and ended by CRLF.
 * Three parameterised tables cover the trace, refused files and the rows that are parsed.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QFile>

#include "platform/Cp1251.h"
#include "station/archive/ReportFile.h"
#include "support/CaseNames.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

namespace {

using station::ReportFile;
using station::SystemType;
namespace report_file = station::report_file;

// Records what the buttons do to the window; the grid as it was when
// currentTable was rebuilt.
class RecordingWindow final : public station::ReportFileWindow {
 public:
  // Keeps a reference and not a copy. The fixture declares grid before window, so the grid is
  // built first and destroyed last.
  explicit RecordingWindow(const platform::TextGrid& grid) : m_grid(grid) {}
  QStringList statusTexts;
  // Starts non-empty, so a test that expects an empty trace proves that setTrace cleared it, and
  // not that setTrace was never called.
  QStringList trace{"old trace"};
  int journalPageShown = 0;
  std::vector<QStringList> refreshedWith;  // the grid's rows at each refresh
  int arcSaveDisabled = 0;

  void setStatusText(const QString& text) override { statusTexts.append(text); }
  // Splitting an empty QString would give one empty line. The explicit check makes a cleared trace
  // compare equal to an empty list.
  void setTrace(QString lines) override { trace = lines.isEmpty() ? QStringList() : lines.split(u'\n'); }
  void showJournalPage() override { ++journalPageShown; }
  // Row 0 is the title row and is skipped. Each row is joined with "|" into one string, so a test
  // compares whole rows at the moment of each refresh.
  void refreshCurrentTable() override {
    QStringList rows;
    for (int r = 1; r < m_grid.rows(); ++r) rows.append(m_grid.rowTexts(r).join(u'|'));
    refreshedWith.push_back(rows);
  }
  void disableArcSaveButton() override { ++arcSaveDisabled; }

 private:
  const platform::TextGrid& m_grid;
};

// Only entries 308 to 312 are filled. The captions appear in statusTexts and the file dialogs, and
// 312 is the trace heading that the NX window uses in place of the fixed Russian one.
station::LanguageTables russianTexts() {
  station::LanguageTables tables;
  tables.messageTexts[308] = QStringLiteral("Сохранить отчет");
  tables.messageTexts[309] = QStringLiteral("Файлы отчетов (*.rpt);;Все файлы (*)");
  tables.messageTexts[310] = QStringLiteral("Готово");
  tables.messageTexts[311] = QStringLiteral("Открыть отчет");
  tables.messageTexts[312] = QStringLiteral("Строк: %s");
  return tables;
}

// A journal grid as a download leaves it: row numbers with leading blanks,
// Cyrillic texts.
void fillJournal(platform::TextGrid& grid, int events) {
  // Row 0 is the title, so n events need n + 1 rows.
  grid.setRows(events + 1);
  // The title row. The open tests check its last cell afterwards, to prove that an opened file
  // never replaces row 0.
  grid.setRowTexts(0, {"   №", "Дата", "Время", "Событие", "Раздел", "Подробно", "Источник"});
  for (int i = 1; i <= events; ++i) {
    // The three leading blanks of the row number are saved verbatim, which is why the expected
    // lines begin "   1_".
    grid.setRowTexts(i, {QStringLiteral("   %1").arg(i), "01.02.24", QStringLiteral("10:00:0%1").arg(i),
                         QStringLiteral("Тревога %1").arg(i), "Раздел 1", "", "РПУ #3"});
  }
}

// One fixture for the ReportFile tests. Members are declared in construction order, and window
// needs grid to exist first.
class ReportFileTest : public ::testing::Test {
 protected:
  testing_support::TempFolder folder;
  station::LanguageTables tables = russianTexts();
  testing_support::ScriptedDialogs dialogs;
  platform::TextGrid grid{7, 15};
  RecordingWindow window{grid};

  // Builds a fresh ReportFile for each click, sharing the fixture's tables, dialogs and window.
  // The program folder "/opt/station" is the one from which both dialogs start in its Reports
  // subfolder.
  ReportFile reportFile(SystemType type = SystemType::Q) {
    return ReportFile(type, tables, dialogs, window, QStringLiteral("/opt/station"));
  }
  // The name is queued before the click, so the save dialog returns it. folder.file makes it an
  // absolute path inside the temp folder.
  void save(const QString& name) {
    dialogs.fileNames.push_back(folder.file(name));
    reportFile().SaveButtonClick(grid);
  }
  // The path is queued as given, so an empty QString plays a cancel. The result is
  // OpenButtonClick's own: true only when a file was loaded.
  bool open(const QString& path, SystemType type = SystemType::Q) {
    dialogs.fileNames.push_back(path);
    return reportFile(type).OpenButtonClick(grid);
  }
};

// Three rows give the count line "3" and three lines. The empty detail cell shows as "__" between
// the area and the source. A save ends with two status texts: the caption, then "Готово".
TEST_F(ReportFileTest, SavesTheCountAndOneLinePerRowInCp1251WithCrLf) {
  fillJournal(grid, 3);
  save("journal.rpt");

  const QByteArray expected =
      platform::encodeCp1251(QStringLiteral("3\r\n"
                                            "   1_01.02.24_10:00:01_Тревога 1_Раздел 1__РПУ #3\r\n"
                                            "   2_01.02.24_10:00:02_Тревога 2_Раздел 1__РПУ #3\r\n"
                                            "   3_01.02.24_10:00:03_Тревога 3_Раздел 1__РПУ #3\r\n"));
  EXPECT_EQ(folder.read("journal.rpt"), expected);
  EXPECT_EQ(window.statusTexts, (QStringList{"Сохранить отчет", "Готово"}));
  EXPECT_TRUE(dialogs.boxes.empty());
}

// The open dialog is cancelled, yet its request is still recorded, so both requests can be
// compared field by field.
TEST_F(ReportFileTest, BothDialogsStartEmptyInTheReportsFolderWithTheReportFilter) {
  save("a.rpt");
  open(QString());
  ASSERT_EQ(dialogs.fileDialogs.size(), 2u);
  const QStringList captions{"Сохранить отчет", "Открыть отчет"};
  for (std::size_t i = 0; i < 2; ++i) {
    const platform::FileDialogRequest& request = dialogs.fileDialogs[i];
    EXPECT_EQ(request.caption, captions[static_cast<qsizetype>(i)]);
    EXPECT_EQ(request.folder, "/opt/station/Reports");
    EXPECT_EQ(request.fileName, "");
    EXPECT_EQ(request.filter, "Файлы отчетов (*.rpt);;Все файлы (*)");
    EXPECT_EQ(request.defaultSuffix, "rpt");
  }
}

// Before the open, the grid is grown to 20 rows with junk in row 5. Ending at 4 rows proves the
// file's rows replace the grid's body rather than overlaying it. Row 0 survives, the working table
// is rebuilt once from the loaded rows, and only the caption appears as status, with no "Готово".
TEST_F(ReportFileTest, AnOpenedFileGivesTheSavedGridBackAndRebuildsTheWorkingTableFromIt) {
  fillJournal(grid, 3);
  save("journal.rpt");
  QStringList saved;
  for (int r = 1; r < grid.rows(); ++r) saved.append(grid.rowTexts(r).join(u'|'));

  grid.setRows(20);
  grid.setRowTexts(5, {"x", "x", "x", "x", "x", "x", "x"});
  window.statusTexts.clear();
  EXPECT_TRUE(open(folder.file("journal.rpt")));

  EXPECT_EQ(grid.rows(), 4);
  EXPECT_EQ(grid.cell(6, 0), "Источник");  // the title row is not the file's
  ASSERT_EQ(window.refreshedWith.size(), 1u);
  EXPECT_EQ(window.refreshedWith[0], saved);
  EXPECT_EQ(window.journalPageShown, 1);
  EXPECT_EQ(window.arcSaveDisabled, 1);
  EXPECT_EQ(window.statusTexts, QStringList{"Открыть отчет"});
}

// The existing file is longer than the new content. Matching exactly the new bytes shows that the
// old tail is not left behind.
TEST_F(ReportFileTest, SavingReplacesAnExistingFile) {
  folder.write("old.rpt", "9\r\nlonger content than the new file will have\r\n");
  fillJournal(grid, 1);
  save("old.rpt");
  EXPECT_EQ(folder.read("old.rpt"),
            platform::encodeCp1251(QStringLiteral("1\r\n   1_01.02.24_10:00:01_Тревога 1_Раздел 1__РПУ #3\r\n")));
}

// The parent folders do not exist. The save shows one error box that names the file, stops the
// status at the caption, and leaves no file behind.
TEST_F(ReportFileTest, AFailedSaveIsReportedAndNotCalledDone) {
  fillJournal(grid, 2);
  save("no/such/folder/a.rpt");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].caption, "Error");
  EXPECT_EQ(dialogs.boxes[0].icon, platform::DialogIcon::Error);
  EXPECT_TRUE(dialogs.boxes[0].text.contains("a.rpt"));
  EXPECT_EQ(window.statusTexts, QStringList{"Сохранить отчет"});
  EXPECT_FALSE(QFile::exists(folder.file("no/such/folder/a.rpt")));
}

// Each pass resets the earlier file, the boxes and the status. Under a 100-byte limit, two rows
// already make 105 bytes (3 for "2\r\n" and 51 per row), and 2000 rows go far past it. In both
// cases the old file must keep its bytes, and the box ends in the system's reason.
TEST_F(ReportFileTest, OnAFullDiskTheEarlierFileStaysAndNothingIsCalledDone) {
  for (const int rows : {2, 2000}) {  // within any buffer, and beyond it
    const QByteArray earlier("1\r\nearlier_report\r\n");
    folder.writeBytes("old.rpt", earlier);
    fillJournal(grid, rows);
    dialogs.boxes.clear();
    window.statusTexts.clear();
    const QStringList seen = testing_support::runWithFileSizeLimit(100, [&] {
      save("old.rpt");
      QStringList out = window.statusTexts;
      for (const auto& box : dialogs.boxes) out << box.text;
      return out;
    });
    EXPECT_EQ(seen, QStringList({"Сохранить отчет",
                                 "Не удаётся создать файл \"" + folder.file("old.rpt") + "\". File too large"}))
        << rows;
    EXPECT_EQ(folder.read("old.rpt"), earlier) << rows;
  }
}

// Nothing is queued, so the dialog gives no name and the click counts as a cancelled save: no box
// and no file, yet the status still ends in "Готово".
TEST_F(ReportFileTest, ACancelledSaveWritesNothing) {
  reportFile().SaveButtonClick(grid);
  EXPECT_EQ(window.statusTexts, (QStringList{"Сохранить отчет", "Готово"}));
  EXPECT_TRUE(dialogs.boxes.empty());
}

// The file format has no escaping: a separator or a line end inside a cell
// would move every following text into the wrong column.
TEST_F(ReportFileTest, SeparatorsAndLineEndsInsideACellDoNotShiftTheColumns) {
  // CR, LF and "_" inside a cell come back as blanks ("\r\n" turns into two of them), so the
  // reopened row still has its seven cells in place.
  grid.setRows(2);
  grid.setRowTexts(1, {"1", "01.02.24", "10:00:00", "Снят\r\nс охраны", "A_B", "деталь", "источник"});
  save("a.rpt");
  EXPECT_TRUE(open(folder.file("a.rpt")));
  EXPECT_EQ(grid.rowTexts(1),
            (QStringList{"1", "01.02.24", "10:00:00", "Снят  с охраны", "A B", "деталь", "источник"}));
}

// The count says 5 but only three lines follow. The grid gets 6 rows; short lines fill only their
// first cells, and rows 4 and 5 are fully empty. All 5 rows, the empty ones too, reach the rebuilt
// working table.
TEST_F(ReportFileTest, ACountAboveTheLinesGivesEmptyRowsThatTheWorkingTableGetsToo) {
  const QString path = folder.write("short.rpt", "5\r\n1_a_b_c_d_e_f\r\n2_a\r\n3\r\n");
  EXPECT_TRUE(open(path));
  EXPECT_EQ(grid.rows(), 6);
  EXPECT_EQ(grid.rowTexts(2), (QStringList{"2", "a", "", "", "", "", ""}));
  EXPECT_EQ(grid.rowTexts(3), (QStringList{"3", "", "", "", "", "", ""}));
  EXPECT_EQ(grid.rowTexts(5), QStringList(7));
  ASSERT_EQ(window.refreshedWith.size(), 1u);
  EXPECT_EQ(window.refreshedWith[0].size(), 5);
}

// The trace starts with the count as "Количество строк - N" and the length of the count line ("2"
// has length 1), then lists every field of every line in order. NXM uses the same fixed heading;
// NX takes its heading from entry 312, with the count put in place of "%s".
TEST_F(ReportFileTest, TheTraceHoldsTheCountLineItsLengthAndEveryField) {
  const QString path = folder.write("t.rpt", "2\r\n1_a_b_c_d_e_f\r\n2_g\r\n");
  open(path);
  EXPECT_EQ(window.trace,
            (QStringList{"Количество строк - 2", "Длина tmp1 - 1", "1", "a", "b", "c", "d", "e", "f", "2", "g"}));
  open(path, SystemType::NXM);
  EXPECT_EQ(window.trace.first(), "Количество строк - 2");
  open(path, SystemType::NX);
  EXPECT_EQ(window.trace.mid(0, 3), (QStringList{"Строк: 2", "Длина tmp1 - 1", "1"}));
}

// Older versions wrote a "_" inside a cell as it was: the following texts move
// one column on and the last one has no column left.
TEST_F(ReportFileTest, ACellThatHeldASeparatorShiftsItsRowAndDropsWhatIsLeft) {
  // Row 1 has 8 fields, row 2 has 10 and row 3 has 7. The grid keeps the first seven fields of
  // each line without a box, and the trace keeps all of them.
  const QString path = folder.write("old.rpt",
                                    "3\r\n"
                                    "   1_01.02.24_10:00:01_Тревога_A_B_деталь_источник\r\n"
                                    "   2_01.02.24_10:00:02_Взятие_Склад_1_Склад_2_пользователь_3_РПУ #1\r\n"
                                    "   3_01.02.24_10:00:03_Снятие_Раздел_деталь_РПУ #2\r\n");
  EXPECT_TRUE(open(path));
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(grid.rows(), 4);
  EXPECT_EQ(grid.rowTexts(1), (QStringList{"   1", "01.02.24", "10:00:01", "Тревога", "A", "B", "деталь"}));
  EXPECT_EQ(grid.rowTexts(2), (QStringList{"   2", "01.02.24", "10:00:02", "Взятие", "Склад", "1", "Склад"}));
  EXPECT_EQ(grid.rowTexts(3), (QStringList{"   3", "01.02.24", "10:00:03", "Снятие", "Раздел", "деталь", "РПУ #2"}));
  ASSERT_EQ(window.refreshedWith.size(), 1u);
  EXPECT_EQ(window.refreshedWith[0].first(), "   1|01.02.24|10:00:01|Тревога|A|B|деталь");
  EXPECT_EQ(window.arcSaveDisabled, 1);
  // The trace still has every field the line holds.
  EXPECT_EQ(window.trace.mid(2, 9),
            (QStringList{"   1", "01.02.24", "10:00:01", "Тревога", "A", "B", "деталь", "источник", "   2"}));
}

// With a count of 1, only the first data line is loaded. The lines "2_b_c" and "3" still reach the
// trace field by field.
TEST_F(ReportFileTest, LinesBeyondTheCountAreTracedButNeitherShownNorStored) {
  EXPECT_TRUE(open(folder.write("long.rpt", "1\r\n1_a\r\n2_b_c\r\n3\r\n")));
  EXPECT_EQ(grid.rows(), 2);
  EXPECT_EQ(grid.rowTexts(1), (QStringList{"1", "a", "", "", "", "", ""}));
  ASSERT_EQ(window.refreshedWith.size(), 1u);
  EXPECT_EQ(window.refreshedWith[0].size(), 1);
  EXPECT_EQ(window.trace, (QStringList{"Количество строк - 1", "Длина tmp1 - 1", "1", "a", "2", "b", "c", "3"}));
}

// Only the first "%s" is replaced by the count "0". "%n", "%p" and the second "%s" stay as literal
// text.
TEST_F(ReportFileTest, TheNxTraceFormatFromTheLibraryIsNeverAPrintfFormat) {
  tables.messageTexts[312] = QStringLiteral("%n%s%p %s");
  open(folder.write("t.rpt", "0\r\n"), SystemType::NX);
  EXPECT_EQ(window.trace.first(), "%n0%p %s");
}

// A cancel leaves the grid's 3 rows and clears the trace. It still shows the journal page and
// rebuilds the working table from the unchanged 2 body rows, but it does not disable the archive
// save button.
TEST_F(ReportFileTest, ACancelledOpenShowsTheJournalAndRebuildsTheWorkingTableFromTheUnchangedGrid) {
  fillJournal(grid, 2);
  EXPECT_FALSE(open(QString()));
  EXPECT_EQ(grid.rows(), 3);
  EXPECT_EQ(grid.cell(3, 2), "Тревога 2");
  EXPECT_TRUE(window.trace.isEmpty());
  EXPECT_EQ(window.journalPageShown, 1);
  ASSERT_EQ(window.refreshedWith.size(), 1u);
  EXPECT_EQ(window.refreshedWith[0].size(), 2);
  EXPECT_EQ(window.arcSaveDisabled, 0);
  EXPECT_EQ(window.statusTexts, QStringList{"Открыть отчет"});
}

// A file that is not a report changes nothing: not the grid, not currentTable,
// not the archive save, not the page on view.
// Peak memory of the process so far, in MB.
long peakMegabytes() {
  // getrusage reports ru_maxrss in kilobytes on Linux, hence the division by 1024.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// The file is resized one byte past kMaxFileBytes. The open must refuse it with "слишком велик",
// and peak memory may grow by less than a quarter of the limit, which rules out reading the file
// into memory first. The grid and the working table stay untouched.
TEST_F(ReportFileTest, AFileOverTheLimitIsRefusedBeforeItIsRead) {
  fillJournal(grid, 2);
  // Sparse: the size of a large file without its blocks on the disk.
  const QString path = folder.writeBytes("huge.rpt", "1\r\n1_a_b_c_d_e_f\r\n");
  QFile huge(path);
  ASSERT_TRUE(huge.resize(report_file::kMaxFileBytes + 1));
  const long before = peakMegabytes();

  EXPECT_FALSE(open(path));
  EXPECT_LT(peakMegabytes() - before, report_file::kMaxFileBytes / (1024 * 1024) / 4);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_TRUE(dialogs.boxes[0].text.contains("слишком велик")) << dialogs.boxes[0].text.toStdString();
  EXPECT_EQ(grid.rows(), 3);
  EXPECT_EQ(grid.cell(3, 1), "Тревога 1");
  EXPECT_TRUE(window.refreshedWith.empty());
}

// One file for the trace table. firstRow is left empty where the count is 0 and there is no grid
// row 1 to check.
struct TraceCase {
  const char* name;
  QByteArray bytes;
  QStringList tracedFields;  // after the two lines of the count
  QStringList firstRow;      // of the grid, when the count is not 0
};

class TracedFiles : public ReportFileTest, public ::testing::WithParamInterface<TraceCase> {};

// The first two trace lines (the count heading and the length line) are skipped, because they
// depend on the count line alone.
TEST_P(TracedFiles, TraceEveryFieldOfEveryLineAfterTheCount) {
  EXPECT_TRUE(open(folder.writeBytes("t.rpt", GetParam().bytes)));
  ASSERT_GE(window.trace.size(), 2);
  EXPECT_EQ(window.trace.mid(2), GetParam().tracedFields);
  if (!GetParam().firstRow.isEmpty()) {
    EXPECT_EQ(grid.rowTexts(1), GetParam().firstRow);
  }
}

// A count line without a line end is accepted. A CR just before CRLF, or inside a line, stays in
// the field, while a lone CR at the very end of the file is dropped. An empty data line yields one
// empty field, which becomes a row of seven empty cells. An eighth field is traced but not shown.
INSTANTIATE_TEST_SUITE_P(
    Table, TracedFiles,
    ::testing::Values(
        TraceCase{"OnlyTheCountLine", "0\r\n", {}, {}}, TraceCase{"ACountLineWithoutLineEnd", "0", {}, {}},
        TraceCase{"AnEmptyDataLineIsOneEmptyField", "1\r\n\r\n", {""}, QStringList(7)},
        TraceCase{"ACarriageReturnBeforeTheLineEndIsText",
                  "2\r\n1_a\r\r\n2_b",
                  {"1", "a\r", "2", "b"},
                  {"1", "a\r", "", "", "", "", ""}},
        TraceCase{"ACarriageReturnInsideALineIsText", "1\n1_a\rb\n", {"1", "a\rb"}, {"1", "a\rb", "", "", "", "", ""}},
        TraceCase{"ALastLineEndingInACarriageReturnAlone", "1\r\n1_a\r", {"1", "a"}, {"1", "a", "", "", "", "", ""}},
        TraceCase{"EightFieldsAreAllTracedAndSevenShown",
                  "1\r\n1_a_b_c_d_e_f_g\r\n",
                  {"1", "a", "b", "c", "d", "e", "f", "g"},
                  {"1", "a", "b", "c", "d", "e", "f"}}),
    testing_support::byName);

// One refused file. reason is a fragment that the box text must contain.
struct RefusedCase {
  const char* name;
  QByteArray bytes;  // empty with `missing`: no file at all
  bool missing;
  const char* reason;
};

class RefusedFiles : public ReportFileTest, public ::testing::WithParamInterface<RefusedCase> {};

// Every refused file leaves the grid, the working table, the page on view and the archive save
// button as they were. It shows exactly one "Error" box that names the path and contains the
// case's reason.
TEST_P(RefusedFiles, AreReportedAndChangeNothing) {
  fillJournal(grid, 2);
  const QString path = GetParam().missing ? folder.file("missing.rpt") : folder.writeBytes("bad.rpt", GetParam().bytes);
  EXPECT_FALSE(open(path));

  EXPECT_EQ(grid.rows(), 3);
  EXPECT_EQ(grid.cell(3, 1), "Тревога 1");
  EXPECT_EQ(grid.cell(6, 2), "РПУ #3");
  EXPECT_TRUE(window.refreshedWith.empty());
  EXPECT_EQ(window.journalPageShown, 0);
  EXPECT_EQ(window.arcSaveDisabled, 0);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].caption, "Error");
  EXPECT_TRUE(dialogs.boxes[0].text.contains(path)) << dialogs.boxes[0].text.toStdString();
  EXPECT_TRUE(dialogs.boxes[0].text.contains(QString::fromUtf8(GetParam().reason)))
      << dialogs.boxes[0].text.toStdString();
}

// Bad counts (a word, negative, a fraction, 1000001) are quoted in the box. A count too large for
// an integer, an empty first line and the binary bytes give the "первая строка" reason instead. An
// empty file gives "пуст", and a missing file gives the system's reason.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedFiles,
    ::testing::Values(RefusedCase{"Missing", {}, true, "No such file or directory"},
                      RefusedCase{"Empty", "", false, "пуст"},
                      RefusedCase{"WordForCount", "three\r\n1_a_b_c_d_e_f\r\n", false, "\"three\""},
                      RefusedCase{"NegativeCount", "-1\r\n", false, "\"-1\""},
                      RefusedCase{"FractionCount", "2.0\r\n", false, "\"2.0\""},
                      RefusedCase{"CountBeyondAnyJournal", "1000001\r\n", false, "\"1000001\""},
                      RefusedCase{"CountOverflowingAnInteger", "99999999999999999999\r\n", false, "первая строка"},
                      RefusedCase{"NoCountLine", "\r\n1_a_b_c_d_e_f\r\n", false, "первая строка"},
                      RefusedCase{"Binary", QByteArray("PK\x03\x04\x00\x00\xFF", 7), false, "первая строка"}),
    testing_support::byName);

// A folder chosen in place of a file is named with the system's reason, as any unreadable file.
TEST_F(ReportFileTest, AFolderChosenAsTheFileIsNamedWithTheSystemsReason) {
  // A folder is created at the .rpt path. The box text is exact: the open failure message, the
  // path in quotes, and the system's "Is a directory".
  fillJournal(grid, 2);
  const QString path = folder.file("reports.rpt");
  ASSERT_TRUE(QDir().mkpath(path));
  EXPECT_FALSE(open(path));
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, "Не удаётся открыть файл \"" + path + "\". Is a directory");
  EXPECT_EQ(grid.rows(), 3);
}

// One file for the parser table. rows lists only the cells given; the test pads the rest.
struct ParsedCase {
  const char* name;
  QByteArray bytes;
  int rowCount;
  std::vector<QStringList> rows;
};

class ParsedFiles : public ::testing::TestWithParam<ParsedCase> {};

// Rows the file lacks are empty; so are the cells a line lacks.
TEST_P(ParsedFiles, GiveTheRowsTheFileHolds) {
  // Calls the parser directly with 7 columns, bypassing ReportFile and its window. An empty error
  // means success.
  report_file::Opened read = report_file::read(GetParam().bytes, 7);
  ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
  EXPECT_EQ(read.rowCount, GetParam().rowCount);
  platform::TextGrid grid(7, 1);
  // setBody replaces the rows below the title, so the grid ends with rowCount + 1 rows.
  grid.setBody(std::move(read.rows));
  ASSERT_EQ(grid.rows(), GetParam().rowCount + 1);
  for (int r = 1; r < grid.rows(); ++r) {
    // Listed rows are padded with empty cells to 7, and rows past the listed ones are expected
    // fully empty.
    QStringList expected = r <= static_cast<int>(GetParam().rows.size())
                               ? GetParam().rows[static_cast<std::size_t>(r - 1)]
                               : QStringList();
    while (expected.size() < 7) expected.append(QString());
    EXPECT_EQ(grid.rowTexts(r), expected) << r;
  }
}

// Lines ended by LF alone are accepted, and so are blanks around the count. Six separators give
// seven empty fields, and an empty line is one empty field. The last case checks that the CP1251
// bytes are decoded into the expected Cyrillic text.
INSTANTIATE_TEST_SUITE_P(
    Table, ParsedFiles,
    ::testing::Values(ParsedCase{"LinesBeyondTheCountAreIgnored", "1\r\n1_a\r\n2_b\r\n", 1, {{"1", "a"}}},
                      ParsedCase{"ALastLineWithoutLineEndIsKept", "2\r\n1_a\r\n2_b", 2, {{"1", "a"}, {"2", "b"}}},
                      ParsedCase{"LineFeedsAlone", "2\n1_a\n2_b\n", 2, {{"1", "a"}, {"2", "b"}}},
                      ParsedCase{"ACarriageReturnInsideALineIsText", "1\r\n1_a\rb\r\n", 1, {{"1", "a\rb"}}},
                      ParsedCase{"EmptyFieldsCount", "1\r\n______\r\n", 1, {QStringList(7)}},
                      ParsedCase{"AnEmptyLineIsARowOfOneEmptyField", "2\r\n\r\n2_b\r\n", 2, {{""}, {"2", "b"}}},
                      ParsedCase{"BlanksAroundTheCount", " 2 \r\n", 2, {}}, ParsedCase{"NoRows", "0\r\n", 0, {}},
                      ParsedCase{"Cp1251Texts", "1\r\n1_\xD2\xF0\xE5\xE2\xEE\xE3\xE0\r\n", 1, {{"1", "Тревога"}}}),
    testing_support::byName);

}  // namespace
