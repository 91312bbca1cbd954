#include "support/FileSizeLimit.h"

#include <sys/resource.h>

#include <QDataStream>
#include <QIODevice>
#include <csignal>

#include "support/ChildProcess.h"

namespace testing_support {

QStringList runWithFileSizeLimit(long limitBytes, const std::function<QStringList()>& work) {
  const auto limitFiles = [limitBytes] {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(limitBytes);
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  };
  const auto answer = [&work] {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << work();
    return bytes;
  };
  const ChildResult child = runInChildProcess(limitFiles, answer);
  if (!child.ok || child.answer.isEmpty()) return {QStringLiteral("child failed")};
  QStringList result;
  QDataStream in(child.answer);
  in >> result;
  return result;
}

}  // namespace testing_support
