#include "platform/sqlite/Sqlite.h"

#include <QFile>
#include <sqlite3.h>

namespace platform::sqlite {

namespace {

QString fromUtf8(const void* data, int bytes) { return QString::fromUtf8(static_cast<const char*>(data), bytes); }

int foldCaseCompare(void*, int lengthA, const void* a, int lengthB, const void* b) {
  return QString::compare(fromUtf8(a, lengthA), fromUtf8(b, lengthB), Qt::CaseInsensitive);
}

void likeFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
  if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const QString pattern = fromUtf8(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]));
  const QString text = fromUtf8(sqlite3_value_text(argv[1]), sqlite3_value_bytes(argv[1]));
  sqlite3_result_int(context, likeMatches(pattern, text) ? 1 : 0);
}

}  // namespace

bool likeMatches(const QString& pattern, const QString& text) {
  // Folded into code points, so that "_" takes one character even outside the BMP.
  const QList<uint> p = pattern.toCaseFolded().toUcs4();
  const QList<uint> t = text.toCaseFolded().toUcs4();
  // Greedy with one back-track point per "%": linear in practice, never exponential.
  qsizetype pi = 0, ti = 0, starP = -1, starT = 0;
  while (ti < t.size()) {
    if (pi < p.size() && p[pi] == '%') {
      starP = pi++;
      starT = ti;
    } else if (pi < p.size() && (p[pi] == '_' || p[pi] == t[ti])) {
      ++pi;
      ++ti;
    } else if (starP >= 0) {
      pi = starP + 1;
      ti = ++starT;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '%') ++pi;
  return pi == p.size();
}

Connection::Connection(const QString& path, bool create) : m_path(path) {
  // The engine's memory statistics take a global lock on every allocation; nothing reads them.
  static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  (void)configured;
  // A connection serves one operation on one thread: the engine's own locking would only cost.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  const int r = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
  if (r != SQLITE_OK) {
    const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(r));
    sqlite3_close(m_db);
    m_db = nullptr;
    throw Error(QStringLiteral("%1: %2").arg(path, message), message);
  }
  sqlite3_extended_result_codes(m_db, 1);
  sqlite3_busy_timeout(m_db, 2000);
  if (sqlite3_create_collation(m_db, kFoldCaseCollation, SQLITE_UTF8, nullptr, foldCaseCompare) != SQLITE_OK ||
      sqlite3_create_function(m_db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, likeFunction, nullptr,
                              nullptr) != SQLITE_OK) {
    // The destructor does not run for a constructor that throws: close the handle here.
    const Error error(QStringLiteral("%1: text comparison: %2").arg(path, lastError()), lastError());
    sqlite3_close(m_db);
    m_db = nullptr;
    throw error;
  }
}

Connection::~Connection() { sqlite3_close_v2(m_db); }

void Connection::fail(const QString& what) const {
  const QString reason = lastError();
  throw Error(QStringLiteral("%1: %2: %3").arg(m_path, what, reason), reason);
}

bool Connection::readOnly() const { return sqlite3_db_readonly(m_db, "main") == 1; }

QString Connection::lastError() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

void Connection::exec(const char* sql) {
  if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(QString::fromUtf8(sql).simplified());
}

Statement Connection::prepare(const char* sql) { return Statement(*this, sql); }

void Connection::check() {
  // Reading the schema is the first thing that finds out whether the file is a database.
  exec("select count(*) from sqlite_master");
}

Statement::Statement(Connection& connection, const char* sql) : m_connection(&connection) {
  if (sqlite3_prepare_v2(connection.handle(), sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
    connection.fail(QString::fromUtf8(sql).simplified());
  }
}

Statement::Statement(Statement&& other) noexcept : m_connection(other.m_connection), m_stmt(other.m_stmt) {
  other.m_stmt = nullptr;
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

int Statement::index(const char* name) const {
  const int i = sqlite3_bind_parameter_index(m_stmt, name);
  if (i == 0) throw Error(QStringLiteral("%1: no parameter %2").arg(m_connection->path(), QString::fromUtf8(name)));
  return i;
}

Statement& Statement::bind(const char* name, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  if (sqlite3_bind_text(m_stmt, index(name), utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT) !=
      SQLITE_OK) {
    m_connection->fail(QStringLiteral("bind %1").arg(QString::fromUtf8(name)));
  }
  return *this;
}

Statement& Statement::bindUtf8(int parameter, QByteArrayView utf8) {
  // A null pointer would bind NULL; an empty text stays a text.
  const char* data = utf8.data() ? utf8.data() : "";
  if (sqlite3_bind_text(m_stmt, parameter, data, static_cast<int>(utf8.size()), SQLITE_TRANSIENT) !=
      SQLITE_OK) {
    m_connection->fail(QStringLiteral("bind %1").arg(parameter));
  }
  return *this;
}

Statement& Statement::bind(const char* name, std::int64_t value) {
  if (sqlite3_bind_int64(m_stmt, index(name), value) != SQLITE_OK) {
    m_connection->fail(QStringLiteral("bind %1").arg(QString::fromUtf8(name)));
  }
  return *this;
}

Statement& Statement::bindNull(const char* name) {
  if (sqlite3_bind_null(m_stmt, index(name)) != SQLITE_OK) {
    m_connection->fail(QStringLiteral("bind %1").arg(QString::fromUtf8(name)));
  }
  return *this;
}

bool Statement::step() {
  const int r = sqlite3_step(m_stmt);
  if (r == SQLITE_ROW) return true;
  if (r == SQLITE_DONE) return false;
  m_connection->fail(QString::fromUtf8(sqlite3_sql(m_stmt)).simplified());
}

void Statement::run() {
  while (step()) {
  }
  reset();
}

void Statement::reset() {
  sqlite3_reset(m_stmt);
  sqlite3_clear_bindings(m_stmt);
}

bool Statement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

QString Statement::text(int column) const {
  const auto* data = sqlite3_column_text(m_stmt, column);
  return fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
}

std::string_view Statement::utf8(int column) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
  return data ? std::string_view(data, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)))
              : std::string_view();
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

std::optional<std::int64_t> Statement::optionalInteger(int column) const {
  if (isNull(column)) return std::nullopt;
  return integer(column);
}

Transaction::Transaction(Connection& connection, Mode mode) : m_connection(connection) {
  m_connection.exec(mode == Mode::Write ? "begin immediate" : "begin deferred");
}

Transaction::~Transaction() {
  if (!m_done) sqlite3_exec(m_connection.handle(), "rollback", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  m_connection.exec("commit");
  m_done = true;
}

}  // namespace platform::sqlite
