#pragma once

#include <QProcess>
#include <QString>

namespace testing_support {

// A second program holding a database file's lock: the sqlite3 command line inside a transaction
// it began itself, as a user's own tool would hold it. By default the transaction begins with
// BEGIN IMMEDIATE: the write lock that other writers wait for, while readers go on. The lock is
// held once the constructor returns (held() says whether it could be taken) until the command line
// commits: at release(), at the destructor, or on its own after commitAfter().
class SqliteLock {
 public:
  explicit SqliteLock(const QString& databasePath, const QString& statements = QStringLiteral("begin immediate;"));
  ~SqliteLock();
  SqliteLock(const SqliteLock&) = delete;
  SqliteLock& operator=(const SqliteLock&) = delete;

  bool held() const { return m_held; }
  // What the command line said on its error output so far (a lock it could not take, a typo).
  QString errors();

  // The command line waits `ms` milliseconds and then commits by itself: the lock goes while this
  // program is busy in an operation that waits for it.
  void commitAfter(int ms);
  // Commits (unless already asked to) and waits for the command line to end.
  void release();

 private:
  void send(const QByteArray& lines);

  QProcess m_process;
  bool m_held = false;
  bool m_committing = false;
};

}  // namespace testing_support
