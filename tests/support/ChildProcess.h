#pragma once

#include <QByteArray>
#include <functional>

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

}  // namespace testing_support
