#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <optional>

namespace testing_support {

// Runs `body` in a forked child and returns the bytes it returned, so a test can meet a fault
// that only a process of its own may set up (a file size limit, another user's rights) without
// touching the test runner. `prepare` runs first in the child and returns false when the fault
// could not be set up. The child ends with _exit: the parent's folders and windows are not the
// child's to end, and `body` must not use the test framework. `ok` is false when the child could
// not be run, could not prepare, or died.
struct ChildResult {
  bool ok = false;
  QByteArray answer;
};
ChildResult runInChildProcess(const std::function<bool()>& prepare, const std::function<QByteArray()>& body);

// The same for a body that saw several texts: they come back one by one. Nothing when the child
// could not be run, could not prepare, or died.
std::optional<QStringList> runLinesInChildProcess(const std::function<bool()>& prepare,
                                                  const std::function<QStringList()>& body);

// A child that the test ends with SIGKILL in the middle of its work, as a crash or the user's
// kill ends a program. `body` runs in a forked child and calls `reached` at each point the test
// may wait for; the child ends with _exit if `body` returns, and `body` must not use the test
// framework.
class ChildToKill {
 public:
  using Reached = std::function<void()>;
  explicit ChildToKill(const std::function<void(const Reached& reached)>& body);
  ~ChildToKill();  // kills the child if it still runs
  ChildToKill(const ChildToKill&) = delete;
  ChildToKill& operator=(const ChildToKill&) = delete;

  // Waits until the child has passed `times` more of its points; false when it ended first.
  bool waitUntilReached(int times = 1);
  // Ends the child with SIGKILL and waits until it is gone.
  void kill();

 private:
  pid_t m_pid = -1;
  int m_channel = -1;
};

}  // namespace testing_support
