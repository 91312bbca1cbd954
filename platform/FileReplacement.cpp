// The writer behind every whole file the programs save (FileReplacement in TextFile.h).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <thread>
#include <vector>

#include "platform/FailureTexts.h"
#include "platform/TextFile.h"

namespace platform {

namespace {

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

// The system's own protection of links: in a sticky folder that everybody may write (/tmp), a
// link is followed only by its owner or when it belongs to the folder's owner, so that another
// user's link there cannot send a save onto a file of this user's. Applied here whatever the
// machine's setting, as the writer reads the links itself and the system never sees them.
bool mayFollow(const QByteArray& link, const struct stat& info) {
  struct stat folder {};
  if (::stat(folderOf(link).constData(), &folder) != 0) return false;
  constexpr mode_t kOpenToAll = S_ISVTX | S_IWOTH;
  return (folder.st_mode & kOpenToAll) != kOpenToAll || info.st_uid == ::geteuid() || info.st_uid == folder.st_uid;
}

// As many links as the system follows in one name before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

// The file that writing `path` writes: a symbolic link is followed, through a chain of links and
// whether or not the last one names an existing file, and a relative link is read in the folder
// that holds the link. Nothing, with errno set, for a chain longer than the system follows (a
// loop among them) and for a link the system would not follow.
std::optional<QByteArray> writtenFile(QByteArray path) {
  for (int hops = 0;; ++hops) {
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    if (hops == kMaxLinks) {
      errno = ELOOP;
      return std::nullopt;
    }
    if (!mayFollow(path, info)) {
      errno = EACCES;
      return std::nullopt;
    }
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
}

// A hidden name of a save's new content: "." + the start of the file's name + the marker + the
// random digits + the end. No user names a file of their own so; the marker and the fixed count
// of digits are what the clean-up of killed saves goes by.
constexpr QByteArrayView kStagedMarker = ".journal-save-";
constexpr qsizetype kRandomDigits = 16;
constexpr QByteArrayView kStagedEnd = ".tmp";

// What the hidden names of `fileName` start with after their dot: the whole name where the
// hidden name fits the folder's limit of a name's bytes, else as much of it as fits, cut
// between two characters.
QByteArray stagedPrefix(const QByteArray& folder, const QByteArray& fileName) {
  const long limit = ::pathconf(folder.constData(), _PC_NAME_MAX);
  const qsizetype room = (limit > 0 ? limit : NAME_MAX) - 1 - kStagedMarker.size() - kRandomDigits - kStagedEnd.size();
  if (fileName.size() <= room) return fileName;
  qsizetype cut = std::max<qsizetype>(room, 0);
  while (cut > 0 && (static_cast<unsigned char>(fileName[cut]) & 0xC0) == 0x80) --cut;
  return fileName.left(cut);
}

QByteArray stagedName(const QByteArray& folder, const QByteArray& prefix, quint64 random) {
  return folder + "/." + prefix + kStagedMarker.toByteArray() +
         QByteArray::number(random, 16).rightJustified(kRandomDigits, '0') + kStagedEnd.toByteArray();
}

bool isStagedName(QByteArrayView entry, const QByteArray& prefix) {
  const qsizetype digitsAt = 1 + prefix.size() + kStagedMarker.size();
  if (entry.size() != digitsAt + kRandomDigits + kStagedEnd.size() || !entry.startsWith('.') ||
      entry.sliced(1, prefix.size()) != prefix ||
      entry.sliced(1 + prefix.size(), kStagedMarker.size()) != kStagedMarker || !entry.endsWith(kStagedEnd))
    return false;
  const QByteArrayView digits = entry.sliced(digitsAt, kRandomDigits);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes the new contents (temporary files) that saves of a file left beside it when they never
// ended (the program killed, the machine off). A save in progress holds its staged file's lock,
// so only files that nobody holds are taken, and only this user's or those of `owner`, the
// file's owner, which root, the system's manager, gives the new contents it writes for others.
void removeLeftovers(const QByteArray& folder, const QByteArray& prefix, uid_t owner) {
  DIR* dir = ::opendir(folder.constData());
  if (!dir) return;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (!isStagedName(entry->d_name, prefix)) continue;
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

// The names of a file's extended attributes; nothing, with errno set, when they cannot be read.
// A file system without attributes has none.
std::optional<std::vector<QByteArray>> attributeNames(int fd) {
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0 && errno == ENOTSUP) return std::vector<QByteArray>{};
    if (size < 0) return std::nullopt;
    QByteArray list(size, '\0');
    const ssize_t got = ::flistxattr(fd, list.data(), static_cast<std::size_t>(size));
    if (got < 0 && errno == ERANGE) continue;  // one was added meanwhile
    if (got < 0) return std::nullopt;
    std::vector<QByteArray> names;
    for (const QByteArray& name : list.left(got).split('\0'))
      if (!name.isEmpty()) names.push_back(name);
    return names;
  }
}

// One attribute's value; nothing, with errno set (ENODATA when the file has no such attribute).
std::optional<QByteArray> attributeValue(int fd, const QByteArray& name) {
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, name.constData(), nullptr, 0);
    if (size < 0) return std::nullopt;
    QByteArray value(size, '\0');
    const ssize_t got = ::fgetxattr(fd, name.constData(), value.data(), static_cast<std::size_t>(size));
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return std::nullopt;
    return value.left(got);
  }
}

// Gives `to` exactly the extended attributes of `from`, the ACL among them; false when one
// cannot be read, given or taken away.
bool copyAttributes(int from, int to) {
  const auto wanted = attributeNames(from);
  const auto present = attributeNames(to);
  if (!wanted || !present) return false;
  for (const QByteArray& name : *wanted) {
    const auto value = attributeValue(from, name);
    if (!value) return false;
    // What the new file already has (a label the system gives every file here) is not set
    // again: setting it may need rights that having it does not.
    if (attributeValue(to, name) == value) continue;
    if (::fsetxattr(to, name.constData(), value->constData(), static_cast<std::size_t>(value->size()), 0) != 0)
      return false;
  }
  for (const QByteArray& name : *present) {
    if (std::find(wanted->begin(), wanted->end(), name) == wanted->end() && ::fremovexattr(to, name.constData()) != 0)
      return false;
  }
  return true;
}

constexpr mode_t kPermissions = 0777;
constexpr mode_t kSpecialBits = 07000;  // set-user-id, set-group-id, sticky
constexpr mode_t kModeBits = kSpecialBits | kPermissions;

// The folder's own refusal of a new file from this user, as against a failure of the disk.
bool refusedByFolder(int error) { return error == EACCES || error == EPERM; }

// Gives the new file `to` all that the file `from` carries but the special bits, which a write
// would clear: owner, group, permissions and extended attributes. False when any of them cannot
// be given, as only root, the system's manager, may give a file away, and an ordinary user only
// one of their own groups.
bool carryOver(const struct stat& existing, int from, int to) {
  struct stat made {};
  if (::fstat(to, &made) != 0) return false;
  if ((made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) &&
      ::fchown(to, existing.st_uid, existing.st_gid) != 0)
    return false;
  // The permissions go after the owner, whose change may clear them.
  if (::fchmod(to, existing.st_mode & kPermissions) != 0 || !copyAttributes(from, to)) return false;
  return ::fstat(to, &made) == 0 && made.st_uid == existing.st_uid && made.st_gid == existing.st_gid &&
         (made.st_mode & kPermissions) == (existing.st_mode & kPermissions);
}

// Gives a written file its special bits back, which the system clears when anyone but root
// writes a file; false when the file does not have them after, as the system drops
// without a word what this user may not set, such as a set-group-id bit of another's group.
bool keepSpecialBits(mode_t wanted, int fd) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  if ((now.st_mode & kModeBits) == (wanted & kModeBits)) return true;
  return ::fchmod(fd, wanted & kModeBits) == 0 && ::fstat(fd, &now) == 0 &&
         (now.st_mode & kModeBits) == (wanted & kModeBits);
}

