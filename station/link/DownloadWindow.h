#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

#include "station/link/LinkTypes.h"

namespace station {

// What the journal download needs of a system-type window. The window implements it; the
// download never touches a widget otherwise.
class DownloadWindow {
 public:
  virtual ~DownloadWindow() = default;

  // MainStrGrid: empty every cell of rows 1 and up; the title row and the row count stay.
  virtual void clearJournalGrid() = 0;
  // pb1 position, 0 to 100.
  virtual void setProgress(int percent) = 0;
  // MainStatusB simple text.
  virtual void setStatusText(const QString& text) = 0;
  // One line appended to Memo1.
  virtual void appendTrace(const QString& line) = 0;

  // The tmpListB view: emptied before each table, then the bytes of each block appended (one
  // item per byte, its decimal text).
  virtual void downloadBufferCleared() = 0;
  virtual void downloadBufferAppended(std::span<const std::uint8_t> bytes) = 0;

  // Lets pending window messages run (the Q window, after each journal block). The download
  // refuses a second start meanwhile; the window asks JournalDownload::busy() before archive
  // operations and before closing.
  virtual void processPendingMessages() = 0;

  // The decoder entry point: turns the journal records into the rows of MainStrGrid.
  virtual void decodeJournal(const std::vector<std::uint8_t>& journal, const DownloadTables& tables) = 0;

  // ArcSaveButton: enabled for the download now in the grid (its journal vector and the number
  // of records in the journal ring), disabled when the grid stops holding it.
  virtual void enableArcSaveButton(std::uint16_t journalVector, int journalRecords) = 0;
  virtual void disableArcSaveButton() = 0;

  // Empties currentTable and stores the journal grid's event rows in it, in one transaction.
  virtual void refreshCurrentTable() = 0;

  // The link check boxes of the NX and NXM windows.
  virtual bool comLinkChecked() const = 0;
  virtual bool k629LinkChecked() const = 0;

  // Closes the window (back to the boot window).
  virtual void closeWindow() = 0;
};

}  // namespace station
