#include "support/SqliteLock.h"

#include <QDeadlineTimer>

namespace testing_support {

namespace {

// How long the command line may take to start or to end on a busy machine; no test waits this
// long unless something is broken.
constexpr int kPatienceMs = 30000;
constexpr const char* kHeldMark = "lock held";

}  // namespace

SqliteLock::SqliteLock(const QString& databasePath, const QString& statements) {
  m_process.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), databasePath});
  if (!m_process.waitForStarted(kPatienceMs)) return;
  // The mark is printed only after the statements ran: from then on the lock is held.
  send(statements.toUtf8() + "\n.print " + kHeldMark + "\n");
  QByteArray out;
  const QDeadlineTimer deadline(kPatienceMs);
  while (!out.contains(kHeldMark) && m_process.state() == QProcess::Running && !deadline.hasExpired()) {
    m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    out += m_process.readAllStandardOutput();
  }
  m_held = out.contains(kHeldMark);
}

SqliteLock::~SqliteLock() { release(); }

QString SqliteLock::errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

void SqliteLock::send(const QByteArray& lines) {
  m_process.write(lines);
  m_process.waitForBytesWritten(kPatienceMs);
}

void SqliteLock::commitAfter(int ms) {
  if (m_committing) return;
  m_committing = true;
  send(QStringLiteral(".shell sleep %1\ncommit;\n").arg(ms / 1000.0).toUtf8());
}

void SqliteLock::release() {
  if (m_process.state() == QProcess::NotRunning) return;
  if (!m_committing) send("commit;\n");
  m_committing = true;
  m_process.closeWriteChannel();
  if (!m_process.waitForFinished(kPatienceMs)) {
    m_process.kill();
    m_process.waitForFinished(kPatienceMs);
  }
}

}  // namespace testing_support
