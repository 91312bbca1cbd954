#include "platform/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>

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
bool writeAll(int fd, QByteArrayView bytes) {
  const char* at = bytes.data();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, at, static_cast<std::size_t>(left));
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
void syncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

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

FileReplacement::FileReplacement(QString path) : m_path(std::move(path)), m_target(m_path) {
  // Saving onto a link replaces the file it points to, not the link.
  const QFileInfo info(m_path);
  if (info.isSymLink() && !info.canonicalFilePath().isEmpty()) m_target = info.canonicalFilePath();
}

FileReplacement::~FileReplacement() { discard(); }

void FileReplacement::discard() {
  if (!m_staged.isEmpty()) ::unlink(QFile::encodeName(m_staged).constData());
  m_staged.clear();
}

WriteResult FileReplacement::failed(int errorNumber) {
  discard();
  return {false, qt_error_string(errorNumber), m_path};
}

WriteResult FileReplacement::write(QByteArrayView bytes) {
  discard();
  const QFileInfo target(m_target);
  const QString folder = target.absolutePath();
  int fd = -1;
  // A name of our own beside the file, so the rename stays within one file system.
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    const QString staged =
        QDir(folder).filePath(QStringLiteral(".%1.%2.tmp")
                                  .arg(target.fileName(), QString::number(QRandomGenerator::global()->generate(), 16)));
    // The permissions the file would get if it were created here (0666 less the umask).
    fd = ::open(QFile::encodeName(staged).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0)
      m_staged = staged;
    else if (errno != EEXIST)
      return failed(errno);
  }
  if (fd < 0) return failed(EEXIST);

  // A replaced file keeps its permissions.
  struct stat existing {};
  if (::stat(QFile::encodeName(m_target).constData(), &existing) == 0) ::fchmod(fd, existing.st_mode & 07777);

  if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return failed(error);
  }
  if (::close(fd) != 0) return failed(errno);
  return {true, {}, m_path};
}

WriteResult FileReplacement::commit() {
  if (m_staged.isEmpty()) return failed(ENOENT);
  if (::rename(QFile::encodeName(m_staged).constData(), QFile::encodeName(m_target).constData()) != 0)
    return failed(errno);
  m_staged.clear();
  syncFolder(QFileInfo(m_target).absolutePath());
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