// A file with holes holds fewer bytes of blocks than its size.
bool hasHoles(const struct stat& file) { return file.st_blocks * 512LL < file.st_size; }

// The room a content of `size` bytes takes past what the file holds now, on a file system that
// cannot reserve it: its blocks, and the blocks that point to them on a file system that keeps
// such (as ext2 does). A file with holes holds fewer blocks than its size, and a write into a
// hole takes new ones, so all of the content's blocks count there.
unsigned long long growth(const struct stat& file, const struct statvfs& disk, qsizetype size) {
  const unsigned long long block = disk.f_frsize > 0 ? disk.f_frsize : 4096;
  const unsigned long long blocks = (static_cast<unsigned long long>(size) + block - 1) / block;
  const unsigned long long held = hasHoles(file) ? 0 : static_cast<unsigned long long>(file.st_blocks) * 512 / block;
  if (blocks <= held) return 0;
  const unsigned long long added = blocks - held;
  return (added + added / (block / 4) + 3) * block;
}

// Whether a file system that cannot reserve has the room for the content. One that reports no
// size at all (ramfs, some FUSE ones) cannot say, and is not asked; root, the system's manager,
// may use the blocks the file system keeps back from ordinary users.
bool hasRoom(const struct stat& file, const struct statvfs& disk, qsizetype size) {
  if (disk.f_blocks == 0) return true;
  const unsigned long long free = ::geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
  return growth(file, disk, size) <= free * disk.f_frsize;
}

