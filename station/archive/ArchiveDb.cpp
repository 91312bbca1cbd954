#include "station/archive/ArchiveDb.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <system_error>

#include "platform/SharedTexts.h"
#include "station/archive/ArchiveMessages.h"

namespace station {

using platform::sqlite::Connection;
using platform::sqlite::Error;
using platform::sqlite::Statement;
using platform::sqlite::Transaction;

namespace {

// The schema, in one place: the working table and the three archives share one layout. The
// columns declare no collation of the program's own, so that standard SQLite tools can query the
// file; the program's statements fold letter case themselves (COLLATE FOLDCASE, like()).
constexpr const char* kEventTables[] = {"currentTable", "MessArc", "MessArcNX", "MessArcNXM"};
constexpr const char* kEventColumnsSql =
    " (Code INTEGER PRIMARY KEY AUTOINCREMENT,"
    " EvDate TEXT NOT NULL DEFAULT '',"
    " EvTime TEXT NOT NULL DEFAULT '',"
    " Event TEXT NOT NULL DEFAULT '',"
    " EvRange TEXT NOT NULL DEFAULT '',"
    " EvDetail TEXT NOT NULL DEFAULT '',"
    " EvSource TEXT NOT NULL DEFAULT '');\n";
// The event columns, in the order of a journal grid's columns 1 to 6.
constexpr const char* kEventFieldNames = "EvDate, EvTime, Event, EvRange, EvDetail, EvSource";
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

// Event tables of an earlier version, whose columns declared the collation FOLDCASE.
std::vector<std::string> collatedTables(Connection& connection) {
  Statement select = connection.prepare(
      "select name from sqlite_master where type = 'table' and instr(upper(sql), 'COLLATE FOLDCASE') > 0");
  std::vector<std::string> tables;
  while (select.step()) {
    const std::string name = select.text(0).toStdString();
    for (const char* table : kEventTables) {
      if (name == table) tables.push_back(name);
    }
  }
  return tables;
}

// Rebuilds an event table without the collation, keeping every row with its Code and the next
// Code to give. The caller's transaction makes it all or nothing.
void dropCollation(Connection& connection, const std::string& table) {
  std::optional<std::int64_t> sequence;
  {
    Statement select = connection.prepare("select seq from sqlite_sequence where name = :name");
    select.bind(":name", QString::fromStdString(table));
    if (select.step()) sequence = select.integer(0);
  }
  const std::string rebuilt = table + "_rebuilt";
  const std::string columns = std::string("Code, ") + kEventFieldNames;
  connection.exec(("create table " + rebuilt + kEventColumnsSql + "insert into " + rebuilt + " (" + columns +
                   ") select " + columns + " from " + table + ";\n" + "drop table " + table + ";\n" + "alter table " +
                   rebuilt + " rename to " + table + ";")
                      .c_str());
  Statement deleteSequence = connection.prepare("delete from sqlite_sequence where name = :name");
  deleteSequence.bind(":name", QString::fromStdString(table)).run();
  if (!sequence) return;
  Statement insertSequence = connection.prepare("insert into sqlite_sequence (name, seq) values (:name, :seq)");
  insertSequence.bind(":name", QString::fromStdString(table)).bind(":seq", *sequence).run();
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
    case SystemType::Q:
      return {"MessArc", "JVector_Q"};
    case SystemType::NX:
      return {"MessArcNX", "JVector_NX"};
    case SystemType::NXM:
      return {"MessArcNXM", "JVector_NXM"};
  }
  return {"MessArc", "JVector_Q"};
}

// Table names come from the fixed list above, never from user text.
std::string selectSql(const char* table) {
  return std::string("select ") + kEventFieldNames + " from " + table + " order by Code";
}

// Inserts event rows into a table, in the order given, many rows to a statement: each execution
// of an insert also updates the table's AUTOINCREMENT counter, so fewer executions cost less.
// Cells of a grid share their texts (see platform::SharedTexts): a text met again is bound from
// the UTF-8 made for it the first time. finish() inserts what is still held.
class EventInserter {
 public:
  EventInserter(Connection& connection, const char* table)
      : m_connection(connection), m_table(table), m_batch(connection.prepare(batchSql(kBatchRows).c_str())) {
    m_pending.reserve(kBatchRows);
  }

  // `fields(c)` gives the text of event column c (0 EvDate .. 5 EvSource).
  template <typename Fields>
  void insert(Fields&& fields) {
    Row& row = m_pending.emplace_back();
    for (int c = 0; c < kEventColumns; ++c) row[static_cast<std::size_t>(c)] = utf8(fields(c));
    if (m_pending.size() == kBatchRows) run(m_batch);
  }

