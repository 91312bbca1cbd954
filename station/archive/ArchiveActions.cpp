#include "station/archive/ArchiveActions.h"

#include <QDebug>
#include <QDir>

namespace station {

ArchiveActions::ArchiveActions(const ArchiveDb& db, SystemType type, platform::Dialogs& dialogs)
    : m_db(db), m_type(type), m_dialogs(dialogs) {}

template <typename F>
bool ArchiveActions::guarded(F&& operation) {
  try {
    operation();
    return true;
  } catch (const platform::sqlite::Error& e) {
    // The user needs the file and the engine's reason; the statement that failed is for whoever
    // looks into it, so it goes to the log.
    qWarning().noquote() << e.message();
    m_dialogs.showError(e.reason().isEmpty()
                            ? e.message()
                            : QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_db.path()), e.reason()));
    return false;
  }
}

bool ArchiveActions::refreshCurrentTable(const platform::TextGrid& grid) {
  return guarded([&] { m_db.refillCurrentTable(grid); });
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
  m_saveEnabled = false;
  return true;
}

}  // namespace station