WriteResult succeeded(const QString& path) {
  WriteResult result;
  result.path = path;
  return result;
}

int systemOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

quint64 systemRandom() { return QRandomGenerator::system()->generate64(); }

// Another program's hold on the file, its lock or a lease that it or a file server has on it, is
// waited for this long and no longer: a save that waited for ever would freeze the window, and
// the system's own wait for a lease's holder is 45 seconds.
constexpr auto kHoldWait = std::chrono::seconds(1);
constexpr auto kHoldRetry = std::chrono::milliseconds(20);

// Tries `attempt` again while it fails with EWOULDBLOCK, the file held elsewhere, for about a
// second; false when the hold outlasted the wait. Any other answer ends the wait: success, or a
// failure with errno set.
template <typename Attempt>
bool withinTheWait(Attempt attempt) {
  const auto deadline = std::chrono::steady_clock::now() + kHoldWait;
  for (;;) {
    if (attempt()) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kHoldRetry);
  }
}

// The holes (start, length) in the first `size` bytes of a file: a reservation fills them with
// blocks, which cutting the file to its size does not give back.
std::vector<std::pair<off_t, off_t>> holesWithin(int fd, off_t size) {
  std::vector<std::pair<off_t, off_t>> holes;
  for (off_t at = 0; at < size;) {
    const off_t hole = ::lseek(fd, at, SEEK_HOLE);
    if (hole < 0 || hole >= size) break;
    const off_t data = ::lseek(fd, hole, SEEK_DATA);
    const off_t end = data < 0 ? size : std::min(data, size);
    holes.emplace_back(hole, end - hole);
    at = end;
  }
  return holes;
}

