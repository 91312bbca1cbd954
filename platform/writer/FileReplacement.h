#pragma once

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <utility>

#include "platform/FailureTexts.h"
#include "platform/writer/Room.h"

// The writer behind every whole file the programs save.
namespace platform {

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
  int (*fstatvfs)(int fd, struct statvfs* disk);  // the room a disk that cannot reserve has free
  quint64 (*random)();                            // the random part of a hidden name
  // What the file is: whether it is mounted over another (kernels before 5.8 do not say).
  int (*statx)(int dirfd, const char* path, int flags, unsigned int mask, struct statx* info);
  int (*flock)(int fd, int operation);  // the lock of the file written into

  static const WriterCalls& system();
};

// A new content for a file, in one of two ways, as a careful desktop program saves.
//
// Replaced: where a new file can carry all that the file carries (its owner and group, its
// permissions with the set-id bits, its extended attributes with the ACL among them) and the
// file has no other hard link and is not mounted over another, the content is written beside the
// file into a new file (a temporary file) that is given the file's owner, group, permissions and
// attributes before any byte of the content goes in, synced, and renamed over the file. The file
// is then replaced whole or stays as it was, whatever happens meanwhile: a full disk, a failing
// one, a killed program, the machine switched off. The new file has what the file has and
// nothing else: an attribute it would take from its folder (a default ACL) is taken away. An
// attribute the user cannot list (a `trusted.` one that root put on the file) cannot be carried
// and is lost.
//
// Written into the file itself: where a new file could not carry all that (another user's file,
// a group the user may not give, an attribute or a set-id bit the user may not set), where the
// folder refuses this user a new file (EACCES, EPERM) though the file is theirs to write, where
// the file has hard links, or where it is mounted over another (`mount --bind`, as containers
// mount settings files; told by the mount the file lies on where the kernel does not say), the
// content is written over the file's own bytes and the file is then cut to its length. Any
// other failure to make the new file (a failing disk, no descriptor left) refuses the save with
// the system's reason. Owner, group, permissions, ACL, attributes, hard links and mounts stay
// as they were; the set-id bits, which the system clears when anyone but root writes a file, are
// given back where the user owns the file, and are lost on another user's file.
//
// This way holds the file's lock (flock) for all it does to the file: it takes the lock first,
// waiting about a second for another program that holds it, and keeps it until the save ends. A
// save that does not get the lock in that time is refused (FileHeldElsewhere) and changes
// nothing at all, not even the file's times. Where the file system takes no locks at all
// (ENOLCK: a network file system without its lock service) the save goes on without one, and
// two saves of the file at once may then mix. Once the save holds the lock it looks at the file
// again: where another program has meanwhile renamed a new file over the name, as many programs
// save, the save starts over from the name once, and refuses (FileChangedMeanwhile) when the name
// has moved again. A program that renames over the name without taking the lock is looked for
// twice more, before the content is written and once it is synced, and the save is refused then
// too. A save is reported done only when its content was under the name at that last look; a
// rename between the look and the report is not seen, and a save refused after the write leaves
// its content in the file it wrote, which its other names (hard links) still lead to. Two saves
// of these programs write such a file one after the other.
//
// Before a byte changes, the room the new content takes past the file's is reserved
// (fallocate); where the file system cannot reserve (ext2, ext4 without extents, some network
// and FUSE ones), the room it reports free is compared with it instead: with the part kept back
// for root where the file system takes the saver for root (root of a user namespace, a rootless
// container's, is an ordinary user to it), counting all of the content's blocks where the file
// has holes, and nothing where the file system reports no size at all (ramfs, some FUSE ones).
// That figure is the whole file system's, not always the saver's (a quota, a file server's own
// rules, another program filling the disk meanwhile), so the writes come in an order that keeps
// the old bytes whatever it said: the bytes that take new blocks, past the file's end and in its
// holes, are written first at their places and synced, as a file server reports a full quota at
// the sync; where that fails, the file is cut back to its old size and its holes are punched out
// again (where the file system cannot punch, zeros go back in them and their blocks stay taken),
// and the save is refused with the file's bytes as they were. Only then are the old bytes
// written over, which takes no new block on a file system that writes in place; a content no
// longer than the file, without holes under it, takes none at all. So a full disk, a full quota
// or a file size limit refuses the save with the file's bytes as they were, and a refused or
// dropped save gives back what it reserved, past the file's size and in its holes, under the
// lock (a block the file system took to note a reservation in many pieces, such as ext4's
// extent tree, may stay). The modification time, which the reservation and the first writes may
// set, is put back where no byte of the file is left changed, on a file of this user's (the
// system lets only the file's owner and root set it; on another user's file a dropped save may
// leave the file's bytes as they were under a new time). Not promised on this way: a disk that
// fails part way, a kill while the old bytes are being written over, or a copy-on-write file
// system (btrfs) that needs new blocks even for the old ones, can each leave the file part new,
// part old, and such a file keeps the time the system gave it.
//
// Either way, the open of the file comes first: a lease that another program or a file server
// holds on it is waited for about a second, as the lock is, and the save is refused
// (FileHeldElsewhere) with the file as it was where the holder does not let go.
//
// Either way nothing is trusted to a buffer: each write, the sync and the close are checked. A
// file this user may not write is refused as opening it for writing refuses it. A target that is
// not a regular file (a FIFO, a device, a socket) is refused at once and never replaced, and so
// is one that takes its place before it is opened. A symbolic link, even one whose file does not
// exist yet, is written through as the system follows links with its protection on: up to 40 in
// a chain (ELOOP past that), and in a sticky folder that everybody may write only a link of this
// user's or of the folder's owner (EACCES otherwise), whatever the machine's own setting. Links
// among the folders of the name are the system's to follow, with the machine's own setting.
//
// A replacement's new content has no name until it is whole (where the file system allows), so
// a save that is killed leaves nothing; what a killed save does leave, on a file system without
// such files or in the moment before the content takes the file's place, is a hidden name beside
// the file: a dot, the file's name (its start, when the whole would pass the folder's name
// limit, cut between two characters), ".journal-save-", 16 random hex digits and ".tmp". The next
// completed save of the file removes what nobody holds under such a name, and nothing else.
class FileReplacement {
 public:
  explicit FileReplacement(QString path, const WriterCalls& calls = WriterCalls::system());
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Makes ready the whole new content: replaced, it is written beside the file and synced;
  // written into the file, the file's lock is taken and held until the save ends, and its room
  // is reserved. The file's bytes are not yet touched.
  WriteResult write(QByteArrayView bytes);
  // Puts the new content in place of the file's.
  WriteResult commit();

