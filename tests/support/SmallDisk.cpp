#include "support/SmallDisk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <vector>

namespace testing_support {

namespace {

// Runs a program with its output thrown away; true when it ran and succeeded. Not through
// QProcess: the caller is a forked child, which has none of the test runner's threads.
bool runQuietly(std::vector<const char*> arguments) {
  arguments.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    const int nothing = ::open("/dev/null", O_RDWR);
    ::dup2(nothing, STDOUT_FILENO);
    ::dup2(nothing, STDERR_FILENO);
    ::execvp(arguments[0], const_cast<char* const*>(arguments.data()));
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool fail(QString* whyNot, const QString& why) {
  if (whyNot) *whyNot = why;
  return false;
}

}  // namespace

bool enterOwnMountNamespace() {
  return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool mountSmallDisk(const QString& folder, const QByteArray& type, int megabytes, QString* whyNot,
                    const QByteArrayList& options) {
  if (::geteuid() != 0) return fail(whyNot, QStringLiteral("only the system's manager mounts a file system"));
  if (::access("/dev/loop-control", F_OK) != 0) return fail(whyNot, QStringLiteral("no loop devices here"));
  QByteArray image = QFile::encodeName(QDir::tempPath()) + "/small-disk-XXXXXX";
  const int fd = ::mkstemp(image.data());
  if (fd < 0) return fail(whyNot, QStringLiteral("no room for the image"));
  const bool sized = ::ftruncate(fd, off_t{megabytes} * 1024 * 1024) == 0;
  ::close(fd);
  const QByteArray mkfs = "mkfs." + type;
  const QByteArray target = QFile::encodeName(folder);
  // The mount goes after the unshare, so it lands in this process's namespace; mount(8) sets
  // the loop device it takes to be let go when the file system is unmounted.
  std::vector<const char*> make = {mkfs.constData(), "-q", "-F", "-m", "0"};
  for (const QByteArray& option : options) make.push_back(option.constData());
  make.push_back(image.constData());
  const bool made = sized && runQuietly(make);
  const bool own = made && enterOwnMountNamespace();
  const bool mounted =
      own && runQuietly({"mount", "-t", type.constData(), "-o", "loop", image.constData(), target.constData()});
  ::unlink(image.constData());
  if (!made) return fail(whyNot, QString::fromLatin1(mkfs) + QStringLiteral(" could not make the file system"));
  if (!own) return fail(whyNot, QStringLiteral("no mount namespace of its own"));
  if (!mounted)
    return fail(whyNot,
                QStringLiteral("the loop mount of ") + QString::fromLatin1(type) + QStringLiteral(" was refused"));
  return ::chmod(target.constData(), 0777) == 0 || fail(whyNot, QStringLiteral("the disk's folder kept its mode"));
}

}  // namespace testing_support
