#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Text files of both programs: code page 1251 on disk, CR LF line ends when written.
namespace platform {

// The lines of a file, without their line ends (CR LF, LF or CR). A file that starts with a
// UTF-8 byte order mark is read as UTF-8.
struct ReadResult {
  std::optional<QStringList> lines;
  QString error;  // why the file could not be read, for the user
};
ReadResult readTextFile(const QString& path);

// The lines of a file; nothing when the file cannot be read.
std::optional<QStringList> readTextLines(const QString& path);

// The bytes of the lines in code page 1251, each followed by CR LF.
QByteArray encodeTextLines(const QStringList& lines);

struct WriteResult {
  bool ok = true;
  QString error;  // why the write failed, for the user
};

// Writes the whole file or nothing: a failed write leaves an existing file as it was.
WriteResult writeTextLines(const QString& path, const QStringList& lines);

}  // namespace platform