  void finish() {
    if (m_pending.empty()) return;
    Statement rest = m_connection.prepare(batchSql(m_pending.size()).c_str());
    run(rest);
  }

 private:
  static constexpr std::size_t kBatchRows = 100;
  using Row = std::array<QByteArray, kEventColumns>;
  struct Converted {
    QString text;  // held, so that its characters stay where the key points
    QByteArray utf8;
  };

  std::string batchSql(std::size_t rows) const {
    std::string sql = std::string("insert into ") + m_table + "(" + kEventFieldNames + ") values ";
    for (std::size_t r = 0; r < rows; ++r) sql += r == 0 ? "(?, ?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?, ?)";
    return sql;
  }

  void run(Statement& statement) {
    int parameter = 0;
    for (const Row& row : m_pending) {
      for (const QByteArray& text : row) statement.bindUtf8(++parameter, text);
    }
    statement.run();
    m_pending.clear();
  }

  const QByteArray& utf8(const QString& text) {
    const auto key = reinterpret_cast<std::uintptr_t>(text.constData());
    Converted& slot = m_cache[(key >> 4) % m_cache.size()];
    if (slot.text.constData() != text.constData() || slot.text.size() != text.size()) {
      slot.text = text;
      slot.utf8 = text.toUtf8();
    }
    return slot.utf8;
  }

