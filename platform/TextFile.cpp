/*
 * Reads and writes the programs' text files. readFileBytes fetches raw bytes with POSIX calls, and
 * readTextFile decodes them as UTF-8 or code page 1251 and splits them into lines. Writing encodes
 * lines in code page 1251 with CR LF and hands the bytes to writeFileBytes. A failure carries the
 * system's reason text and the path, which message() combines for display.
 */
#include "platform/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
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
    // A CR LF pair ends one line, not two: "a\r\n\rb" gives a, an empty line, then b.
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // A final line end adds no empty line after it.
  if (start < text.size()) lines.append(text.mid(start));
  return lines;
}

QString nameAndReason(Failure failure, const QString& path, const QString& reason) {
  return failureText(failure, {QDir::toNativeSeparators(path), reason});
}

}  // namespace

QString ReadResult::message() const { return nameAndReason(Failure::FileNotRead, path, error); }

QString BytesResult::message() const { return nameAndReason(Failure::FileNotRead, path, error); }

BytesResult readFileBytes(const QString& path, std::optional<qint64> maxBytes) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {std::nullopt, systemReason(errno), path};
  // Every failure after a successful open goes through this helper, which closes the descriptor
  // before returning.
  const auto failed = [fd, &path](int error) {
    ::close(fd);
    return BytesResult{std::nullopt, systemReason(error), path};
  };
  struct stat info {};
  if (::fstat(fd, &info) != 0) return failed(errno);
  if (S_ISDIR(info.st_mode)) return failed(EISDIR);
  // The limit is checked against the fstat size, so a file over it is refused before any byte is
  // read.
  if (maxBytes && info.st_size > *maxBytes) {
    BytesResult result = failed(EFBIG);
    result.tooLarge = true;
    return result;
  }
  QByteArray bytes;
  // Only regular files get their size reserved up front; other kinds simply grow as they are read.
  if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<qsizetype>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is retried.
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

WriteResult writeTextLines(const QString& path, const QStringList& lines) {
  return writeFileBytes(path, encodeTextLines(lines));
}

}  // namespace platform
