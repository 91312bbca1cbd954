#include "platform/sqlite/Sqlite.h"

#include <sqlite3.h>

#include <QFile>
#include <QList>
#include <algorithm>
#include <memory>
#include <string>

namespace platform::sqlite {

namespace {

QString fromUtf8(const void* data, int bytes) { return QString::fromUtf8(static_cast<const char*>(data), bytes); }

char32_t foldCase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  // The Cyrillic letters of the journal's texts, without the table look-up.
  if (c >= 0x430 && c <= 0x45F) return c;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  return QChar::toCaseFolded(c);
}

// The case-folded code points of a text, decoded from UTF-8 only as far as a comparison reads
// them (most comparisons of a report end at the first letter) and held on the stack for the
// short texts of the tables. The engine calls the comparisons once per row and query: they must
// not allocate.
class FoldedText {
 public:
  void reset(const void* data, int bytes) {
    m_next = static_cast<const unsigned char*>(data);
    m_end = m_next + bytes;
    m_size = 0;
    m_heap.clear();
  }
  void reset(const QString& text) {
    reset(nullptr, 0);
    for (const char32_t c : text.toCaseFolded().toUcs4()) push(c);
  }

  // Whether the text has a code point at i, decoding up to it.
  bool has(std::size_t i) {
    while (m_size <= i && m_next < m_end) decodeNext();
    return i < m_size;
  }
  char32_t operator[](std::size_t i) const { return m_size <= kInline ? m_inline[i] : m_heap[i]; }
  std::size_t size() {
    while (m_next < m_end) decodeNext();
    return m_size;
  }

 private:
  static constexpr std::size_t kInline = 128;

  void decodeNext() {
    const unsigned char* p = m_next;
    char32_t c = *p++;
    if (c >= 0x80) {
      const int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
      bool valid = more > 0 && c < 0xF8 && m_end - p >= more;
      if (valid) {
        c &= 0x3Fu >> more;
        for (int i = 0; i < more && valid; ++i) {
          valid = (*p & 0xC0) == 0x80;
          c = (c << 6) | (*p++ & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are no UTF-8 either.
        static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        valid = valid && c >= kLeast[more] && (c < 0xD800 || c >= 0xE000) && c <= 0x10FFFF;
      }
      if (!valid) {
        // Bytes that are no UTF-8 read as the toolkit reads them, from here to the end.
        const QString rest = QString::fromUtf8(reinterpret_cast<const char*>(m_next), m_end - m_next);
        m_next = m_end;
        for (const char32_t r : rest.toCaseFolded().toUcs4()) push(r);
        return;
      }
    }
    m_next = p;
    push(foldCase(c));
  }

  void push(char32_t c) {
    if (m_size < kInline) {
      m_inline[m_size] = c;
    } else {
      if (m_size == kInline) m_heap.assign(m_inline, m_inline + kInline);
      m_heap.push_back(c);
    }
    ++m_size;
  }

  const unsigned char* m_next = nullptr;
  const unsigned char* m_end = nullptr;
  char32_t m_inline[kInline];
  std::u32string m_heap;
  std::size_t m_size = 0;
};

// Greedy with one back-track point per "%": linear in practice, never exponential.
bool foldedLike(FoldedText& p, FoldedText& t) {
  const std::size_t pn = p.size();
  std::size_t pi = 0, ti = 0, starT = 0;
  std::ptrdiff_t starP = -1;
  while (t.has(ti)) {
    if (pi < pn && p[pi] == U'%') {
      starP = static_cast<std::ptrdiff_t>(pi++);
      starT = ti;
    } else if (pi < pn && (p[pi] == U'_' || p[pi] == t[ti])) {
      ++pi;
      ++ti;
    } else if (starP >= 0) {
      pi = static_cast<std::size_t>(starP) + 1;
      ti = ++starT;
    } else {
      return false;
    }
  }
  while (pi < pn && p[pi] == U'%') ++pi;
  return pi == pn;
}

// The order of UTF-16 code units, as the toolkit's own comparison sees folded texts: code points
// from U+E000 to U+FFFF come after those beyond the BMP, whose first unit is a surrogate.
char32_t utf16Order(char32_t c) { return c >= 0xE000 && c <= 0xFFFF ? c + 0x100000 : c; }

int foldCaseCompare(void*, int lengthA, const void* a, int lengthB, const void* b) {
  thread_local FoldedText x, y;
  x.reset(a, lengthA);
  y.reset(b, lengthB);
  for (std::size_t i = 0;; ++i) {
    const bool hasX = x.has(i), hasY = y.has(i);
    if (!hasX || !hasY) return hasX == hasY ? 0 : hasX ? 1 : -1;
    const char32_t cx = utf16Order(x[i]), cy = utf16Order(y[i]);
    if (cx != cy) return cx < cy ? -1 : 1;
  }
}

void likeFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
  if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  // The pattern is the same for every row of a query: folded once and kept with the statement.
  auto* pattern = static_cast<FoldedText*>(sqlite3_get_auxdata(context, 0));
  if (!pattern) {
    auto folded = std::make_unique<FoldedText>();
    folded->reset(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]));
    folded->size();
    pattern = folded.get();
    sqlite3_set_auxdata(context, 0, folded.release(), [](void* p) { delete static_cast<FoldedText*>(p); });
    // The engine may free it at once (a pattern that changes per row): take it again then.
    if (sqlite3_get_auxdata(context, 0) != pattern) {
      thread_local FoldedText again;
      again.reset(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]));
      pattern = &again;
    }
  }
  thread_local FoldedText text;
  text.reset(sqlite3_value_text(argv[1]), sqlite3_value_bytes(argv[1]));
  sqlite3_result_int(context, foldedLike(*pattern, text) ? 1 : 0);
}

}  // namespace

