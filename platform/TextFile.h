#pragma once

#include <sys/types.h>

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/FailureTexts.h"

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
  // The words the box puts around the facts: the file and the reason, or, when the file's folder
  // refused (FolderRefusedFile), the file, `folder` and the reason.
  Failure failure = Failure::FileNotWritten;
  QString folder;
  // The file's name and the reason, for the error box.
  QString message() const;

  static WriteResult failedWith(QString error, QString path, Failure failure = Failure::FileNotWritten,
                                QString folder = {}) {
    return {false, std::move(error), std::move(path), failure, std::move(folder)};
  }
};

// The system calls through which a replacement reaches the disk. The programs use the system's
// own; a test puts in one that fails as a lost disk, a full quota or a file server does.
struct WriterCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* bytes, size_t count);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*fallocate)(int fd, int mode, off_t offset, off_t length);
  int (*ftruncate)(int fd, off_t length);

  static const WriterCalls& system();
};

// A new content for a file, in one of two ways, as a careful desktop program saves.
//
// Replaced: where a new file can carry all that the file carries (its owner and group, its
// permissions, its extended attributes with the ACL among them) and the file has no other hard
// link, the content is written beside the file as a new file, synced, and renamed over it. The
// file is then replaced whole or stays as it was, whatever happens meanwhile: a full disk, a
// killed program, the machine switched off.
//
// Written into the file itself: where a new file could not carry all that (another user's file,
// a group the user may not give, an attribute the user may not set), where the folder takes no
// new file from this user though the file is theirs to write, or where the file has hard links,
// the content is written into the file. Owner, group, permissions, ACL, attributes and hard links
// stay as they were. The whole new size is reserved before a byte changes, so a full disk, a
// full quota or a file size limit refuses the save with the file as it was; a failing disk or a
// kill while the bytes are being written can leave the file part new, part old.
//
// Either way nothing is trusted to a buffer: each write, the sync and the close are checked. A
// file this user may not write is refused as opening it for writing refuses it. A target that is
// not a regular file (a FIFO, a device, a socket) is refused at once and never replaced. A
// symbolic link, even one whose file does not exist yet, is written through.
//
// A replacement's new content has no name until it is whole (where the file system allows), so
// a save that is killed leaves nothing; what a killed save does leave, on a file system without
// such files or in the moment before the content takes the file's place, is a hidden name beside
// the file: a dot, the file's name (its start, when the whole would pass the folder's name
// limit), ".journal-save-", 16 random hex digits and ".tmp". The next completed save of the file
// removes what nobody holds under such a name, and nothing else.
class FileReplacement {
 public:
  explicit FileReplacement(QString path, const WriterCalls& calls = WriterCalls::system());
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Makes ready the whole new content: replaced, it is written beside the file and synced;
  // written into the file, its room is reserved. The file itself is not yet touched.
  WriteResult write(QByteArrayView bytes);
  // Puts the new content in place of the file's.
  WriteResult commit();

 private:
  WriteResult failed(int errorNumber);
  WriteResult refused(Failure failure, const QString& why);
  void discard();
  void dropStaged();
  WriteResult refusedAsNotAFile(mode_t mode);
  int createStaged();
  bool nameStaged(int fd);
  WriteResult stageReplacement(int fd, QByteArrayView bytes);
  WriteResult reserveInFile(QByteArrayView bytes);
  WriteResult commitInFile();

  QString m_path;  // as the user named it
  const WriterCalls& m_calls;
  QByteArray m_target;  // the file itself, past any symbolic links
  QByteArray m_folder;  // the folder that holds it
  QByteArray m_prefix;  // what its hidden names start with, after the dot
  QByteArray m_staged;  // the new content's name until it is committed
  int m_lock = -1;      // holds the staged file's lock until it is committed or dropped
  // The file itself, open for writing while the save is under way; after write() only when the
  // content goes into it, and then m_content is what the commit writes.
  int m_file = -1;
  QByteArray m_content;
};

// Writes the whole file or nothing: a failed write leaves an existing file as it was.
WriteResult writeFileBytes(const QString& path, QByteArrayView bytes);
WriteResult writeTextLines(const QString& path, const QStringList& lines);

}  // namespace platform
