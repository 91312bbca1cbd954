#pragma once

#include <sys/types.h>

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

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

struct WriteResult {
  bool ok = true;
  QString error;  // the system's reason the write failed, such as "No space left on device"
  QString path;
  // The file's name and the reason, for the error box.
  QString message() const;
};

// The system calls through which a replacement reaches the disk. The programs use the system's
// own; a test puts in one that fails as a lost disk, a full quota or a file server does.
struct WriterCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* bytes, size_t count);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);

  static const WriterCalls& system();
};

// A new content for a file, written beside it and put in its place only once every byte is on
// the disk, so the file is replaced whole or stays as it was. Nothing is trusted to a buffer:
// each write, the sync and the close are checked, and a replacement that is not committed leaves
// no trace. A file this user may not write is refused as opening it for writing would refuse it,
// though its folder would take a new file. The new content keeps the file's permissions, and its
// owner and group where the system lets this user give them. A symbolic link, even one whose file
// does not exist yet, is written through.
//
// The new content has no name until it is whole (where the file system allows), so a save that
// is killed leaves nothing; what a killed save does leave, on a file system without such files
// or in the moment before the content takes the file's place, is a hidden name beside the file
// that the next completed save of the file removes.
class FileReplacement {
 public:
  explicit FileReplacement(QString path, const WriterCalls& calls = WriterCalls::system());
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Writes the whole new content and syncs it to the disk.
  WriteResult write(QByteArrayView bytes);
  // Puts the written content in place of the file.
  WriteResult commit();

 private:
  WriteResult failed(int errorNumber);
  void discard();
  int createStaged(const QByteArray& folder);
  bool nameStaged(int fd, const QByteArray& folder);

  QString m_path;  // as the user named it
  const WriterCalls& m_calls;
  QByteArray m_target;  // the file itself, past any symbolic links
  QByteArray m_staged;  // the new content's name until it is committed
  int m_lock = -1;      // holds the staged file's lock until it is committed or dropped
};

// Writes the whole file or nothing: a failed write leaves an existing file as it was.
WriteResult writeFileBytes(const QString& path, QByteArrayView bytes);
WriteResult writeTextLines(const QString& path, const QStringList& lines);

}  // namespace platform
