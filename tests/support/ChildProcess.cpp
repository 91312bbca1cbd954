#include "support/ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

namespace testing_support {

ChildResult runInChildProcess(const std::function<bool()>& prepare, const std::function<QByteArray()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) return {};
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(channel[0]);
    ::close(channel[1]);
    return {};
  }
  if (child == 0) {
    ::close(channel[0]);
    if (!prepare()) ::_exit(2);
    QByteArray answer;
    try {
      answer = body();
    } catch (const std::exception&) {
      ::_exit(4);
    }
    const char* at = answer.constData();
    qsizetype left = answer.size();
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
    if (n <= 0) break;
    result.answer.append(buffer, n);
  }
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

}  // namespace testing_support
