#include "platform/TextFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>

#include "platform/Cp1251.h"
#include "platform/FailureTexts.h"

namespace platform {

namespace {

QStringList decodeTextLines(QByteArrayView bytes) {
  const bool utf8 = bytes.startsWith("\xEF\xBB\xBF");
  const QString text = utf8 ? QString::fromUtf8(bytes.sliced(3)) : decodeCp1251(bytes);
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\n' && c != u'\r') continue;
    lines.append(text.mid(start, i - start));
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.append(text.mid(start));
  return lines;
}

QString nameAndReason(Failure failure, const QString& path, const QString& reason) {
  return failureText(failure, {QDir::toNativeSeparators(path), reason});
}

// Writes all bytes; false with errno set when the system takes fewer.
bool writeAll(const WriterCalls& calls, int fd, QByteArrayView bytes) {
  const char* at = bytes.data();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = calls.write(fd, at, static_cast<std::size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    at += n;
    left -= n;
  }
  return true;
}

// The folder's entry of a renamed file reaches the disk only with the folder itself; a
// folder that cannot be synced still holds the whole file, so this is best effort.
void syncFolder(const QByteArray& folder) {
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

QByteArray folderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return ".";
  return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray fileNameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

// The file that writing `path` writes: a symbolic link is followed, through a chain of links and
// whether or not the last one names an existing file, and a relative link is read in the folder
// that holds the link. Nothing, with errno set, for a loop of links.
std::optional<QByteArray> writtenFile(QByteArray path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char link[PATH_MAX];
    const ssize_t n = ::readlink(path.constData(), link, sizeof link);
    if (n < 0) return path;
    if (static_cast<std::size_t>(n) == sizeof link) {
      errno = ENAMETOOLONG;
      return std::nullopt;
    }
    // The folder is kept as written, not tidied, so that ".." in the link means what it means
    // to the system when the folder is itself reached through a link.
    path = link[0] == '/' ? QByteArray(link, n) : folderOf(path) + '/' + QByteArray(link, n);
  }
  errno = ELOOP;
  return std::nullopt;
}

// The hidden name a save of `fileName` gives its new content until it takes the file's place:
// ".<name>.<hex digits>.tmp".
QByteArray stagedName(const QByteArray& folder, const QByteArray& fileName) {
  return folder + "/." + fileName + '.' + QByteArray::number(QRandomGenerator::system()->generate(), 16) + ".tmp";
}

bool isStagedName(QByteArrayView entry, const QByteArray& fileName) {
  const qsizetype digits = entry.size() - fileName.size() - 6;
  if (digits < 1 || !entry.startsWith('.') || !entry.endsWith(".tmp") || entry.sliced(1, fileName.size()) != fileName ||
      entry[fileName.size() + 1] != '.')
    return false;
  const QByteArrayView hex = entry.sliced(fileName.size() + 2, digits);
  return std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes the new contents that saves of `fileName` left beside it when they never ended (the
// program killed, the machine off). A save in progress holds its staged file's lock, so only
// files that nobody holds are taken, and only this user's or those of `owner`, the file's owner,
// which the system's manager gives the new contents it writes for others.
void removeLeftovers(const QByteArray& folder, const QByteArray& fileName, uid_t owner) {
  DIR* dir = ::opendir(folder.constData());
  if (!dir) return;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (!isStagedName(entry->d_name, fileName)) continue;
    // A file server grants a lock only on a file opened for writing; the file's own mode may
    // allow only one way of opening it.
    int fd = -1;
    for (const int access : {O_RDWR, O_RDONLY, O_WRONLY}) {
      fd = ::openat(dirFd, entry->d_name, access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd >= 0 || errno != EACCES) break;
    }
    if (fd < 0) continue;
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        (opened.st_uid == ::geteuid() || opened.st_uid == owner) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named))
      ::unlinkat(dirFd, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

int systemOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

constexpr const char* kOwnDescriptors = "/proc/self/fd";

}  // namespace

QString ReadResult::message() const { return nameAndReason(Failure::FileNotRead, path, error); }

QString BytesResult::message() const { return nameAndReason(Failure::FileNotRead, path, error); }

BytesResult readFileBytes(const QString& path, std::optional<qint64> maxBytes) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {std::nullopt, qt_error_string(errno), path};
  const auto failed = [fd, &path](int error) {
    ::close(fd);
    return BytesResult{std::nullopt, qt_error_string(error), path};
  };
  struct stat info {};
  if (::fstat(fd, &info) != 0) return failed(errno);
  if (S_ISDIR(info.st_mode)) return failed(EISDIR);
  if (maxBytes && info.st_size > *maxBytes) {
    BytesResult result = failed(EFBIG);
    result.tooLarge = true;
    return result;
  }
  QByteArray bytes;
  if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<qsizetype>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed(errno);
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  ::close(fd);
  return {std::move(bytes), {}, path};
}

ReadResult readTextFile(const QString& path) {
  BytesResult read = readFileBytes(path);
  if (!read.bytes) return {std::nullopt, read.error, path};
  return {decodeTextLines(*read.bytes), {}, path};
}

std::optional<QStringList> readTextLines(const QString& path) { return readTextFile(path).lines; }

QByteArray encodeTextLines(const QStringList& lines) {
  QByteArray out;
  for (const QString& line : lines) {
    out.append(encodeCp1251(line));
    out.append("\r\n");
  }
  return out;
}

QString WriteResult::message() const { return nameAndReason(Failure::FileNotWritten, path, error); }

const WriterCalls& WriterCalls::system() {
  static const WriterCalls calls{systemOpen, ::write, ::fsync, ::close, ::rename};
  return calls;
}

FileReplacement::FileReplacement(QString path, const WriterCalls& calls) : m_path(std::move(path)), m_calls(calls) {}

FileReplacement::~FileReplacement() { discard(); }

void FileReplacement::discard() {
  // The name goes before the lock, so no other save takes it for a leftover meanwhile.
  if (!m_staged.isEmpty()) ::unlink(m_staged.constData());
  m_staged.clear();
  if (m_lock >= 0) ::close(m_lock);
  m_lock = -1;
}

WriteResult FileReplacement::failed(int errorNumber) {
  discard();
  return {false, qt_error_string(errorNumber), m_path};
}

// A new file in `folder` for the content, locked and open for writing: one without a name where
// the file system has such files (and the process sees its descriptors, through which the file
// gets its name), else one under a hidden name of its own.
int FileReplacement::createStaged(const QByteArray& folder) {
  // The permissions the file would get if it were created here (0666 less the umask).
  int fd = -1;
  if (::access(kOwnDescriptors, F_OK) == 0) {
    fd = m_calls.open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::flock(fd, LOCK_EX);
      return fd;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
  }
  const QByteArray fileName = fileNameOf(m_target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QByteArray staged = stagedName(folder, fileName);
    fd = m_calls.open(staged.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return -1;
    // Another save may have taken the file for a leftover before it was locked: then it has
    // lost its name and a new one is made.
    ::flock(fd, LOCK_EX);
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && ::lstat(staged.constData(), &named) == 0 && sameFile(opened, named)) {
      m_staged = staged;
      return fd;
    }
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

// Gives the whole unnamed content its hidden name beside the file; false with errno set.
bool FileReplacement::nameStaged(int fd, const QByteArray& folder) {
  if (!m_staged.isEmpty()) return true;
  const QByteArray fileName = fileNameOf(m_target);
  const QByteArray self = kOwnDescriptors + ('/' + QByteArray::number(fd));
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QByteArray staged = stagedName(folder, fileName);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, staged.constData(), AT_SYMLINK_FOLLOW) == 0) {
      m_staged = staged;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

WriteResult FileReplacement::write(QByteArrayView bytes) {
  discard();
  // A relative name is fixed now, so the content lands where it was meant to whatever becomes
  // the current folder before the commit.
  QByteArray path = QFile::encodeName(m_path);
  if (!path.startsWith('/')) path = QFile::encodeName(QDir::currentPath()) + '/' + path;
  const std::optional<QByteArray> target = writtenFile(path);
  if (!target) return failed(errno);
  m_target = *target;
  const QByteArray folder = folderOf(m_target);

  struct stat existing {};
  const bool exists = ::stat(m_target.constData(), &existing) == 0;
  // The rename that puts the content in place asks only the folder's leave, so a file the user
  // made read-only, or someone else's, would be replaced: it is asked first as opening it asks.
  if (exists && S_ISREG(existing.st_mode)) {
    const int probe = m_calls.open(m_target.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC, 0);
    if (probe < 0) return failed(errno);
    m_calls.close(probe);
  }

  const int fd = createStaged(folder);
  if (fd < 0) return failed(errno);
  // The staged file's lock outlives the checked close below, until the content is in place.
  m_lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  const auto failedOpen = [this, fd] {
    const int error = errno;
    m_calls.close(fd);
    return failed(error);
  };
  if (!writeAll(m_calls, fd, bytes)) return failedOpen();
  if (exists) {
    // Only the system's manager may give a file away; an ordinary user may still give it one
    // of their groups. What cannot be given is left as the system made it.
    if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
    ::fchmod(fd, existing.st_mode & 07777);
  }
  if (m_calls.fsync(fd) != 0 || !nameStaged(fd, folder)) return failedOpen();
  if (m_calls.close(fd) != 0) return failed(errno);
  return {true, {}, m_path};
}

WriteResult FileReplacement::commit() {
  if (m_staged.isEmpty()) return failed(ENOENT);
  if (m_calls.rename(m_staged.constData(), m_target.constData()) != 0) return failed(errno);
  m_staged.clear();
  discard();  // the content is in place: only its lock is left to let go
  const QByteArray folder = folderOf(m_target);
  syncFolder(folder);
  struct stat placed {};
  removeLeftovers(folder, fileNameOf(m_target),
                  ::stat(m_target.constData(), &placed) == 0 ? placed.st_uid : ::geteuid());
  return {true, {}, m_path};
}

WriteResult writeFileBytes(const QString& path, QByteArrayView bytes) {
  FileReplacement file(path);
  const WriteResult written = file.write(bytes);
  if (!written.ok) return written;
  return file.commit();
}

WriteResult writeTextLines(const QString& path, const QStringList& lines) {
  return writeFileBytes(path, encodeTextLines(lines));
}

}  // namespace platform