 private:
  // The way the content takes, once write() has chosen it.
  enum class Way { None, Replaced, IntoTheFile };

  WriteResult makeReady(QByteArrayView bytes);
  WriteResult findTarget(qsizetype size);
  WriteResult openFile();
  WriteResult chooseWay(QByteArrayView bytes);
  WriteResult newFile(QByteArrayView bytes);
  WriteResult stageReplacement(int fd, QByteArrayView bytes);
  WriteResult intoTheFileInstead(int fd, QByteArrayView bytes);
  WriteResult intoTheFile(QByteArrayView bytes);
  WriteResult commitReplacement();
  WriteResult commitIntoTheFile();
  bool stillNamed() const;
  WriteResult failed(int errorNumber);
  WriteResult failedToOpen(int errorNumber);
  WriteResult refused(Failure failure, const QString& why);
  WriteResult refusedFor(Failure why);
  WriteResult refusedAsNotAFile(mode_t mode);
  void discard();
  void dropStaged();
  int createStaged(mode_t mode);
  bool nameStaged(int fd);

  QString m_path;  // as the user named it
  const WriterCalls& m_calls;
  QByteArray m_name;    // the same from the root folder, fixed when the save begins
  QByteArray m_target;  // the file itself, past any symbolic links
  QByteArray m_folder;  // the folder that holds it
  QByteArray m_prefix;  // what its hidden names start with, after the dot
  Way m_way = Way::None;
  QByteArray m_staged;  // the new content's name until it is committed
  int m_lock = -1;      // holds the staged file's lock until it is committed or dropped
  // The file itself, open for writing from the look at it until the way is chosen; into the
  // file, it holds the file's lock until the save ends, and m_content is what the commit writes.
  int m_file = -1;
  QByteArray m_content;
  struct stat m_before {};          // the file as it was, read again under its lock into the file
  writer::Room m_room;              // the room the content takes in the file, to give back if it is not written
  bool m_renamedMeanwhile = false;  // the name no longer named the opened file once it was locked
};

// Writes the whole file through FileReplacement: a failed save leaves the file as it was, but
// for the corners its way into the file itself does not promise.
WriteResult writeFileBytes(const QString& path, QByteArrayView bytes);

}  // namespace platform
