#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/writer/FileReplacement.h"

// Text files of both programs: code page 1251 on disk, CR LF line ends when written.
namespace platform {

// The bytes of a file, read through the system itself so that a failure carries the system's
// own reason. A file larger than `maxBytes` (when given) is not read at all: `tooLarge` says so.
struct BytesResult {
  std::optional<QByteArray> bytes;
  QString error;  // the system's reason the file could not be read
  QString path;
  bool tooLarge = false;
  // The file's name and the reason, for the error box.
  QString message() const;
};
BytesResult readFileBytes(const QString& path, std::optional<qint64> maxBytes = std::nullopt);

// The lines of a file, without their line ends (CR LF, LF or CR). A file that starts with a
// UTF-8 byte order mark is read as UTF-8.
struct ReadResult {
  std::optional<QStringList> lines;
  QString error;  // the system's reason the file could not be read
  QString path;
  // The file's name and the reason, for the error box.
  QString message() const;
};
ReadResult readTextFile(const QString& path);

// The lines of a file; nothing when the file cannot be read.
std::optional<QStringList> readTextLines(const QString& path);

// The bytes of the lines in code page 1251, each followed by CR LF.
QByteArray encodeTextLines(const QStringList& lines);

// Writes the lines as encodeTextLines encodes them, through writeFileBytes.
WriteResult writeTextLines(const QString& path, const QStringList& lines);

}  // namespace platform
