#include "station/archive/ArchiveDb.h"

#include <QDir>
#include <QFileInfo>
#include <limits>
#include <string>

namespace station {

using platform::sqlite::Connection;
using platform::sqlite::Error;
using platform::sqlite::Statement;
using platform::sqlite::Transaction;

namespace {

// The schema, in one place: the working table and the three archives share one layout; text
// columns fold letter case when compared, Cyrillic as well.
constexpr const char* kEventTables[] = {"currentTable", "MessArc", "MessArcNX", "MessArcNXM"};
constexpr const char* kEventColumnsSql =
    " (Code INTEGER PRIMARY KEY AUTOINCREMENT,"
    " EvDate TEXT NOT NULL DEFAULT '' COLLATE FOLDCASE,"
    " EvTime TEXT NOT NULL DEFAULT '' COLLATE FOLDCASE,"
    " Event TEXT NOT NULL DEFAULT '' COLLATE FOLDCASE,"
    " EvRange TEXT NOT NULL DEFAULT '' COLLATE FOLDCASE,"
    " EvDetail TEXT NOT NULL DEFAULT '' COLLATE FOLDCASE,"
    " EvSource TEXT NOT NULL DEFAULT '' COLLATE FOLDCASE);\n";
// One row; a vector never stored is NULL, so that a stored vector 0 is a real one.
constexpr const char* kVectorTableSql =
    "create table if not exists LastJVectors (JVector_Q INTEGER, JVector_NX INTEGER, JVector_NXM INTEGER);\n"
    "insert into LastJVectors (JVector_Q, JVector_NX, JVector_NXM)"
    " select NULL, NULL, NULL where not exists (select 1 from LastJVectors);\n";

std::string schema() {
  std::string sql;
  for (const char* table : kEventTables) sql += std::string("create table if not exists ") + table + kEventColumnsSql;
  return sql + kVectorTableSql;
}

bool hasSchema(Connection& connection) {
  std::string sql = "select count(*) from sqlite_master where type = 'table' and name in ('LastJVectors'";
  for (const char* table : kEventTables) sql += std::string(", '") + table + "'";
  Statement tables = connection.prepare((sql + ")").c_str());
  if (!tables.step() || tables.integer(0) != static_cast<std::int64_t>(std::size(kEventTables)) + 1) return false;
  Statement vectors = connection.prepare("select count(*) from LastJVectors");
  return vectors.step() && vectors.integer(0) > 0;
}

constexpr int kEventColumns = 6;

struct TypeTables {
  const char* archive;
  const char* vector;
};

TypeTables tablesOf(SystemType type) {
  switch (type) {
    case SystemType::Q: return {"MessArc", "JVector_Q"};
    case SystemType::NX: return {"MessArcNX", "JVector_NX"};
    case SystemType::NXM: return {"MessArcNXM", "JVector_NXM"};
  }
  return {"MessArc", "JVector_Q"};
}

// Table names come from the fixed list above, never from user text.
std::string insertSql(const char* table) {
  return std::string("insert into ") + table +
         "(EvDate, EvTime, Event, EvRange, EvDetail, EvSource)\r\n"
         "values (:evdate, :evtime, :event, :evrange, :evdetail, :evsource)";
}

std::string selectSql(const char* table) {
  return std::string("select EvDate, EvTime, Event, EvRange, EvDetail, EvSource from ") + table + " order by Code";
}

// Returns how many rows it inserted.
int insertEvents(Statement& insert, const std::vector<EventFields>& events, std::size_t from = 0) {
  static constexpr const char* kNames[kEventColumns] = {":evdate",  ":evtime",   ":event",
                                                        ":evrange", ":evdetail", ":evsource"};
  int inserted = 0;
  for (std::size_t r = from; r < events.size(); ++r) {
    for (int c = 0; c < kEventColumns; ++c) insert.bind(kNames[c], events[r].value(c));
    insert.run();
    ++inserted;
  }
  return inserted;
}

// A vector the device cannot have (an edited or damaged file) counts as never saved.
std::optional<std::uint16_t> readVector(Connection& connection, const TypeTables& tables) {
  Statement select = connection.prepare((std::string("select ") + tables.vector + " from LastJVectors").c_str());
  const std::optional<std::int64_t> stored = select.step() ? select.optionalInteger(0) : std::nullopt;
  if (!stored || *stored < 0 || *stored > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
  return static_cast<std::uint16_t>(*stored);
}

std::vector<EventFields> readEvents(Connection& connection, const char* table) {
  Statement select = connection.prepare(selectSql(table).c_str());
  std::vector<EventFields> events;
  while (select.step()) {
    EventFields fields;
    for (int c = 0; c < kEventColumns; ++c) fields.append(select.text(c));
    events.push_back(std::move(fields));
  }
  return events;
}

}  // namespace

std::vector<EventFields> eventRows(const platform::TextGrid& grid) {
  std::vector<EventFields> rows;
  rows.reserve(static_cast<std::size_t>(std::max(grid.rows() - 1, 0)));
  for (int r = 1; r < grid.rows(); ++r) {
    EventFields fields;
    bool holdsEvent = false;
    for (int c = 1; c <= kEventColumns; ++c) {
      fields.append(grid.cell(c, r));
      holdsEvent = holdsEvent || !fields.back().trimmed().isEmpty();
    }
    if (holdsEvent) rows.push_back(std::move(fields));
  }
  return rows;
}

int newEventCount(std::optional<std::uint16_t> stored, std::uint16_t current, int journalRecords, int events) {
  if (!stored) return events;
  const std::int64_t s = *stored;
  const std::int64_t c = current;
  if (s == c) return 0;
  std::int64_t n = c > s ? c - s : s - c;
  // The vector runs round the ring of records: a smaller one has passed the ring's end.
  if (journalRecords > 0 && s < journalRecords && c < journalRecords) {
    n = (c - s + journalRecords) % journalRecords;
  }
  return static_cast<int>(std::min<std::int64_t>(n, events));
}

ArchiveDb::ArchiveDb(QString filePath) : m_path(std::move(filePath)) {}

QString ArchiveDb::pathIn(const QString& programFolder) {
  return QDir(programFolder).filePath(QStringLiteral("Reports/MessArc.db"));
}

std::unique_ptr<Connection> ArchiveDb::connect() const {
  QDir().mkpath(QFileInfo(m_path).absolutePath());
  auto connection = std::make_unique<Connection>(m_path);
  try {
    connection->check();
    // A file that has its tables is only read here, so that a file the user may only read
    // still serves every operation that only reads.
    if (!hasSchema(*connection)) {
      Transaction transaction(*connection);
      connection->exec(schema().c_str());
      transaction.commit();
    }
  } catch (const Error& e) {
    throw Error(QStringLiteral("The archive database %1 cannot be used: %2.").arg(m_path, e.reason()), e.reason());
  }
  return connection;
}

void ArchiveDb::StoreGridToCurrentTable(const platform::TextGrid& grid) const {
  const std::vector<EventFields> events = eventRows(grid);
  auto connection = connect();
  Transaction transaction(*connection);
  Statement insert = connection->prepare(insertSql("currentTable").c_str());
  insertEvents(insert, events);
  transaction.commit();
}

void ArchiveDb::refillCurrentTable(const platform::TextGrid& grid) const { refillCurrentTable(eventRows(grid)); }

void ArchiveDb::refillCurrentTable(const std::vector<EventFields>& events) const {
  auto connection = connect();
  Transaction transaction(*connection);
  connection->exec("delete from currentTable");
  Statement insert = connection->prepare(insertSql("currentTable").c_str());
  insertEvents(insert, events);
  transaction.commit();
}

std::vector<EventFields> ArchiveDb::currentTable() const {
  auto connection = connect();
  return readEvents(*connection, "currentTable");
}

std::vector<EventFields> ArchiveDb::archive(SystemType type) const {
  auto connection = connect();
  return readEvents(*connection, tablesOf(type).archive);
}

std::optional<std::uint16_t> ArchiveDb::storedVector(SystemType type) const {
  auto connection = connect();
  return readVector(*connection, tablesOf(type));
}

ArchiveDb::SaveResult ArchiveDb::saveToArchive(SystemType type, const platform::TextGrid& grid,
                                               std::uint16_t journalVector, int journalRecords) const {
  const TypeTables tables = tablesOf(type);
  const std::vector<EventFields> events = eventRows(grid);
  auto connection = connect();
  Transaction transaction(*connection);
  const std::optional<std::uint16_t> stored = readVector(*connection, tables);
  SaveResult result;
  if (stored && *stored == journalVector) return result;

  const int count = newEventCount(stored, journalVector, journalRecords, static_cast<int>(events.size()));
  Statement insert = connection->prepare(insertSql(tables.archive).c_str());
  result.appended = insertEvents(insert, events, events.size() - static_cast<std::size_t>(count));
  Statement update = connection->prepare(
      (std::string("update LastJVectors \r\n set ") + tables.vector + " = :jvector").c_str());
  update.bind(":jvector", static_cast<std::int64_t>(journalVector)).run();
  transaction.commit();
  result.vectorStored = true;
  return result;
}

}  // namespace station
