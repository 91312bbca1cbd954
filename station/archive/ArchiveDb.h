#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "platform/TextGrid.h"
#include "platform/sqlite/Sqlite.h"
#include "station/link/LinkTypes.h"

namespace station {

// One event as the database keeps it: EvDate, EvTime, Event, EvRange, EvDetail, EvSource
// (columns 1 to 6 of a journal grid row).
using EventFields = QStringList;

// A write refused before it was tried, because the engine's check found the file damaged:
// message() is the whole text for the user, reason() what the engine found.
class ArchiveDamaged : public platform::sqlite::Error {
 public:
  using Error::Error;
};

// The archive database "Reports/MessArc.db" of the program folder: the working table
// currentTable, one archive table per system type and LastJVectors. Each operation opens its
// own connection, runs in one transaction and closes the connection again.
class ArchiveDb {
 public:
  explicit ArchiveDb(QString filePath);
  // The database file of a program folder.
  static QString pathIn(const QString& programFolder);
  const QString& path() const { return m_path; }

  enum class Access { Read, Write };
  // A connection for one operation; a missing file is created with its tables. Throws
  // platform::sqlite::Error naming the file when it is not a usable database. Before the first
  // write of a run (Access::Write, or tables to make or convert) the file must pass the engine's
  // check of the whole file: a damaged file refuses every write with ArchiveDamaged and still
  // serves what reads. An earlier version's file that cannot be converted now (a folder the user
  // may not write, a full disk) serves every read as it is; the next connection tries again.
  std::unique_ptr<platform::sqlite::Connection> connect(Access access = Access::Read) const;
  // Begins that check beside the window's work (when a window is shown), so that the first write
  // seldom waits for it. Does nothing while the file is missing or once it passed.
  void checkAhead() const;

  // Appends the grid's event rows to currentTable.
  void StoreGridToCurrentTable(const platform::TextGrid& grid) const;
  // Empties currentTable and stores the grid's event rows.
  void refillCurrentTable(const platform::TextGrid& grid) const;
  // currentTable := the given events.
  void refillCurrentTable(const std::vector<EventFields>& events) const;

  // The whole archive of the type, in saving order, into the body of a journal grid (column 0 the
  // row number from 1, then EvDate .. EvSource), and currentTable := the same events, all in one
  // transaction. Returns the number of events; an empty archive changes nothing.
  int loadArchive(SystemType type, platform::TextGrid::Body& body) const;

  std::vector<EventFields> currentTable() const;
  std::vector<EventFields> archive(SystemType type) const;
  // The journal vector stored by the type's last archive save; nullopt when never saved (or when
  // the stored value is no 16-bit vector).
  std::optional<std::uint16_t> storedVector(SystemType type) const;

  struct SaveResult {
    int appended = 0;
    bool vectorStored = false;
  };
  // Appends the new events of the grid to the type's archive and stores the vector, all or
  // nothing.
  SaveResult saveToArchive(SystemType type, const platform::TextGrid& grid, std::uint16_t journalVector,
                           int journalRecords) const;

 private:
  // Throws ArchiveDamaged unless the file passed the check in this run.
  void requireIntact(platform::sqlite::Connection& connection) const;

  QString m_path;
  // The file passed the check: it is read whole once a run. A failed check is not kept, so that a
  // copy put back in the file's place is taken without a new start.
  mutable bool m_intact = false;
  // A check begun ahead: true when the file passed it.
  mutable std::future<bool> m_ahead;
};

// How many of the newest events an archive save appends: all when never saved, none when the
// vector is unchanged, otherwise the records written since, counted around the ring of
// journalRecords records when the vector has passed its end; never more than there are events.
int newEventCount(std::optional<std::uint16_t> stored, std::uint16_t current, int journalRecords, int events);

}  // namespace station
