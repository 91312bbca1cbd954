#include "platform/writer/Room.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QFile>
#include <QList>
#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "platform/writer/FileReplacement.h"

namespace platform::writer {

namespace {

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

// Whether the file system takes this process for root, the system's manager, who may use the
// blocks it keeps back from ordinary users. Root of a user namespace (a rootless container) is
// root here and an ordinary user to the file system: its user is what the namespace maps it to.
// Where the map cannot be read, root is taken at its word.
bool isTheSystemsRoot() {
  const uid_t user = ::geteuid();
  if (user != 0) return false;
  QFile map(QStringLiteral("/proc/self/uid_map"));
  if (!map.open(QIODevice::ReadOnly)) return true;
  for (const QByteArray& line : map.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() != 3) continue;
    const qulonglong inside = fields[0].toULongLong();
    const qulonglong outside = fields[1].toULongLong();
    const qulonglong count = fields[2].toULongLong();
    if (user >= inside && user - inside < count) return outside + (user - inside) == 0;
  }
  return false;
}

// Whether a file system that cannot reserve reports the room for the content free. One that
// reports no size at all (ramfs, some FUSE ones) cannot say, and is not asked. The figure is the
// whole file system's: a quota, another program filling the disk meanwhile or a file server's
// own rules may leave less, so it only refuses early; the order of the writes keeps the old bytes.
bool hasRoom(const struct stat& file, const struct statvfs& disk, qsizetype size) {
  if (disk.f_blocks == 0) return true;
  const unsigned long long free = isTheSystemsRoot() ? disk.f_bfree : disk.f_bavail;
  return growth(file, disk, size) <= free * disk.f_frsize;
}

// The holes (start, length) in the first `size` bytes of a file: bytes written there, and a
// reservation, take new blocks, which cutting the file to its size does not give back.
Room::Holes holesWithin(int fd, off_t size) {
  Room::Holes holes;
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

// Writes `length` bytes of `content` from `start` at their place in the file; false with errno set.
bool writeAt(const WriterCalls& calls, int fd, QByteArrayView content, off_t start, off_t length) {
  return ::lseek(fd, start, SEEK_SET) == start && writeAll(calls, fd, content.sliced(start, length));
}

// Puts zeros back where a hole was, whose blocks cannot be given back on this file system; the
// blocks are there, so no new one is needed. False when the bytes could not be put back.
bool zeroFill(int fd, off_t start, off_t length) {
  const QByteArray zeros(static_cast<qsizetype>(std::min<off_t>(length, 1 << 16)), '\0');
  for (off_t at = start; at < start + length;) {
    const ssize_t n = ::pwrite(fd, zeros.constData(),
                               static_cast<std::size_t>(std::min<off_t>(zeros.size(), start + length - at)), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
  }
  return true;
}

}  // namespace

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

int Room::reserve(const WriterCalls& calls, int fd, const struct stat& before, qsizetype size) {
  if (size == 0) return 0;
  m_holes = holesWithin(fd, std::min<off_t>(size, before.st_size));
  m_reserved = true;
  int reserved = 0;
  do {
    reserved = calls.fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size);
  } while (reserved != 0 && errno == EINTR);
  if (reserved == 0) return 0;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return errno;
  struct statvfs disk {};
  if (calls.fstatvfs(fd, &disk) == 0 && !hasRoom(before, disk, size)) return ENOSPC;
  return 0;
}

// Where nothing could be reserved, a write that needs a block the disk, the quota or the file
// server does not have fails, whatever room the file system reported; every such write comes
// before any old byte is overwritten, so that its failure leaves the file as it was. Bytes that
// go into a hole or past the end take new blocks: they go first, and are synced, since a file
// server reports a full quota at the sync, not at the write. The old bytes come last, and take
// no new block where the file system writes in place.
int Room::write(const WriterCalls& calls, int fd, const struct stat& before, QByteArrayView content) {
  const off_t old = before.st_size;
  const off_t size = content.size();
  if (!m_holes.empty() || size > old) {
    m_filled = true;
    for (const auto& [start, length] : m_holes)
      if (!writeAt(calls, fd, content, start, length)) return errno;
    if (size > old) {
      m_end = size;
      if (!writeAt(calls, fd, content, old, size - old)) return errno;
    }
    if (calls.fsync(fd) != 0) return errno;
  }
  m_written = true;
  off_t at = 0;
  const off_t overwritten = std::min(size, old);
  for (const auto& [start, length] : m_holes) {
    if (!writeAt(calls, fd, content, at, start - at)) return errno;
    at = start + length;
  }
  if (!writeAt(calls, fd, content, at, overwritten - at)) return errno;
  return calls.ftruncate(fd, size) == 0 ? 0 : errno;
}

// Blocks the reservation took go back to the disk: ext4 keeps those of a reservation that failed
// part way, and any file system those of one never used. Where no old byte was written, the file
// is cut back to its old size, and its holes are punched out again (or, where the file system
// cannot punch, the bytes written into them are put back as zeros); else the blocks past its new
// size go with a cut. The file's lock is still held, so no other program's bytes past the end
// are cut. A file whose bytes are as they were gets back its modification time, which the
// reservation, the writes and the cut may set (the system lets only the file's owner and root
// set it); one the save changed part way keeps the time the system gave it, so that backup and
// build tools see the change.
void Room::giveBack(int fd, const struct stat& before) const {
  if (!m_reserved) return;
  bool asItWas = !m_written;
  if (asItWas)
    for (const auto& [start, length] : m_holes)
      if (::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, start, length) != 0 && m_filled)
        asItWas = zeroFill(fd, start, length) && asItWas;
  struct stat now {};
  if (::fstat(fd, &now) == 0) {
    // Only what this save wrote past the end is cut, not what a program that takes no lock
    // appended beyond it.
    const bool grownByThisSave = now.st_size > before.st_size && now.st_size <= m_end;
    const off_t size = !m_written && grownByThisSave ? before.st_size : now.st_size;
    if (size != now.st_size || now.st_blocks > before.st_blocks) ::ftruncate(fd, size);
    if (size > before.st_size) asItWas = false;
  }
  if (!asItWas) return;
  const timespec times[] = {{0, UTIME_OMIT}, before.st_mtim};
  ::futimens(fd, times);
}

}  // namespace platform::writer
