#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

// A thin RAII layer over the SQLite C API. Values reach SQL only through bound parameters.
// Every connection can compare text ignoring Unicode letter case (Cyrillic too): like(pattern,
// text) always does, and "=" does where a statement names the collation `FOLDCASE`. Keep the
// collation out of table definitions: a file whose schema names it cannot be queried by tools
// that lack it.
namespace platform::sqlite {

class Error : public std::runtime_error {
 public:
  explicit Error(const QString& message, QString reason = {})
      : std::runtime_error(message.toStdString()), m_message(message), m_reason(std::move(reason)) {}
  const QString& message() const { return m_message; }
  // The engine's own text for the failure, taken when it happened (a rollback after it would
  // replace the connection's text with "not an error"); empty when the engine gave none.
  const QString& reason() const { return m_reason; }

 private:
  QString m_message;
  QString m_reason;
};

constexpr const char* kFoldCaseCollation = "FOLDCASE";

class Statement;

class Connection {
 public:
  // Opens (creating when asked) the database file; throws Error naming the file.
  explicit Connection(const QString& path, bool create = true);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs SQL without parameters (schema, transaction control).
  void exec(const char* sql);
  Statement prepare(const char* sql);
  // Throws Error if the file is not a usable database.
  void check();
  // The engine's quick check of the whole file (every page of every table and index): empty when
  // it passes, otherwise the first damage it found in the engine's words. Reads the whole file.
  // Throws Error when the check itself fails for another reason (a lock held too long).
  QString damage();

  sqlite3* handle() const { return m_db; }
  // The file could be opened for reading only (the user may not write it): reads work, every
  // write fails with the engine's "attempt to write a readonly database".
  bool readOnly() const;
  // The engine's text of the last failure.
  QString lastError() const;
  const QString& path() const { return m_path; }
  [[noreturn]] void fail(const QString& what) const;

 private:
  sqlite3* m_db = nullptr;
  QString m_path;
};

class Statement {
 public:
  Statement(Connection& connection, const char* sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& operator=(Statement&&) = delete;

  // Named parameters ":name"; a name used twice in the SQL is one parameter.
  Statement& bind(const char* name, const QString& text);
  Statement& bind(const char* name, std::int64_t value);
  Statement& bindNull(const char* name);
  // A text already in UTF-8, by position, for statements run many times.
  Statement& bindUtf8(int parameter, QByteArrayView utf8);

  // Next row: true while there is one.
  bool step();
  // Runs a statement that returns no rows.
  void run();
  // Ready to run again with new bindings.
  void reset();

  bool isNull(int column) const;
  QString text(int column) const;
  // The column's text as the engine holds it, valid until the next step.
  std::string_view utf8(int column) const;
  std::int64_t integer(int column) const;
  std::optional<std::int64_t> optionalInteger(int column) const;

 private:
  int index(const char* name) const;

  Connection* m_connection;
  sqlite3_stmt* m_stmt = nullptr;
};

// Rolls back unless committed. A writing transaction takes the write lock when it begins, so that
// it waits for another connection's write lock as long as the busy time-out allows, at its start
// and not halfway (the engine cannot wait to turn a reading transaction into a writing one: it
// fails at once). A reading transaction takes no write lock, so it neither waits for a writer nor
// stops one, and also works on a file the user may only read; any write inside it fails.
class Transaction {
 public:
  enum class Mode { Write, Read };
  explicit Transaction(Connection& connection, Mode mode = Mode::Write);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  void end(const char* sql);

  Connection& m_connection;
  Mode m_mode;
  bool m_done = false;
};

// The LIKE of the connections: "%" any run, "_" one character, letter case folded. Exposed so
// that the matching rules can be tested on their own.
bool likeMatches(const QString& pattern, const QString& text);

}  // namespace platform::sqlite
