#include "support/FileSizeLimit.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

QStringList runWithFileSizeLimit(long limitBytes, const std::function<QStringList()>& work) {
  const QStringList failedChild{QStringLiteral("child failed")};
  int channel[2];
  if (::pipe(channel) != 0) return failedChild;
  const pid_t child = ::fork();
  if (child < 0) return failedChild;
  if (child == 0) {
    ::close(channel[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(limitBytes);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    QByteArray answer;
    QDataStream out(&answer, QIODevice::WriteOnly);
    out << work();
    const char* at = answer.constData();
    qsizetype left = answer.size();
    while (left > 0) {
      const ssize_t n = ::write(channel[1], at, static_cast<std::size_t>(left));
      if (n <= 0) ::_exit(3);
      at += n;
      left -= n;
    }
    // No destructors, no atexit: the parent's folders and windows are not the child's to end.
    ::_exit(0);
  }
  ::close(channel[1]);
  QByteArray answer;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    answer.append(buffer, n);
  }
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.isEmpty()) return failedChild;
  QStringList result;
  QDataStream in(answer);
  in >> result;
  return result;
}

}  // namespace testing_support