// A file mounted over another, as containers mount a settings file (`mount --bind`): its name
// cannot be renamed over.
bool isMountRoot(int fd) {
  struct statx info {};
  return ::statx(fd, "", AT_EMPTY_PATH, 0, &info) == 0 && (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
         (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

constexpr const char* kOwnDescriptors = "/proc/self/fd";

}  // namespace

const WriterCalls& WriterCalls::system() {
  static const WriterCalls calls{systemOpen,  ::write,     ::fsync,    ::close,     ::rename,
                                 ::fallocate, ::ftruncate, ::fstatvfs, systemRandom};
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

// Blocks the reservation took go back to the disk: ext4 keeps those of a reservation that failed
// part way, and any file system those of one never used. Those past the file's own size go with
// a cut; those in the file's holes, where no byte was written, are punched out again. The file's
// lock is still held, so no other program's bytes past the end are cut. A file whose bytes are
// as they were gets back its modification time, which the reservation and the cut may set (the
// system lets only the file's owner and root set it); one the save changed part way keeps the
// time the system gave it, so that backup and build tools see the change.
void FileReplacement::giveBackReserved() {
  if (m_file < 0 || !m_reserved) return;
  m_reserved = false;
  if (!m_written)
    for (const auto& [start, length] : m_holes)
      ::fallocate(m_file, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, start, length);
  struct stat now {};
  if (::fstat(m_file, &now) == 0 && now.st_blocks > m_before.st_blocks) ::ftruncate(m_file, now.st_size);
  if (m_written) return;
  const timespec times[] = {{0, UTIME_OMIT}, m_before.st_mtim};
  ::futimens(m_file, times);
}

void FileReplacement::discard() {
  // The name goes before the lock, so no other save takes it for a leftover meanwhile.
  dropStaged();
  giveBackReserved();
  if (m_file >= 0) ::close(m_file);
  m_file = -1;
  m_content.clear();
  m_holes.clear();
  m_way = Way::None;
  m_written = false;
}

WriteResult FileReplacement::failed(int errorNumber) {
  return refused(Failure::FileNotWritten, systemReason(errorNumber));
}

WriteResult FileReplacement::refused(Failure failure, const QString& why) {
  discard();
  return WriteResult::failedWith(why, m_path, failure,
                                 failure == Failure::FolderRefusedFile ? QFile::decodeName(m_folder) : QString());
}

// A FIFO, a device or a socket is the system's, not a file of the user's: it is never replaced
// by one, and it is not opened, which could wait for a reader for ever.
WriteResult FileReplacement::refusedAsNotAFile(mode_t mode) {
  const Failure what = S_ISFIFO(mode)   ? Failure::FileIsFifo
                       : S_ISSOCK(mode) ? Failure::FileIsSocket
                                        : Failure::FileIsDevice;
  return refused(Failure::FileRefused, failureText(what));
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
  if (!answered) return refused(Failure::FileRefused, failureText(Failure::FileHeldElsewhere));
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
  if (m_before.st_nlink != 1 || isMountRoot(m_file)) return intoTheFile(bytes);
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
  if (!withinTheWait([fd] { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }))
    return refused(Failure::FileRefused, failureText(Failure::FileHeldElsewhere));
  // What was opened may have lost its name while the save waited for the lock.
  if (!stillNamed()) {
    m_renamedMeanwhile = true;
    return refused(Failure::FileRefused, failureText(Failure::FileChangedMeanwhile));
  }
  if (::fstat(m_file, &m_before) != 0) return failed(errno);
  return reserve(bytes.size());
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

// Takes the room for the whole content now, so that a disk, quota or file size limit that has
// none refuses before a byte of the file changes. A file system that cannot reserve (ext2, some
// network ones) is asked how much room it has free instead.
WriteResult FileReplacement::reserve(qsizetype size) {
  if (size == 0) return succeeded(m_path);
  if (hasHoles(m_before)) m_holes = holesWithin(m_file, std::min<off_t>(size, m_before.st_size));
  m_reserved = true;
  int reserved = 0;
  do {
    reserved = m_calls.fallocate(m_file, FALLOC_FL_KEEP_SIZE, 0, size);
  } while (reserved != 0 && errno == EINTR);
  if (reserved == 0) return succeeded(m_path);
  if (errno != EOPNOTSUPP && errno != ENOSYS) return failed(errno);
  struct statvfs disk {};
  if (m_calls.fstatvfs(m_file, &disk) == 0 && !hasRoom(m_before, disk, size)) return failed(ENOSPC);
  return succeeded(m_path);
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
  if (!stillNamed()) return refused(Failure::FileRefused, failureText(Failure::FileChangedMeanwhile));
  if (::lseek(m_file, 0, SEEK_SET) != 0) return failed(errno);
  m_written = true;
  if (!writeAll(m_calls, m_file, m_content) || m_calls.ftruncate(m_file, m_content.size()) != 0) return failed(errno);
  // The owner's special bits, cleared by the write, are given back; another's cannot be.
  if ((m_before.st_mode & kSpecialBits) != 0) keepSpecialBits(m_before.st_mode, m_file);
  if (m_calls.fsync(m_file) != 0) return failed(errno);
  m_reserved = false;  // the content is in the file: its room is its own now
  const int fd = m_file;
  m_file = -1;  // the checked close below lets go of the lock
  if (m_calls.close(fd) != 0) return failed(errno);
  discard();
  removeLeftovers(m_folder, m_prefix, ::geteuid());
  return succeeded(m_path);
}

}  // namespace platform
