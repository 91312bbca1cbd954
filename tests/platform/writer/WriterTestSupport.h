#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/TextFile.h"

// What the writer's tests share: a whole save through the writer, the file's second name that
// sends a save into the file itself, what a save that must not touch a file compares, the two
// kinds of file system a case runs on, the calls that fail as a disk does, and links.
namespace writer_tests {

// A case is shown by its name where a test fails.
template <typename Case>
requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// A second name for a file (a hard link).
inline bool makeHardLink(const QString& file, const QString& name) {
  return ::link(QFile::encodeName(file).constData(), QFile::encodeName(name).constData()) == 0;
}

inline platform::WriteResult save(const QString& path, QByteArrayView bytes,
                                  const platform::WriterCalls& calls = platform::WriterCalls::system()) {
  platform::FileReplacement file(path, calls);
  const platform::WriteResult written = file.write(bytes);
  return written.ok ? file.commit() : written;
}

// What a file is, to compare before and after a save that must not touch it: its size, the
// blocks it holds and its modification time.
inline std::string sizeBlocksAndTime(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return "missing";
  return std::to_string(info.st_size) + " bytes " + std::to_string(info.st_blocks) + " blocks " +
         std::to_string(info.st_mtim.tv_sec) + '.' + std::to_string(info.st_mtim.tv_nsec);
}

// A time long past, so that a save that touched the file's times cannot hide behind the clock.
inline constexpr timespec kLongAgo{1577836800, 0};

inline bool setModified(const QString& path, timespec when) {
  const timespec times[] = {when, when};
  return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

inline bool modifiedAt(const QString& path, timespec when) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 && info.st_mtim.tv_sec == when.tv_sec &&
         info.st_mtim.tv_nsec == when.tv_nsec;
}

// Saves of one file at once, as two windows or two programs make them: three threads, each
// running `step` with its own content ('a', 'b' or 'c') `rounds` times, all ended on return.
inline void savesAtOnce(int rounds, const std::function<void(char content)>& step) {
  std::vector<std::jthread> savers;
  for (const char content : {'a', 'b', 'c'})
    savers.emplace_back([&step, rounds, content] {
      for (int i = 0; i < rounds; ++i) step(content);
    });
}

// One of two ways a case may go, by name.
struct ChoiceCase {
  const char* name;
  bool chosen;
};

// The file's two ways: chosen, it has a second name and is written into, else it is replaced.
inline constexpr ChoiceCase kWays[] = {{"Replaced", false}, {"IntoTheFile", true}};

// A file system without files that have no name yet (older kernels, some network file
// systems): the writer gives its new content a hidden name from the start.
inline int openWithoutUnnamedFiles(const char* path, int flags, mode_t mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return ::open(path, flags, mode);
}

inline platform::WriterCalls withoutUnnamedFiles() {
  platform::WriterCalls calls = platform::WriterCalls::system();
  calls.open = openWithoutUnnamedFiles;
  return calls;
}

struct FileSystemCase {
  const char* name;
  platform::WriterCalls calls;
};

inline const FileSystemCase kFileSystems[] = {{"UnnamedFiles", platform::WriterCalls::system()},
                                              {"NoUnnamedFiles", withoutUnnamedFiles()}};

// A call that reports the write lost or refused, as a failing disk (EIO), a full disk (ENOSPC)
// or a full quota on a file server (EDQUOT) does; it stands in for any of the writer's calls
// whose failure changes nothing. A failing close still lets the descriptor go, as the system's
// does.
template <int Error, typename... Arguments>
int failing(Arguments...) {
  errno = Error;
  return -1;
}

template <int Error>
int failingClose(int fd) {
  ::close(fd);
  errno = Error;
  return -1;
}

inline bool makeLink(const char* to, const QString& path) {
  return ::symlink(to, QFile::encodeName(path).constData()) == 0;
}

// A user other than the one who saves, to own a file, a folder or a link.
inline constexpr uid_t kOtherUser = 1234;

}  // namespace writer_tests
