#pragma once

#include <QString>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "platform/TextGrid.h"
#include "platform/xlsx/SheetWriter.h"

namespace station {

// The sheet of an exported grid: grid row r is sheet row r + 1 (the title row
// bold and framed), grid columns 1 to 6 are sheet columns A to F (the row
// number stays out), and column j is as wide as the grid's column j in pixels
// divided by 5.
void writeGridToSheet(const platform::TextGrid& grid, const std::vector<int>& columnWidths,
                      platform::SheetWriter& sheet);

// "Экспорт в Excel": the grid on view goes into a new workbook that the desktop
// opens in the spreadsheet application, where the user saves or prints it. The
// workbook is written into a temporary folder under a name of its own.
class SpreadsheetExport {
 public:
  SpreadsheetExport(platform::Dialogs& dialogs, platform::Shell& shell, QString workbookFolder);

  // `columnWidths` are the grid's column widths in pixels, column 0 first. True
  // when the workbook was written and handed to the spreadsheet application. A
  // workbook that cannot be written is shown in the error box; no application
  // to show it gives the "not installed" box. Either way no workbook is left
  // behind.
  bool exportGrid(const platform::TextGrid& grid, const std::vector<int>& columnWidths);

 private:
  platform::Dialogs& m_dialogs;
  platform::Shell& m_shell;
  QString m_folder;
};

}  // namespace station
