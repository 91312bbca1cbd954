#pragma once

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <memory>
#include <string>

#include "platform/TextGrid.h"
#include "station/archive/ArchiveDb.h"
#include "station/archive/ReportQuery.h"
#include "support/TempFolder.h"

namespace archive_test {

// A journal grid of seven columns with `events` event rows "E1".."En" (row numbers in column 0)
// followed by `blank` emptied rows.
inline std::unique_ptr<platform::TextGrid> journalGrid(int events, int blank = 0) {
  auto grid = std::make_unique<platform::TextGrid>(7, events + blank + 1);
  grid->setRowTexts(0, {"N", "Date", "Time", "Event", "Area", "Detail", "Source"});
  for (int i = 1; i <= events; ++i) {
    grid->setRowTexts(
        i, {QStringLiteral("  %1").arg(i), "01.02.24", "10:00:00", QStringLiteral("E%1").arg(i), "Area", "", "Src"});
  }
  return grid;
}

inline QStringList eventNames(const std::vector<station::EventFields>& events) {
  QStringList names;
  for (const auto& e : events) names.append(e.value(2));
  return names;
}

inline QStringList names(int from, int to) {
  QStringList out;
  for (int i = from; i <= to; ++i) out.append(QStringLiteral("E%1").arg(i));
  return out;
}

// The period report over every day the period combos can give: all rows of the working table.
inline station::ReportCriteria everyDay() {
  station::ReportCriteria criteria;
  criteria.mode = station::ReportMode::ByDate;
  criteria.from = {"01", "01", "00"};
  criteria.to = {"31", "12", "99"};
  return criteria;
}

// A database file as a standard SQLite tool sees it: no collation or function of the program's.
class PlainSqlite {
 public:
  explicit PlainSqlite(const QString& path) {
    sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
  }
  ~PlainSqlite() { sqlite3_close(m_db); }
  PlainSqlite(const PlainSqlite&) = delete;
  PlainSqlite& operator=(const PlainSqlite&) = delete;

  // The rows of a query, columns joined by "|" and rows by ";", or the engine's error text.
  QString query(const char* sql) const {
    QStringList rows;
    char* error = nullptr;
    const auto addRow = [](void* out, int columns, char** values, char**) {
      QStringList row;
      for (int c = 0; c < columns; ++c) row.append(QString::fromUtf8(values[c] ? values[c] : "NULL"));
      static_cast<QStringList*>(out)->append(row.join('|'));
      return 0;
    };
    if (sqlite3_exec(m_db, sql, addRow, &rows, &error) != SQLITE_OK) {
      const QString text = QStringLiteral("error: ") + QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
      sqlite3_free(error);
      return text;
    }
    return rows.join(';');
  }

 private:
  sqlite3* m_db = nullptr;
};

// The tables as an earlier version created them (their columns named the program's collation),
// with a few rows: a Code left free by a deletion, a Code sequence above the last row.
inline constexpr const char* kCollatedColumns =
    " (Code INTEGER PRIMARY KEY AUTOINCREMENT,"
    " EvDate TEXT NOT NULL DEFAULT '' COLLATE FOLDCASE, EvTime TEXT NOT NULL DEFAULT '' COLLATE FOLDCASE,"
    " Event TEXT NOT NULL DEFAULT '' COLLATE FOLDCASE, EvRange TEXT NOT NULL DEFAULT '' COLLATE FOLDCASE,"
    " EvDetail TEXT NOT NULL DEFAULT '' COLLATE FOLDCASE, EvSource TEXT NOT NULL DEFAULT '' COLLATE FOLDCASE);\n";
inline constexpr const char* kEarlierRows = R"(
create table LastJVectors (JVector_Q INTEGER, JVector_NX INTEGER, JVector_NXM INTEGER);
insert into LastJVectors values (NULL, 12, 0);
insert into MessArc (EvDate, EvTime, Event, EvRange, EvDetail, EvSource) values
  ('01.02.24', '10:00:01', 'Тревога', 'Склад 1', '', 'РПУ #3'),
  ('01.02.24', '10:00:02', 'Удалённое', '', '', ''),
  ('01.02.24', '10:00:03', 'Пожар', 'кухня', 'Пожар', 'ПУЛЬТ');
delete from MessArc where Code = 2;
insert into MessArcNXM (EvDate, EvTime, Event) values ('02.02.24', '11:00:00', 'Взятие');
insert into currentTable (Event) values ('old 1'), ('old 2'), ('old 3'), ('old 4');
delete from currentTable;
insert into currentTable (EvDate, EvTime, Event, EvRange, EvDetail, EvSource) values
  ('01.02.24', '10:00:03', 'Пожар', 'кухня', 'Пожар', 'ПУЛЬТ');
)";

// An archive file as an earlier version left it, with the rows above.
inline void writeEarlierFile(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  platform::sqlite::Connection earlier(path);
  std::string sql;
  for (const char* table : {"currentTable", "MessArc", "MessArcNX", "MessArcNXM"}) {
    sql += std::string("create table ") + table + kCollatedColumns;
  }
  earlier.exec((sql + kEarlierRows).c_str());
}

class ArchiveFixture {
 protected:
  testing_support::TempFolder folder;
  station::ArchiveDb db{station::ArchiveDb::pathIn(folder.path())};

  // The database file as it lies on the disk.
  QByteArray dbBytes() const { return folder.read("Reports/MessArc.db"); }

  void setStoredVector(station::SystemType type, std::optional<std::int64_t> vector) {
    auto connection = db.connect();
    const char* sql = type == station::SystemType::Q    ? "update LastJVectors set JVector_Q = :v"
                      : type == station::SystemType::NX ? "update LastJVectors set JVector_NX = :v"
                                                        : "update LastJVectors set JVector_NXM = :v";
    auto update = connection->prepare(sql);
    if (vector)
      update.bind(":v", *vector);
    else
      update.bindNull(":v");
    update.run();
  }
};

}  // namespace archive_test
