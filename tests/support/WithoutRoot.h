#pragma once

#include <grp.h>
#include <unistd.h>

#include <QFile>
#include <QStringList>
#include <functional>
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

// Runs `body` in a child process with an ordinary user's rights and returns the text it returned.
// Root may write any file whatever its mode, so a file the user may only read is tried this way.
// `body` must not use the test framework; what it saw goes back as its text. A child that could
// not drop root or ended abnormally returns a text saying so, which no test expects.
inline std::string runWithoutRoot(const std::function<std::string()>& body) {
  const auto answer = [&body] {
    const std::string out = body();
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
  };
  const ChildResult child = runInChildProcess(dropRoot, answer);
  const std::string out = child.answer.toStdString();
  if (!child.ok) return "<child could not drop root or ended abnormally> " + out;
  return out;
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