  Connection& m_connection;
  const char* m_table;
  Statement m_batch;
  std::vector<Row> m_pending;
  std::array<Converted, 4096> m_cache;
};

// The grid rows that hold an event (any of columns 1 to 6 not blank).
std::vector<int> eventRowNumbers(const platform::TextGrid& grid) {
  const auto blank = [](const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
  };
  std::vector<int> rows;
  rows.reserve(static_cast<std::size_t>(std::max(grid.rows() - 1, 0)));
  for (int r = 1; r < grid.rows(); ++r) {
    for (int c = 1; c <= kEventColumns; ++c) {
      if (!blank(grid.cell(c, r))) {
        rows.push_back(r);
        break;
      }
    }
  }
  return rows;
}

// Inserts events `from` to `to` (not included); `fields(i, c)` gives column c of the i-th event.
// Returns how many it inserted.
template <typename Fields>
int insertEvents(Connection& connection, const char* table, std::size_t from, std::size_t to, Fields&& fields) {
  // On the heap: its cache of converted texts is large.
  auto inserter = std::make_unique<EventInserter>(connection, table);
  for (std::size_t i = from; i < to; ++i) inserter->insert([&](int c) -> const QString& { return fields(i, c); });
  inserter->finish();
  return static_cast<int>(to - std::min(from, to));
}

// Inserts the grid's event rows from the `from`-th on; returns how many it inserted.
int insertGridEvents(Connection& connection, const char* table, const platform::TextGrid& grid,
                     const std::vector<int>& rows, std::size_t from = 0) {
  return insertEvents(connection, table, from, rows.size(),
                      [&](std::size_t i, int c) -> const QString& { return grid.cell(c + 1, rows[i]); });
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

// The whole archive, in saving order, into the body of a journal grid: column 0 the row number
// from 1, then EvDate .. EvSource. Returns the number of events.
int readArchive(Connection& connection, const char* archive, platform::TextGrid::Body& body) {
  {
    Statement count = connection.prepare((std::string("select count(*) from ") + archive).c_str());
    if (count.step()) body.reserve(static_cast<int>(count.integer(0)));
  }
  Statement select = connection.prepare(selectSql(archive).c_str());
  // Events, areas, sources and days repeat: one string each. Row numbers are all different.
  platform::SharedTexts texts(platform::SharedTexts::Encoding::Utf8, kEventColumns + 1);
  const int columns = std::min(body.cols(), kEventColumns + 1);
  int loaded = 0;
  while (select.step()) {
    QString* row = body.appendRow();
    row[0] = QString::number(++loaded);
    for (int c = 1; c < columns; ++c) row[c] = texts.text(select.utf8(c - 1), c);
  }
  return loaded;
}

}  // namespace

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

std::unique_ptr<Connection> ArchiveDb::connect(Access access) const {
  QDir().mkpath(QFileInfo(m_path).absolutePath());
  auto connection = std::make_unique<Connection>(m_path);
  bool complete = false;
  std::vector<std::string> collated;
  try {
    connection->check();
    complete = hasSchema(*connection);
    // An earlier version's file: every connection has the collation its columns name, so that it
    // is read as it is until it can be converted.
    collated = collatedTables(*connection);
  } catch (const Error& e) {
    throw Error(archive_messages::unusable(m_path, e.reason()), e.reason());
  }
  const bool convert = !complete || !collated.empty();
  if (access == Access::Write || convert) {
    try {
      requireIntact(*connection);
    } catch (const ArchiveDamaged&) {
      // A damaged file that has its tables still serves what reads; it is not converted.
      if (access == Access::Write || !complete) throw;
      return connection;
    }
  }
  if (!convert) return connection;
  try {
    Transaction transaction(*connection);
    for (const std::string& table : collated) dropCollation(*connection, table);
    connection->exec(schema().c_str());
    transaction.commit();
  } catch (const Error& e) {
    // A file without its tables serves nothing. An earlier file that cannot be converted now (a
    // file or folder the user may not write, a full disk) is read as it is; its writes meet the
    // same reason.
    if (!complete) throw Error(archive_messages::unusable(m_path, e.reason()), e.reason());
  }
  return connection;
}

void ArchiveDb::checkAhead() const {
  if (m_intact || m_ahead.valid() || !QFileInfo::exists(m_path)) return;
  try {
    m_ahead = std::async(std::launch::async, [path = m_path] {
      try {
        Connection connection(path, false);
        return connection.damage().isEmpty();
      } catch (const Error&) {
        return false;
      }
    });
  } catch (const std::system_error&) {
    // No thread to spare: the first write checks the file itself.
  }
}

void ArchiveDb::requireIntact(Connection& connection) const {
  // A check begun ahead counts when it passed; one that did not (a damaged file, or one it could
  // not read then) is done again here, for the engine's reason.
  if (!m_intact && m_ahead.valid()) m_intact = m_ahead.get();
  if (m_intact) return;
  const QString damage = connection.damage();
  if (!damage.isEmpty()) throw ArchiveDamaged(archive_messages::damaged(m_path, damage), damage);
  m_intact = true;
}

void ArchiveDb::StoreGridToCurrentTable(const platform::TextGrid& grid) const {
  const std::vector<int> rows = eventRowNumbers(grid);
  auto connection = connect(Access::Write);
  Transaction transaction(*connection);
  insertGridEvents(*connection, "currentTable", grid, rows);
  transaction.commit();
}

void ArchiveDb::refillCurrentTable(const platform::TextGrid& grid) const {
  const std::vector<int> rows = eventRowNumbers(grid);
  auto connection = connect(Access::Write);
  Transaction transaction(*connection);
  connection->exec("delete from currentTable");
  insertGridEvents(*connection, "currentTable", grid, rows);
  transaction.commit();
}

void ArchiveDb::refillCurrentTable(const std::vector<EventFields>& events) const {
  auto connection = connect(Access::Write);
  Transaction transaction(*connection);
  connection->exec("delete from currentTable");
  const QString none;
  insertEvents(*connection, "currentTable", 0, events.size(),
               [&](std::size_t i, int c) -> const QString& { return c < events[i].size() ? events[i][c] : none; });
  transaction.commit();
}

int ArchiveDb::loadArchive(SystemType type, platform::TextGrid::Body& body) const {
  const char* archive = tablesOf(type).archive;
  auto connection = connect();
  // An empty archive changes nothing, also in a file the user may only read.
  Transaction transaction(*connection);
  int loaded = 0;
  try {
    loaded = readArchive(*connection, archive, body);
  } catch (const Error&) {
    // An archive that cannot be read whole may lie in a damaged file: then that is what to say.
    requireIntact(*connection);
    throw;
  }
  if (loaded == 0) return 0;
  // The working table is written only in a file that passed the check; the reading gave a check
  // begun ahead its time to end.
  requireIntact(*connection);
  // The working table takes the same rows in the same order, copied inside the engine.
  connection->exec("delete from currentTable");
  connection->exec((std::string("insert into currentTable(") + kEventFieldNames + ") select " + kEventFieldNames +
                    " from " + archive + " order by Code")
                       .c_str());
  transaction.commit();
  return loaded;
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
  const std::vector<int> rows = eventRowNumbers(grid);
  auto connection = connect(Access::Write);
  Transaction transaction(*connection);
  const std::optional<std::uint16_t> stored = readVector(*connection, tables);
  SaveResult result;
  if (stored && *stored == journalVector) return result;

  const int count = newEventCount(stored, journalVector, journalRecords, static_cast<int>(rows.size()));
  result.appended =
      insertGridEvents(*connection, tables.archive, grid, rows, rows.size() - static_cast<std::size_t>(count));
  Statement update =
      connection->prepare((std::string("update LastJVectors \r\n set ") + tables.vector + " = :jvector").c_str());
  update.bind(":jvector", static_cast<std::int64_t>(journalVector)).run();
  transaction.commit();
  result.vectorStored = true;
  return result;
}

}  // namespace station
