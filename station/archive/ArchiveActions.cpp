#include "station/archive/ArchiveActions.h"

namespace station {

ArchiveActions::ArchiveActions(const ArchiveDb& db, SystemType type, platform::Dialogs& dialogs)
    : m_db(db), m_type(type), m_dialogs(dialogs) {}

template <typename F>
bool ArchiveActions::guarded(F&& operation) {
  try {
    operation();
    return true;
  } catch (const platform::sqlite::Error& e) {
    m_dialogs.showError(e.message());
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
  std::vector<EventFields> events;
  const bool read = guarded([&] {
    events = m_db.archive(m_type);
    if (!events.empty()) m_db.refillCurrentTable(events);
  });
  if (!read) return false;
  if (events.empty()) {
    m_dialogs.messageBox(QStringLiteral("No records found in archive!"), QStringLiteral("System message"),
                         platform::style::kInformation);
    return false;
  }
  grid.clearBody();
  grid.setRows(static_cast<int>(events.size()) + 1);
  for (std::size_t i = 0; i < events.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    grid.setRowTexts(row, QStringList{QString::number(row)} + events[i]);
  }
  m_saveEnabled = false;
  return true;
}

}  // namespace station
