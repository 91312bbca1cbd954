/*
 * Forks child processes for tests and carries their results back over a pipe. runInChildProcess
 * runs `prepare`, then `body`, in the child, writes body's bytes into the pipe and ends the child
 * with an exit code per step that failed. The parent reads the pipe to its end before it reaps the
 * child, so a large answer cannot leave the child stuck on a full pipe. runLinesInChildProcess
 * wraps this with QDataStream to carry a QStringList. ChildToKill keeps the child's pid and the
 * pipe's read end, on which the child writes one byte per reached point.
 */
#include "support/ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QDataStream>
#include <QIODevice>
#include <cerrno>
#include <csignal>
#include <exception>

namespace testing_support {

ChildResult runInChildProcess(const std::function<bool()>& prepare, const std::function<QByteArray()>& body) {
  int channel[2];
  // A failed pipe or fork returns the default result: ok false, empty answer.
  if (::pipe(channel) != 0) return {};
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(channel[0]);
    ::close(channel[1]);
    return {};
  }
  if (child == 0) {
    ::close(channel[0]);
    // Exit codes 2 (prepare), 4 (exception) and 3 (write) are all nonzero, so each makes ok false;
    // the parent does not tell them apart.
    if (!prepare()) ::_exit(2);
    QByteArray answer;
    try {
      answer = body();
    } catch (const std::exception&) {
      ::_exit(4);
    }
    const char* at = answer.constData();
    qsizetype left = answer.size();
    // write may take fewer bytes than asked, so the loop goes on until all are sent, retrying on
    // EINTR.
    while (left > 0) {
      const ssize_t n = ::write(channel[1], at, static_cast<std::size_t>(left));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ::_exit(3);
      at += n;
      left -= n;
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  ChildResult result;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Zero is end of file, which comes only once every write end is closed; that is why the parent
    // closed its own copy first.
    if (n <= 0) break;
    result.answer.append(buffer, n);
  }
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal is not WIFEXITED, so it counts as not ok.
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

std::optional<QStringList> runLinesInChildProcess(const std::function<bool()>& prepare,
                                                  const std::function<QStringList()>& body) {
  const ChildResult child = runInChildProcess(prepare, [&body] {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << body();
    return bytes;
  });
  if (!child.ok) return std::nullopt;
  QStringList lines;
  QDataStream in(child.answer);
  in >> lines;
  return lines;
}

ChildToKill::ChildToKill(const std::function<void(const Reached& reached)>& body) {
  int channel[2];
  // On a failed pipe both m_pid and m_channel stay -1, so waitUntilReached returns false at once
  // and kill does nothing.
  if (::pipe(channel) != 0) return;
  m_pid = ::fork();
  if (m_pid == 0) {
    ::close(channel[0]);
    const int out = channel[1];
    body([out] {
      while (::write(out, "r", 1) < 0 && errno == EINTR) {
      }
    });
    ::_exit(0);
  }
  ::close(channel[1]);
  m_channel = channel[0];
  if (m_pid < 0) kill();
}

ChildToKill::~ChildToKill() { kill(); }

bool ChildToKill::waitUntilReached(int times) {
  for (int seen = 0; seen < times;) {
    char mark = 0;
    const ssize_t n = m_channel < 0 ? 0 : ::read(m_channel, &mark, 1);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the child's write end closed, because it ended before passing `times` points.
    if (n <= 0) return false;
    ++seen;
  }
  return true;
}

void ChildToKill::kill() {
  if (m_pid > 0) {
    ::kill(m_pid, SIGKILL);
    while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  // Reset so that a second kill, such as the destructor's after an explicit one, does nothing.
  m_pid = -1;
  if (m_channel >= 0) ::close(m_channel);
  m_channel = -1;
}

}  // namespace testing_support
