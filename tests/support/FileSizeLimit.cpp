/*
 * Sets the soft RLIMIT_FSIZE for a process and runs work under it in a forked child.
 */
#include "support/FileSizeLimit.h"

#include <sys/resource.h>

#include <csignal>

#include "support/ChildProcess.h"

namespace testing_support {

bool limitFileSize(long limitBytes) {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  // Only the soft limit changes, so setrlimit fails when limitBytes is above the hard limit.
  limit.rlim_cur = static_cast<rlim_t>(limitBytes);
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

QStringList runWithFileSizeLimit(long limitBytes, const std::function<QStringList()>& work) {
  const auto limitFiles = [limitBytes] {
    ::signal(SIGXFSZ, SIG_IGN);
    return limitFileSize(limitBytes);
  };
  // A child that could not run, prepare or finish gives the single line "child failed".
  return runLinesInChildProcess(limitFiles, work).value_or(QStringList{QStringLiteral("child failed")});
}

}  // namespace testing_support
