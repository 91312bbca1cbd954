#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QFile>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "support/ChildProcess.h"

namespace testing_support {

// The user and group runWithoutRoot runs as when the tests run as root.
constexpr uid_t kOrdinaryUser = 65534;
constexpr gid_t kOrdinaryGroup = 65534;

// Gives this process an ordinary user's rights: under root it takes the user and group 65534 and
// no other group. True when it has them (at once when the tests do not run as root). Meant for a
// child process: root cannot be had back.
inline bool dropRoot() {
  return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(kOrdinaryGroup) == 0 && setuid(kOrdinaryUser) == 0);
}

// Gives this process, once it has dropped root, root's name in a user namespace of its own, as a
// rootless container's root has it: root to itself, and the ordinary user to the file systems.
// False when it cannot (user namespaces not allowed here). Meant for a child process, as above.
inline bool becomeRootOfAUserNamespace() {
  // Dropping root makes the process one that may not write its own maps, until it says so.
  if (!dropRoot() || ::prctl(PR_SET_DUMPABLE, 1) != 0) return false;
  const uid_t user = geteuid();
  const gid_t group = getegid();
  if (::unshare(CLONE_NEWUSER) != 0) return false;
  const auto put = [](const char* file, const std::string& text) {
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    const bool put = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) ::close(fd);
    return put;
  };
  return put("/proc/self/setgroups", "deny") && put("/proc/self/uid_map", "0 " + std::to_string(user) + " 1") &&
         put("/proc/self/gid_map", "0 " + std::to_string(group) + " 1") && geteuid() == 0;
}

// Runs `body` in a child process that `prepare` gives other rights, and returns the text it
// returned; a child that could not take them or ended abnormally returns a text saying so.
inline std::string runWithRights(const std::function<bool()>& prepare, const std::function<std::string()>& body) {
  const auto answer = [&body] {
    const std::string out = body();
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
  };
  const ChildResult child = runInChildProcess(prepare, answer);
  const std::string out = child.answer.toStdString();
  if (!child.ok) return "<child could not drop root or ended abnormally> " + out;
  return out;
}

// Runs `body` in a child process with an ordinary user's rights and returns the text it returned.
// Root may write any file whatever its mode, so a file the user may only read is tried this way.
// `body` must not use the test framework; what it saw goes back as its text. A child that could
// not drop root or ended abnormally returns a text saying so, which no test expects.
inline std::string runWithoutRoot(const std::function<std::string()>& body) { return runWithRights(dropRoot, body); }

// The same as the root of a user namespace of the child's own; nothing where none can be had.
inline std::optional<std::string> runAsRootOfAUserNamespace(const std::function<std::string()>& body) {
  if (!runInChildProcess(becomeRootOfAUserNamespace, [] { return QByteArray(); }).ok) return std::nullopt;
  return runWithRights(becomeRootOfAUserNamespace, body);
}

// The same for a body that saw several texts: they come back as they were, one by one.
inline QStringList runLinesWithoutRoot(const std::function<QStringList()>& body) {
  return runLinesInChildProcess(dropRoot, body)
      .value_or(QStringList{QStringLiteral("<child could not drop root or ended abnormally>")});
}

// Lets everyone read a file and the folders above it up to `root` (a test's temporary folder is
// private to its owner), and nobody write the file.
inline void makeReadOnlyForUsers(const QString& root, const QString& file) {
  QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
  QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

// Makes a file or folder the ordinary user's own, as the files in a user's folder are, so that
// its mode alone decides what runWithoutRoot may do with it. Nothing to do when the tests do not
// run as root: the files are the user's already.
inline bool giveToOrdinaryUser(const QString& path) {
  return geteuid() != 0 || ::chown(QFile::encodeName(path).constData(), kOrdinaryUser, kOrdinaryGroup) == 0;
}

// Makes a folder and a file in it the ordinary user's own, and the file one that nobody may
// write, as a user protects a file of theirs.
inline bool makeUsersFileReadOnly(const QString& folder, const QString& file) {
  return giveToOrdinaryUser(folder) && giveToOrdinaryUser(file) &&
         QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

}  // namespace testing_support