bool likeMatches(const QString& pattern, const QString& text) {
  // Folded into code points, so that "_" takes one character even outside the BMP.
  FoldedText p, t;
  p.reset(pattern);
  t.reset(text);
  return foldedLike(p, t);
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

QString Connection::damage() {
  // A failure of the check itself is damage only when the engine says so; a lock held too long, a
  // failed read or a lack of memory is a failure like any other.
  const auto failed = [this](int code) {
    const int primary = code & 0xFF;
    if (primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB) fail(QStringLiteral("quick check"));
    return lastError();
  };
  sqlite3_stmt* check = nullptr;
  const int prepared = sqlite3_prepare_v2(m_db, "pragma quick_check(1)", -1, &check, nullptr);
  if (prepared != SQLITE_OK) return failed(prepared);
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalize(check, sqlite3_finalize);
  // One finding is enough to refuse the file; the engine may end the check with an error after
  // it (a page it cannot read), which then is the reason when nothing was found before.
  QString found;
  int r = SQLITE_ROW;
  while (found.isEmpty() && (r = sqlite3_step(check)) == SQLITE_ROW) {
    const QString row = fromUtf8(sqlite3_column_text(check, 0), sqlite3_column_bytes(check, 0));
    if (row != QLatin1String("ok")) found = row;
  }
  if (found.isEmpty() && r != SQLITE_DONE) found = failed(r);
  // The engine heads its findings with the name of the database ("*** in database main ***").
  QStringList lines = found.split(u'\n', Qt::SkipEmptyParts);
  if (lines.size() > 1 && lines.front().startsWith(QLatin1String("***"))) lines.removeFirst();
  return lines.join(u' ');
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
  if (sqlite3_bind_text(m_stmt, parameter, data, static_cast<int>(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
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

Transaction::Transaction(Connection& connection, Mode mode) : m_connection(connection), m_mode(mode) {
  if (m_mode == Mode::Read) m_connection.exec("pragma query_only = 1");
  try {
    m_connection.exec(m_mode == Mode::Write ? "begin immediate" : "begin deferred");
  } catch (...) {
    end(nullptr);
    throw;
  }
}

Transaction::~Transaction() {
  if (!m_done) end("rollback");
}

void Transaction::commit() {
  m_connection.exec("commit");
  m_done = true;
  end(nullptr);
}

void Transaction::end(const char* sql) {
  if (sql) sqlite3_exec(m_connection.handle(), sql, nullptr, nullptr, nullptr);
  if (m_mode == Mode::Read) sqlite3_exec(m_connection.handle(), "pragma query_only = 0", nullptr, nullptr, nullptr);
}

}  // namespace platform::sqlite
