// The writer behind every whole file the programs save: the two ways a content takes, replacing
// the file or written into it.
#include "platform/writer/FileReplacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>

#include "platform/FailureTexts.h"
#include "platform/writer/Carried.h"
#include "platform/writer/HiddenNames.h"
#include "platform/writer/HoldWait.h"
#include "platform/writer/Links.h"
#include "platform/writer/Mounts.h"
#include "platform/writer/Room.h"

namespace platform {

using namespace writer;

namespace {

// The folder's entry of a renamed file reaches the disk only with the folder itself; a
// folder that cannot be synced still holds the whole file, so this is best effort.
void syncFolder(const QByteArray& folder) {
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The folder's own refusal of a new file from this user, as against a failure of the disk.
bool refusedByFolder(int error) { return error == EACCES || error == EPERM; }

WriteResult succeeded(const QString& path) {
  WriteResult result;
  result.path = path;
  return result;
}

int systemOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

quint64 systemRandom() { return QRandomGenerator::system()->generate64(); }

constexpr const char* kOwnDescriptors = "/proc/self/fd";

}  // namespace

QString WriteResult::message() const {
  const QString file = QDir::toNativeSeparators(path);
  if (failure == Failure::FolderRefusedFile)
    return failureText(failure, {file, QDir::toNativeSeparators(folder), error});
  return failureText(failure, {file, error});
}

const WriterCalls& WriterCalls::system() {
  static const WriterCalls calls{systemOpen,  ::write,    ::fsync,      ::close, ::rename, ::fallocate,
                                 ::ftruncate, ::fstatvfs, systemRandom, ::statx, ::flock};
  return calls;
}

FileReplacement::FileReplacement(QString path, const WriterCalls& calls) : m_path(std::move(path)), m_calls(calls) {}

FileReplacement::~FileReplacement() { discard(); }

void FileReplacement::dropStaged() {
  if (!m_staged.isEmpty()) ::unlink(m_staged.constData());
  m_staged.clear();
  if (m_lock >= 0) ::close(m_lock);
  m_lock = -1;
}

void FileReplacement::discard() {
  // The name goes before the lock, so no other save takes it for a leftover meanwhile.
  dropStaged();
  if (m_file >= 0) m_room.giveBack(m_file, m_before);
  m_room = {};
  if (m_file >= 0) ::close(m_file);
  m_file = -1;
  m_content.clear();
  m_way = Way::None;
}

WriteResult FileReplacement::failed(int errorNumber) {
  return refused(Failure::FileNotWritten, systemReason(errorNumber));
}

WriteResult FileReplacement::refused(Failure failure, const QString& why) {
  discard();
  return WriteResult::failedWith(why, m_path, failure,
                                 failure == Failure::FolderRefusedFile ? QFile::decodeName(m_folder) : QString());
}

// The file is not written, for `why`: one of the writer's own reasons, not the system's.
WriteResult FileReplacement::refusedFor(Failure why) { return refused(Failure::FileRefused, failureText(why)); }

// A FIFO, a device or a socket is the system's, not a file of the user's: it is never replaced
// by one, and it is not opened, which could wait for a reader for ever.
WriteResult FileReplacement::refusedAsNotAFile(mode_t mode) {
  const Failure what = S_ISFIFO(mode)   ? Failure::FileIsFifo
                       : S_ISSOCK(mode) ? Failure::FileIsSocket
                                        : Failure::FileIsDevice;
  return refusedFor(what);
}

// A new file (a temporary file) in the folder for the content, locked and open for writing: one
// without a name where the file system has such files (and the process sees its descriptors,
// through which the file gets its name), else one under a hidden name of its own.
int FileReplacement::createStaged(mode_t mode) {
  int fd = -1;
  if (::access(kOwnDescriptors, F_OK) == 0) {
    fd = m_calls.open(m_folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
      ::flock(fd, LOCK_EX);
      return fd;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QByteArray staged = stagedName(m_folder, m_prefix, m_calls.random());
    fd = m_calls.open(staged.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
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
bool FileReplacement::nameStaged(int fd) {
  if (!m_staged.isEmpty()) return true;
  const QByteArray self = kOwnDescriptors + ('/' + QByteArray::number(fd));
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QByteArray staged = stagedName(m_folder, m_prefix, m_calls.random());
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, staged.constData(), AT_SYMLINK_FOLLOW) == 0) {
      m_staged = staged;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

// The system's refusal to open the file: a FIFO or a device put in the file's place since it was
// looked at answers ENXIO or the like, and is refused for what it is.
WriteResult FileReplacement::failedToOpen(int errorNumber) {
  struct stat now {};
  if (::stat(m_target.constData(), &now) == 0 && !S_ISREG(now.st_mode) && !S_ISDIR(now.st_mode))
    return refusedAsNotAFile(now.st_mode);
  return failed(errorNumber);
}

WriteResult FileReplacement::write(QByteArrayView bytes) {
  // A relative name is fixed now, so the content lands where it was meant to whatever becomes
  // the current folder before the commit.
  m_name = QFile::encodeName(m_path);
  if (!m_name.startsWith('/')) m_name = QFile::encodeName(QDir::currentPath()) + '/' + m_name;
  WriteResult result = makeReady(bytes);
  // Another program saved the file meanwhile, as many programs save, by renaming a new file over
  // its name: the save starts over from the name once, and the new file may take either way.
  if (m_renamedMeanwhile) result = makeReady(bytes);
  return result;
}

WriteResult FileReplacement::makeReady(QByteArrayView bytes) {
  discard();
  m_renamedMeanwhile = false;
  m_before = {};
  if (WriteResult found = findTarget(bytes.size()); !found.ok) return found;
  struct stat existing {};
  if (::stat(m_target.constData(), &existing) != 0) {
    if (errno != ENOENT) return failed(errno);
    return newFile(bytes);
  }
  if (S_ISDIR(existing.st_mode)) return failed(EISDIR);
  if (!S_ISREG(existing.st_mode)) return refusedAsNotAFile(existing.st_mode);
  if (WriteResult opened = openFile(); !opened.ok) return opened;
  return chooseWay(bytes);
}

// Finds the file the name leads to, past its links, and refuses a content of `size` bytes over
// the process's file size limit before anything is written: the write past the limit would fail
// part way, and the system's signal for it ends the program.
WriteResult FileReplacement::findTarget(qsizetype size) {
  const std::optional<QByteArray> target = writtenFile(m_name);
  if (!target) return failed(errno);
  m_target = *target;
  m_folder = folderOf(m_target);
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<rlim_t>(size) > limit.rlim_cur)
    return failed(EFBIG);
  m_prefix = stagedPrefix(m_folder, fileNameOf(m_target));
  return succeeded(m_path);
}

// A new file: there is nothing to keep, and only the folder can refuse it. It gets the
// permissions any new file gets here (0666 less the umask).
WriteResult FileReplacement::newFile(QByteArrayView bytes) {
  const int fd = createStaged(0666);
  if (fd >= 0) return stageReplacement(fd, bytes);
  if (refusedByFolder(errno) || errno == EROFS) return refused(Failure::FolderRefusedFile, systemReason(errno));
  return failed(errno);
}

// Opens the file for writing, which either way comes first: the rename that puts new content in
// place asks only the folder's leave, so a file the user made read-only, or someone else's,
// would be replaced; it is asked as opening it asks. Not waiting on the open keeps a FIFO put here
// since from holding the save; the open of a file under another's lease fails at once and asks
// the holder to let go, and is tried again for about a second. A link put here since is not
// followed: it was not looked at.
WriteResult FileReplacement::openFile() {
  constexpr int kOpenForWriting = O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  const bool answered = withinTheWait([this] {
    m_file = m_calls.open(m_target.constData(), kOpenForWriting, 0);
    return m_file >= 0;
  });
  if (!answered) return refusedFor(Failure::FileHeldElsewhere);
  if (m_file < 0) return failedToOpen(errno);
  if (::fstat(m_file, &m_before) != 0) return failed(errno);
  if (!S_ISREG(m_before.st_mode)) return refusedAsNotAFile(m_before.st_mode);
  ::fcntl(m_file, F_SETFL, 0);
  return succeeded(m_path);
}

// The way into an existing file: replaced where a new file can carry all it carries, else
// written into.
WriteResult FileReplacement::chooseWay(QByteArrayView bytes) {
  // A file with other names (hard links) keeps them only when written into; a file mounted over
  // another cannot be renamed over at all.
  if (m_before.st_nlink != 1 || isMountRoot(m_calls, m_file, m_folder)) return intoTheFile(bytes);
  // The new file is the user's alone until it carries the file's own permissions.
  const int fd = createStaged(0600);
  if (fd < 0) {
    // A folder that takes no new file from this user leaves only the way into the file; any
    // other failure (a failing disk, no descriptor left) refuses the save.
    if (refusedByFolder(errno)) return intoTheFile(bytes);
    return failed(errno);
  }
  if (!carryOver(m_before, m_file, fd)) return intoTheFileInstead(fd, bytes);
  return stageReplacement(fd, bytes);
}

// Writes the content into the staged file (the temporary file), gives it the file's special
// bits, syncs it and names it; the file itself is closed then, as the rename does not need it.
// Where the special bits cannot be given, the content goes into the file itself.
WriteResult FileReplacement::stageReplacement(int fd, QByteArrayView bytes) {
  m_way = Way::Replaced;
  // The staged file's lock outlives the checked close below, until the content is in place.
  m_lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  const auto closedAndFailed = [&] {
    const int error = errno;
    m_calls.close(fd);
    return failed(error);
  };
  if (!writeAll(m_calls, fd, bytes)) return closedAndFailed();
  const mode_t mode = m_before.st_mode;
  if ((mode & kSpecialBits) != 0 && !keepSpecialBits(mode, fd)) return intoTheFileInstead(fd, bytes);
  if (m_calls.fsync(fd) != 0 || !nameStaged(fd)) return closedAndFailed();
  if (m_calls.close(fd) != 0) return failed(errno);
  if (m_file >= 0) ::close(m_file);
  m_file = -1;
  return succeeded(m_path);
}

// Lets go of the new file `fd`, which cannot carry all the file carries, and makes ready to write
// the content into the file itself.
WriteResult FileReplacement::intoTheFileInstead(int fd, QByteArrayView bytes) {
  ::close(fd);
  dropStaged();
  return intoTheFile(bytes);
}

// Makes ready to write the content into the file itself at the commit. The file's lock comes
// first and is held until the save ends, so that nothing the save does to the file (measuring
// it, reserving room, writing, cutting it, giving room back) meets another program's work on
// it; a program that holds the lock past the wait keeps the file exactly as it is.
WriteResult FileReplacement::intoTheFile(QByteArrayView bytes) {
  m_way = Way::IntoTheFile;
  m_content = bytes.toByteArray();
  const int fd = m_file;
  // A file system that takes no locks at all (ENOLCK) is written without one: only a lock held
  // elsewhere is waited for.
  if (!withinTheWait([this, fd] { return m_calls.flock(fd, LOCK_EX | LOCK_NB) == 0; }))
    return refusedFor(Failure::FileHeldElsewhere);
  // What was opened may have lost its name while the save waited for the lock.
  if (!stillNamed()) {
    m_renamedMeanwhile = true;
    return refusedFor(Failure::FileChangedMeanwhile);
  }
  if (::fstat(m_file, &m_before) != 0) return failed(errno);
  if (const int refusal = m_room.reserve(m_calls, m_file, m_before, bytes.size()); refusal != 0) return failed(refusal);
  return succeeded(m_path);
}

// Whether the name still leads to the file this save opened: another program may have renamed a
// new file over it, as many programs save, or put a link in its place.
bool FileReplacement::stillNamed() const {
  const std::optional<QByteArray> target = writtenFile(m_name);
  struct stat named {};
  struct stat opened {};
  return target && *target == m_target && ::lstat(target->constData(), &named) == 0 && S_ISREG(named.st_mode) &&
         ::fstat(m_file, &opened) == 0 && sameFile(named, opened);
}

WriteResult FileReplacement::commit() {
  switch (m_way) {
    case Way::Replaced:
      return commitReplacement();
    case Way::IntoTheFile:
      return commitIntoTheFile();
    case Way::None:
      break;
  }
  return failed(ENOENT);
}

WriteResult FileReplacement::commitReplacement() {
  if (m_calls.rename(m_staged.constData(), m_target.constData()) != 0) return failed(errno);
  m_staged.clear();
  discard();  // the content is in place: only its lock is left to let go
  syncFolder(m_folder);
  struct stat placed {};
  removeLeftovers(m_folder, m_prefix, ::stat(m_target.constData(), &placed) == 0 ? placed.st_uid : ::geteuid());
  return succeeded(m_path);
}

WriteResult FileReplacement::commitIntoTheFile() {
  // A program that renames its save over the name without taking the lock may have done so since
  // the content was made ready; the content would go into a file that no name leads to.
  if (!stillNamed()) return refusedFor(Failure::FileChangedMeanwhile);
  if (const int failure = m_room.write(m_calls, m_file, m_before, m_content); failure != 0) return failed(failure);
  // The owner's special bits, cleared by the write, are given back; another's cannot be.
  if ((m_before.st_mode & kSpecialBits) != 0) keepSpecialBits(m_before.st_mode, m_file);
  if (m_calls.fsync(m_file) != 0) return failed(errno);
  // Nor is the name checked before the write enough: such a program may rename over it while
  // the content is written and synced, and the save is then not done.
  if (!stillNamed()) return refusedFor(Failure::FileChangedMeanwhile);
  // The content is in the file, and its room is its own: nothing is given back from here on.
  const int fd = m_file;
  m_file = -1;  // the checked close below lets go of the lock
  if (m_calls.close(fd) != 0) return failed(errno);
  discard();
  removeLeftovers(m_folder, m_prefix, ::geteuid());
  return succeeded(m_path);
}

WriteResult writeFileBytes(const QString& path, QByteArrayView bytes) {
  FileReplacement file(path);
  const WriteResult written = file.write(bytes);
  if (!written.ok) return written;
  return file.commit();
}

}  // namespace platform
