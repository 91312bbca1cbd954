/*
 * Exports a text grid as a new xlsx workbook and has the desktop open it. writeGridToSheet copies
 * grid rows and columns onto a sheet and sets column widths from pixel widths. exportGrid reserves
 * a unique file name in the workbook folder, fills and saves the workbook under that name, then
 * hands the path to the shell. On each failure it removes the file and shows a message.
 */
#include "station/archive/SpreadsheetExport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include "platform/FailureTexts.h"
#include "platform/xlsx/XlsxWorkbook.h"

namespace station {

namespace {

constexpr int kSheetColumns = 6;  // A to F: grid columns 1 to 6
constexpr int kPixelsPerCharacter = 5;

}  // namespace

void writeGridToSheet(const platform::TextGrid& grid, const std::vector<int>& columnWidths,
                      platform::SheetWriter& sheet) {
  for (int r = 0; r < grid.rows(); ++r) {
    QStringList texts;
    // The grid's column 0, the row number, is skipped. Note that cell takes the column first and
    // the row second.
    for (int c = 1; c <= kSheetColumns; ++c) texts.append(grid.cell(c, r));
    sheet.writeRow(r + 1, texts,
                   r == 0 ? platform::SheetWriter::RowStyle::Title : platform::SheetWriter::RowStyle::Plain);
  }
  // Widths are indexed by grid column, so the bound on the vector's size matters: four widths set
  // only sheet columns 1 to 3. A width of 75 pixels gives 15.
  for (int j = 1; j <= kSheetColumns && j < static_cast<int>(columnWidths.size()); ++j) {
    sheet.setColumnWidth(j, columnWidths[static_cast<std::size_t>(j)] / kPixelsPerCharacter);
  }
}

SpreadsheetExport::SpreadsheetExport(platform::Dialogs& dialogs, platform::Shell& shell, QString workbookFolder)
    : m_dialogs(dialogs), m_shell(shell), m_folder(std::move(workbookFolder)) {}

bool SpreadsheetExport::exportGrid(const platform::TextGrid& grid, const std::vector<int>& columnWidths) {
  // Reserve a name of our own; the spreadsheet application opens the file after
  // we return, so it has to outlive this call.
  QTemporaryFile reserved(QDir(m_folder).filePath(QStringLiteral("JournalStation-XXXXXX.xlsx")));
  // Without this, the QTemporaryFile destructor would delete the reserved file when this function
  // returns.
  reserved.setAutoRemove(false);
  if (!reserved.open()) {
    m_dialogs.showError(platform::failureText(platform::Failure::WorkbookNotCreated,
                                              {QDir::toNativeSeparators(m_folder), reserved.errorString()}));
    return false;
  }
  const QString path = reserved.fileName();
  // Closing releases the handle before XlsxWorkbook writes to the same path; the name stays
  // reserved because auto-removal is off.
  reserved.close();

  platform::XlsxWorkbook workbook(path, m_folder);
  writeGridToSheet(grid, columnWidths, workbook);
  const platform::WriteResult written = workbook.save();
  if (!written.ok) {
    // The reserved file is removed so that no empty or partly written workbook is left in the
    // folder.
    QFile::remove(path);
    m_dialogs.showError(
        platform::failureText(platform::Failure::WorkbookNotWritten, {QDir::toNativeSeparators(path), written.error}));
    return false;
  }
  // When the shell cannot open the document, the saved workbook is deleted too, so a failed export
  // leaves nothing behind.
  if (!m_shell.openDocument(path)) {
    QFile::remove(path);
    m_dialogs.messageBox(QStringLiteral("Sorry, but Microsoft Excel is not installed on this computer!"),
                         QStringLiteral("System message"), platform::style::kStop);
    return false;
  }
  return true;
}

}  // namespace station
