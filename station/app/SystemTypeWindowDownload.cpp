/*
 * Connects the download controller to the window: clicks on the journal button go to m_download,
 * which reports back through these methods. A copy of the downloaded bytes is kept in
 * m_downloadBuffer, and tmpListB shows it as one decimal item per byte, but only while that list
 * is visible. Progress, status and trace text go to their widgets. When the journal is complete,
 * decodeJournal turns it into event rows for the main grid. The archive save button is switched
 * together with the archive's own save state.
 */
#include <QCheckBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <algorithm>

#include "platform/ui/TraceMemo.h"
#include "station/app/SystemTypeWindow.h"
#include "station/decode/JournalDecoder.h"

// The download side of the system-type window: what the download does to the window, and the
// hidden download buffer view.
namespace station {

void SystemTypeWindow::GetJournalButtonClick() { m_download.GetJournalButtonClick(); }

void SystemTypeWindow::downloadBufferChanged() {
  // Tens of thousands of items: the list box is filled only while someone looks at it (F5).
  tmpListB->clear();
  // The clear runs even when the list is hidden, so a hidden list never keeps stale items; a
  // visible list is rebuilt from the whole buffer.
  if (!tmpListB->isHidden()) fillDownloadBufferView();
}

void SystemTypeWindow::fillDownloadBufferView() {
  tmpListB->clear();
  QStringList items;
  // The items are collected first and added in one addItems call, which keeps the refill of a long
  // buffer to a single batch.
  items.reserve(static_cast<qsizetype>(m_downloadBuffer.size()));
  for (std::uint8_t b : m_downloadBuffer) items.append(QString::number(b));
  tmpListB->addItems(items);
}

void SystemTypeWindow::clearJournalGrid() { m_archive.clearJournalGrid(m_mainGrid); }

// Out-of-range values are pinned to the bar's range: 130 shows as 100 and -5 as 0.
void SystemTypeWindow::setProgress(int percent) { pb1->setValue(std::clamp(percent, 0, 100)); }

void SystemTypeWindow::setStatusText(const QString& text) { MainStatusB->showMessage(text); }

void SystemTypeWindow::appendTrace(const QString& line) { Memo1->appendPlainText(line); }

void SystemTypeWindow::downloadBufferCleared() {
  m_downloadBuffer.clear();
  downloadBufferChanged();
}

void SystemTypeWindow::downloadBufferAppended(std::span<const std::uint8_t> bytes) {
  m_downloadBuffer.insert(m_downloadBuffer.end(), bytes.begin(), bytes.end());
  // A hidden list gets nothing here; it is rebuilt from m_downloadBuffer when it is next filled.
  if (!tmpListB->isHidden()) {
    for (std::uint8_t b : bytes) tmpListB->addItem(QString::number(b));
  }
}

void SystemTypeWindow::processPendingMessages() { QCoreApplication::processEvents(); }

void SystemTypeWindow::decodeJournal(const std::vector<std::uint8_t>& journal, const DownloadTables& tables) {
  // The decoder is given m_downloadBuffer, not journal, so the list refreshed at the end shows the
  // buffer as decoding left it.
  m_downloadBuffer = journal;  // the decoder leaves it in shown order
  QWindowSteps steps;
  steps.traceLine = [this](const QString& line) { appendTrace(line); };
  // Letting pending events run keeps the window repainting during a long decode.
  steps.runPendingMessages = [] { QCoreApplication::processEvents(); };
  const auto rows = DecodeJournal(m_variant.type, m_downloadBuffer, tables, m_services.tables.messageTexts,
                                  systemDateTimeSeparators(), steps);
  // The rows go into the grid before the list refresh, so the grid is filled even while the byte
  // list is being rebuilt.
  WriteEventRows(m_mainGrid, rows);
  downloadBufferChanged();
}

void SystemTypeWindow::enableArcSaveButton(std::uint16_t journalVector, int journalRecords) {
  m_archive.enableSave(journalVector, journalRecords);
  // The archive records the journal's vector and record count before the button can be clicked.
  ArcSaveButton->setEnabled(true);
}

void SystemTypeWindow::disableArcSaveButton() {
  m_archive.disableSave();
  ArcSaveButton->setEnabled(false);
}

void SystemTypeWindow::refreshCurrentTable() { m_archive.refreshCurrentTable(m_mainGrid); }

bool SystemTypeWindow::comLinkChecked() const { return COMChB && COMChB->isChecked(); }

bool SystemTypeWindow::k629LinkChecked() const { return USB629ChB && USB629ChB->isChecked(); }

void SystemTypeWindow::closeWindow() { reject(); }

}  // namespace station
