#pragma once

#include <grp.h>
#include <unistd.h>

#include <QFile>
#include <functional>
#include <string>

#include "support/ChildProcess.h"

namespace testing_support {

// The ordinary user whose rights runWithoutRoot takes when the tests run as root.
inline constexpr uid_t kOrdinaryUser = 65534;

// Runs `body` in a child process with an ordinary user's rights and returns the text it returned.
// Root may write any file whatever its mode, so a file the user may only read is tried this way:
// under root the child takes the user and group 65534 first. `body` must not use the test
// framework; what it saw goes back as its text. A child that could not drop root or ended
// abnormally returns a text saying so, which no test expects.
inline std::string runWithoutRoot(const std::function<std::string()>& body) {
  const auto dropRoot = [] {
    return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(kOrdinaryUser) == 0 && setuid(kOrdinaryUser) == 0);
  };
  const auto answer = [&body] {
    const std::string out = body();
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
  };
  const ChildResult child = runInChildProcess(dropRoot, answer);
  const std::string out = child.answer.toStdString();
  if (!child.ok) return "<child could not drop root or ended abnormally> " + out;
  return out;
}

// Lets everyone read a file and the folders above it up to `root` (a test's temporary folder is
// private to its owner), and nobody write the file.
inline void makeReadOnlyForUsers(const QString& root, const QString& file) {
  QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
  QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

// Gives a file or folder to the user of runWithoutRoot (user and group), as the user's own
// folder and files are theirs. Run as that user already, the tests' files are theirs.
inline bool giveToOrdinaryUser(const QString& path) {
  return geteuid() != 0 || chown(QFile::encodeName(path).constData(), kOrdinaryUser, kOrdinaryUser) == 0;
}

// Makes a folder and a file in it the ordinary user's own, and the file one that nobody may
// write, as a user protects a file of theirs.
inline bool makeUsersFileReadOnly(const QString& folder, const QString& file) {
  return giveToOrdinaryUser(folder) && giveToOrdinaryUser(file) &&
         QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

}  // namespace testing_support
