#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/TextGrid.h"
#include "station/link/LinkTypes.h"
#include "station/texts/LanguageTables.h"

namespace station {

// The report text file ("rpt"): line 1 the number N of event rows, then one
// line per row with its seven cells (number, date, time, event, area, detail,
// source) joined by "_". Code page 1251, CR LF. There is no escaping, so the
// writer keeps separators and line ends out of cells.
namespace report_file {

inline constexpr int kFields = 7;
// More rows than any journal or archive holds; a larger count is a damaged
// file, not a report.
inline constexpr int kMaxRows = 1'000'000;
// A file of kMaxRows rows takes about 60 MB. A larger file is refused before
// it is read: opened, it would take a few times its size in memory (grid,
// trace).
inline constexpr qint64 kMaxFileBytes = 128 * 1024 * 1024;

// The lines of the file for the grid's rows 1 .. rows()-1.
QStringList lines(const platform::TextGrid& grid);

// Reads the bytes of a file into the rows of a grid of `cols` columns: the N
// rows, those the file lacks empty, cell texts shared between equal cells. A
// data line ends with LF (a CR before it belongs to the line end); a last line
// without one counts too. Lines beyond the N-th are no rows. A line of more
// fields than columns comes from a cell that held "_": the row shows its
// first fields, the others are only traced.
struct Opened {
  platform::TextGrid::Body rows;
  QString countLine;
  int rowCount = 0;
  QString error;  // why the bytes are no report file; empty when they are one
};
Opened read(const QByteArray& bytes, int cols);

// The trace of an opened file: `head`, then every field of every line after
// the count line as a line of its own, lines separated by "\n".
QString traceText(const QString& head, const QByteArray& bytes);

}  // namespace report_file

// What the report file buttons need of a system-type window.
class ReportFileWindow {
 public:
  virtual ~ReportFileWindow() = default;
  // MainStatusB simple text.
  virtual void setStatusText(const QString& text) = 0;
  // Memo1 := these lines, separated by "\n"; an empty text empties it.
  virtual void setTrace(QString lines) = 0;
  // MainPageC shows page 0, the journal grid.
  virtual void showJournalPage() = 0;
  // Empties currentTable and stores the journal grid's event rows in it.
  virtual void refreshCurrentTable() = 0;
  // The journal grid no longer holds the last download: ArcSaveButton off.
  virtual void disableArcSaveButton() = 0;
};

// "Сохранить" (SaveButton) and "Открыть" (OpenButton) of the group "Файл:", on
// the journal grid.
class ReportFile {
 public:
  // `workDir` is the program folder: the dialogs start in its folder "Reports".
  ReportFile(SystemType type, const LanguageTables& tables, platform::Dialogs& dialogs, ReportFileWindow& window,
             QString workDir);

  // Writes the grid to a chosen file, whole or not at all; a failed write is
  // shown in the error box and an existing file keeps its content.
  void SaveButtonClick(const platform::TextGrid& grid);

  // Reads a chosen file into the grid and rebuilds currentTable. A file that
  // cannot be read or is no report file is refused in the error box with the
  // grid, currentTable and ArcSaveButton as they were. A cancelled dialog
  // rebuilds currentTable from the unchanged grid. True when the grid now holds
  // the file.
  bool OpenButtonClick(platform::TextGrid& grid);

  // What the dialogs are set to (title and filter entries of MessageTexts).
  platform::FileDialogRequest dialogRequest(int titleEntry) const;

 private:
  // The two lines that trace the count line.
  QString traceHead(const QString& countLine) const;

  SystemType m_type;
  const LanguageTables& m_tables;
  platform::Dialogs& m_dialogs;
  ReportFileWindow& m_window;
  QString m_workDir;
};

}  // namespace station
