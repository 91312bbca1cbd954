#pragma once

#include <cstdint>

#include "platform/Dialogs.h"
#include "platform/TextGrid.h"
#include "station/archive/ArchiveDb.h"

namespace station {

// The archive buttons of a system-type window ("Сохранить" ArcSaveButton, "Открыть"
// ArcLoadButton) and the refresh of the working table, on the window's journal grid. Database
// failures are shown in the error box and stop the operation with nothing of it stored.
class ArchiveActions {
 public:
  ArchiveActions(const ArchiveDb& db, SystemType type, platform::Dialogs& dialogs);

  // currentTable := the grid's event rows (after a download, an opened report file). False after
  // the error box; the refill is then owed to the next report.
  bool refreshCurrentTable(const platform::TextGrid& grid);
  // Before a report: a refill that failed is done again, so that a report never serves other rows
  // than the grid's. False after a box saying why the report cannot run.
  bool readyForReport(const platform::TextGrid& grid);
  // Empties the grid's body (window shown, download begun). The working table keeps its rows, as
  // it does when the grid is emptied after a refill that worked: a refill owed to the rows the
  // grid held is owed no more, so a report does not empty the table for a blank grid.
  void clearJournalGrid(platform::TextGrid& grid);

  // The save is allowed for the download now in the grid: its journal vector and the number of
  // records in its journal ring.
  void enableSave(std::uint16_t journalVector, int journalRecords);
  // The grid stopped holding that download (archive load, opened report file, window shown).
  void disableSave() { m_saveEnabled = false; }
  bool saveEnabled() const { return m_saveEnabled; }

  // Appends the new events of the grid to the archive of the window's type; afterwards the save
  // is disabled (ArcSaveButton follows saveEnabled()). A save that fails shows the error box,
  // stores nothing and stays enabled. Does nothing when the save is not enabled.
  void ArcSaveButtonClick(const platform::TextGrid& grid);
  // Replaces the grid and currentTable with the whole archive of the window's type. An empty
  // archive is reported and leaves both as they were. True when the grid was replaced; the save
  // is then disabled.
  bool ArcLoadButtonClick(platform::TextGrid& grid);

 private:
  template <typename F>
  bool guarded(F&& operation, QString (*boxText)(const QString&) = nullptr);

  const ArchiveDb& m_db;
  SystemType m_type;
  platform::Dialogs& m_dialogs;
  bool m_saveEnabled = false;
  bool m_refillOwed = false;
  std::uint16_t m_journalVector = 0;
  int m_journalRecords = 0;
};

}  // namespace station
