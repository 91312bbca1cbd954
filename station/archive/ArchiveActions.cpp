#include "station/archive/ArchiveActions.h"

#include <QDebug>

#include "station/archive/ArchiveMessages.h"

namespace station {

ArchiveActions::ArchiveActions(const ArchiveDb& db, SystemType type, platform::Dialogs& dialogs)
    : m_db(db), m_type(type), m_dialogs(dialogs) {}

template <typename F>
bool ArchiveActions::guarded(F&& operation, QString (*boxText)(const QString&)) {
  QString text;
  try {
    operation();
    return true;
  } catch (const ArchiveDamaged& e) {
    text = e.message();
  } catch (const platform::sqlite::Error& e) {
    // The user needs the file and the engine's reason; the statement that failed is for whoever
    // looks into it, so it goes to the log.
    qWarning().noquote() << e.message();
    text = e.reason().isEmpty() ? e.message() : archive_messages::failed(m_db.path(), e.reason());
  }
  m_dialogs.showError(boxText ? boxText(text) : text);
  return false;
}

bool ArchiveActions::refreshCurrentTable(const platform::TextGrid& grid) {
  m_refillOwed = !guarded([&] { m_db.refillCurrentTable(grid); });
  return !m_refillOwed;
}

bool ArchiveActions::readyForReport(const platform::TextGrid& grid) {
  if (m_refillOwed) m_refillOwed = !guarded([&] { m_db.refillCurrentTable(grid); }, archive_messages::reportNotMade);
  return !m_refillOwed;
}

void ArchiveActions::clearJournalGrid(platform::TextGrid& grid) {
  grid.clearBody();
  m_refillOwed = false;
}

void ArchiveActions::enableSave(std::uint16_t journalVector, int journalRecords) {
  m_saveEnabled = true;
  m_journalVector = journalVector;
  m_journalRecords = journalRecords;
}

void ArchiveActions::ArcSaveButtonClick(const platform::TextGrid& grid) {
  if (!m_saveEnabled) return;
  // A save that failed stored nothing (one transaction): it may be tried again.
  if (guarded([&] { m_db.saveToArchive(m_type, grid, m_journalVector, m_journalRecords); })) m_saveEnabled = false;
}

bool ArchiveActions::ArcLoadButtonClick(platform::TextGrid& grid) {
  platform::TextGrid::Body body(grid.cols());
  int loaded = 0;
  if (!guarded([&] { loaded = m_db.loadArchive(m_type, body); })) return false;
  if (loaded == 0) {
    m_dialogs.messageBox(QStringLiteral("No records found in archive!"), QStringLiteral("System message"),
                         platform::style::kInformation);
    return false;
  }
  grid.setBody(std::move(body));
  // The load put the same rows into currentTable.
  m_refillOwed = false;
  m_saveEnabled = false;
  return true;
}

}  // namespace station
