/*
 * Tests the spreadsheet export of journal and report grids on three levels. writeGridToSheet is
 * checked through a SheetWriter that only records calls: the grid's first column is left out, grid
 * row n goes to sheet row n+1, row 0 is styled as the title, and each column width is the grid
 * width divided by five. SpreadsheetExport is checked with scripted dialogs, a recording shell and
 * a temporary folder: it hands the written workbook to the shell, or shows one box and leaves no
 * workbook behind. XlsxWorkbook is checked on its own to show that a failed save removes its file
 * and reports the reason.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <memory>
#include <optional>

#include "platform/xlsx/XlsxWorkbook.h"
#include "station/archive/SpreadsheetExport.h"
#include "support/FileSizeLimit.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

namespace {

using platform::SheetWriter;

// Widths for the seven grid columns; 35 belongs to the number column, which is never exported.
const std::vector<int> kDesignedWidths{35, 47, 48, 108, 145, 142, 105};

struct WrittenRow {
  int row;
  QStringList texts;
  SheetWriter::RowStyle style;
  bool operator==(const WrittenRow&) const = default;
};

// Keeps every write and width call in call order, so tests compare exact sequences.
class RecordingSheet final : public SheetWriter {
 public:
  std::vector<WrittenRow> rows;
  std::vector<std::pair<int, int>> widths;
  void writeRow(int row, const QStringList& texts, RowStyle style) override { rows.push_back({row, texts, style}); }
  void setColumnWidth(int column, int width) override { widths.emplace_back(column, width); }
};

// A journal or report grid: titles, `events` event rows, then `emptyRows` empty
// rows.
std::unique_ptr<platform::TextGrid> journalOf(int events, int emptyRows = 0) {
  // Seven columns, and rows for the titles, the events and the trailing empty rows.
  auto grid = std::make_unique<platform::TextGrid>(7, events + emptyRows + 1);
  grid->setRowTexts(0, {"   №", "Дата", "Время", "Событие", "Раздел", "Подробно", "Источник"});
  for (int i = 1; i <= events; ++i) {
    grid->setRowTexts(i, {QStringLiteral("No%1").arg(i), "01.02.24", "10:00:00", QStringLiteral("Тревога %1").arg(i),
                          "Раздел 1", "", "РПУ #3"});
  }
  return grid;
}

TEST(SheetLayout, TitleRowThenOneSheetRowPerGridRowWithoutTheRowNumber) {
  RecordingSheet sheet;
  station::writeGridToSheet(*journalOf(3), kDesignedWidths, sheet);

  // One title row plus three event rows.
  ASSERT_EQ(sheet.rows.size(), 4u);
  EXPECT_EQ(
      sheet.rows[0],
      (WrittenRow{1, {"Дата", "Время", "Событие", "Раздел", "Подробно", "Источник"}, SheetWriter::RowStyle::Title}));
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(sheet.rows[static_cast<std::size_t>(r)],
              (WrittenRow{r + 1,
                          {"01.02.24", "10:00:00", QStringLiteral("Тревога %1").arg(r), "Раздел 1", "", "РПУ #3"},
                          SheetWriter::RowStyle::Plain}));
  }
}

// Integer division by five, for example 47 to 9, 48 to 9 and 145 to 29; column 1 takes the second
// grid width.
TEST(SheetLayout, ColumnsAreTheGridWidthsInFifthsOfAPixel) {
  RecordingSheet sheet;
  station::writeGridToSheet(*journalOf(1), kDesignedWidths, sheet);
  EXPECT_EQ(sheet.widths, (std::vector<std::pair<int, int>>{{1, 9}, {2, 9}, {3, 21}, {4, 29}, {5, 28}, {6, 21}}));
}

TEST(SheetLayout, EmptyTrailingRowsOfAReportAreExportedAsEmptyRows) {
  RecordingSheet sheet;
  station::writeGridToSheet(*journalOf(1, 2), kDesignedWidths, sheet);
  ASSERT_EQ(sheet.rows.size(), 4u);
  // Grid row 3 is empty and is still written as sheet row 4 with six empty texts.
  EXPECT_EQ(sheet.rows[3], (WrittenRow{4, QStringList(6), SheetWriter::RowStyle::Plain}));
}

// The one entry of a workbook (a zip archive) as text, or nothing when `unzip`
// is missing.
std::optional<QString> zipEntry(const QString& path, const QString& entry) {
  // Only a missing unzip skips the read-back. A failing unzip gives an empty text instead, so the
  // checks below fail rather than skip.
  if (!QFile::exists(QStringLiteral("/usr/bin/unzip"))) return std::nullopt;
  QProcess unzip;
  unzip.start(QStringLiteral("/usr/bin/unzip"), {QStringLiteral("-p"), path, entry});
  if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0) return QString();
  return QString::fromUtf8(unzip.readAllStandardOutput());
}

QStringList workbooksIn(const testing_support::TempFolder& folder) {
  return QDir(folder.path()).entryList({QStringLiteral("*.xlsx")}, QDir::Files);
}

class ExportTest : public ::testing::Test {
 protected:
  testing_support::TempFolder folder;
  testing_support::ScriptedDialogs dialogs;
  testing_support::RecordingShell shell;
  // Members are built in declaration order, so folder, dialogs and shell exist before the exporter
  // that takes them.
  station::SpreadsheetExport exporter{dialogs, shell, folder.path()};
};

TEST_F(ExportTest, WritesAWorkbookOfTheGridAndHandsItToTheDesktop) {
  EXPECT_TRUE(exporter.exportGrid(*journalOf(3), kDesignedWidths));
  EXPECT_TRUE(dialogs.boxes.empty());
  ASSERT_EQ(shell.documents.size(), 1u);
  const QString path = shell.documents[0];
  EXPECT_EQ(QFileInfo(path).dir(), QDir(folder.path()));
  EXPECT_TRUE(path.endsWith(".xlsx"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // "PK" is the signature that begins a zip archive.
  EXPECT_EQ(file.read(2), "PK");

  // The workbook is written row by row: its texts stand in the sheet itself.
  const auto sheet = zipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"));
  if (!sheet) GTEST_SKIP() << "no unzip to read the workbook back";
  for (const char* text : {"Дата", "Источник", "Тревога 1", "Тревога 3", "РПУ #3", "01.02.24"}) {
    EXPECT_TRUE(sheet->contains(QString::fromUtf8(text))) << text;
  }
  EXPECT_FALSE(sheet->contains("No1"));
  EXPECT_FALSE(sheet->contains("   №"));
  // Rows 1 to 4 mean the title plus three events, and cell F1 without G1 means six exported
  // columns.
  EXPECT_TRUE(sheet->contains(R"(<row r="4")"));
  EXPECT_FALSE(sheet->contains(R"(<row r="5")"));
  EXPECT_TRUE(sheet->contains(R"(<c r="F1")"));
  EXPECT_FALSE(sheet->contains(R"(<c r="G1")"));
  EXPECT_EQ(sheet->count("<col "), 6);
  const auto styles = zipEntry(path, QStringLiteral("xl/styles.xml"));
  EXPECT_TRUE(styles->contains("<b/>"));
  EXPECT_TRUE(styles->contains(R"(<left style="medium">)"));
}

TEST_F(ExportTest, WithoutASpreadsheetApplicationSaysSoAndLeavesNoWorkbook) {
  // Makes the shell fail to open the document, as when no spreadsheet application is installed.
  shell.result = false;
  EXPECT_FALSE(exporter.exportGrid(*journalOf(2), kDesignedWidths));
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, "Sorry, but Microsoft Excel is not installed on this computer!");
  EXPECT_EQ(dialogs.boxes[0].caption, "System message");
  EXPECT_EQ(dialogs.boxes[0].icon, platform::DialogIcon::Error);
  EXPECT_EQ(dialogs.boxes[0].buttons, platform::DialogButtons::Ok);
  EXPECT_TRUE(workbooksIn(folder).isEmpty());
}

TEST_F(ExportTest, AWorkbookThatCannotBeWrittenIsReportedNotShownAndNotLeftBehind) {
  auto grid = journalOf(2);
  // 40000 characters exceed the 32767 that a spreadsheet cell may hold, so saving fails.
  grid->setCell(3, 2, QString(40000, u'x'));  // beyond what a cell may hold
  EXPECT_FALSE(exporter.exportGrid(*grid, kDesignedWidths));
  EXPECT_TRUE(shell.documents.isEmpty());
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].caption, "Error");
  EXPECT_TRUE(workbooksIn(folder).isEmpty());
}

TEST_F(ExportTest, AMissingWorkbookFolderIsReported) {
  station::SpreadsheetExport elsewhere{dialogs, shell, folder.file("no/such/folder")};
  EXPECT_FALSE(elsewhere.exportGrid(*journalOf(1), kDesignedWidths));
  EXPECT_TRUE(shell.documents.isEmpty());
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text,
            "Не удаётся создать книгу в папке \"" + folder.file("no/such/folder") + "\". No such file or directory");
}

TEST_F(ExportTest, OnAFullDiskTheBoxNamesTheWorkbookAndTheSystemsReason) {
  // The exporter runs inside the helper under a file size limit of 100. What it saw comes back as
  // a list, so it is checked outside the limit.
  const QStringList seen = testing_support::runWithFileSizeLimit(100, [&] {
    const bool exported = exporter.exportGrid(*journalOf(2), kDesignedWidths);
    return QStringList{exported ? "exported" : "refused"} << dialogs.texts() << workbooksIn(folder);
  });
  // Two items mean "refused" plus one box text, with no .xlsx file left in the folder.
  ASSERT_EQ(seen.size(), 2) << seen.join(" | ").toStdString();
  EXPECT_EQ(seen[0], "refused");
  // The workbook name begins with JournalStation- inside the export folder.
  const QString prefix = "Не удаётся записать книгу \"" + folder.file("JournalStation-");
  EXPECT_TRUE(seen[1].startsWith(prefix)) << seen[1].toStdString();
  EXPECT_TRUE(seen[1].endsWith(".xlsx\". File too large")) << seen[1].toStdString();
  EXPECT_TRUE(shell.documents.isEmpty());
}

TEST(XlsxWorkbook, AFailedSaveRemovesWhatItWroteAndSaysWhy) {
  testing_support::TempFolder folder;
  const QString path = folder.file("book.xlsx");
  // The workbook is written to path, with the folder as its second argument.
  platform::XlsxWorkbook book(path, folder.path());
  book.writeRow(1, {"a", QString(40000, u'x')}, SheetWriter::RowStyle::Plain);
  const platform::WriteResult saved = book.save();
  EXPECT_FALSE(saved.ok);
  EXPECT_FALSE(saved.error.isEmpty());
  EXPECT_FALSE(QFile::exists(path));
}

TEST(XlsxWorkbook, OnAFullDiskTheSystemsReasonIsGivenAndNoFileStays) {
  testing_support::TempFolder folder;
  const QString path = folder.file("book.xlsx");
  const QStringList answer = testing_support::runWithFileSizeLimit(100, [&] {
    platform::XlsxWorkbook book(path, folder.path());
    book.writeRow(1, {"a", "b"}, SheetWriter::RowStyle::Plain);
    const platform::WriteResult saved = book.save();
    return QStringList{saved.ok ? "ok" : "failed", saved.message()};
  });
  // The message names the file being created and ends with the system's reason.
  EXPECT_EQ(answer, QStringList({"failed", "Не удаётся создать файл \"" + path + "\". File too large"}));
  EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
