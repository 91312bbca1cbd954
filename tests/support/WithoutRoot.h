#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <functional>
#include <string>

namespace testing_support {

// Runs `body` in a child process with an ordinary user's rights and returns the text it returned.
// Root may write any file whatever its mode, so a file the user may only read is tried this way:
// under root the child takes the user and group 65534 first. `body` must not use the test
// framework; what it saw goes back as its text. A child that could not drop root or ended
// abnormally returns a text saying so, which no test expects.
inline std::string runWithoutRoot(const std::function<std::string()>& body) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "<no pipe>";
  const pid_t child = fork();
  if (child < 0) return "<no child>";
  if (child == 0) {
    close(pipeEnds[0]);
    std::string out;
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      out = "<cannot drop root>";
    } else {
      try {
        out = body();
      } catch (const std::exception& e) {
        out = std::string("<exception> ") + e.what();
      }
    }
    for (std::size_t done = 0; done < out.size();) {
      const ssize_t n = write(pipeEnds[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<child ended abnormally> " + out;
  return out;
}

// Lets everyone read a file and the folders above it up to `root` (a test's temporary folder is
// private to its owner), and nobody write the file.
inline void makeReadOnlyForUsers(const QString& root, const QString& file) {
  QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
  QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

}  // namespace testing_support
