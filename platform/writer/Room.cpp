#include "platform/writer/Room.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "platform/TextFile.h"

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

// Whether a file system that cannot reserve has the room for the content. One that reports no
// size at all (ramfs, some FUSE ones) cannot say, and is not asked; root, the system's manager,
// may use the blocks the file system keeps back from ordinary users.
bool hasRoom(const struct stat& file, const struct statvfs& disk, qsizetype size) {
  if (disk.f_blocks == 0) return true;
  const unsigned long long free = ::geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
  return growth(file, disk, size) <= free * disk.f_frsize;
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
  if (hasHoles(before)) m_holes = holesWithin(fd, std::min<off_t>(size, before.st_size));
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

// Blocks the reservation took go back to the disk: ext4 keeps those of a reservation that failed
// part way, and any file system those of one never used. Those past the file's own size go with
// a cut; those in the file's holes, where no byte was written, are punched out again. The file's
// lock is still held, so no other program's bytes past the end are cut. A file whose bytes are
// as they were gets back its modification time, which the reservation and the cut may set (the
// system lets only the file's owner and root set it); one the save changed part way keeps the
// time the system gave it, so that backup and build tools see the change.
void Room::giveBack(int fd, const struct stat& before) {
  const bool reserved = m_reserved;
  const bool written = m_written;
  const std::vector<std::pair<off_t, off_t>> holes = std::move(m_holes);
  *this = {};
  if (!reserved) return;
  if (!written)
    for (const auto& [start, length] : holes)
      ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, start, length);
  struct stat now {};
  if (::fstat(fd, &now) == 0 && now.st_blocks > before.st_blocks) ::ftruncate(fd, now.st_size);
  if (written) return;
  const timespec times[] = {{0, UTIME_OMIT}, before.st_mtim};
  ::futimens(fd, times);
}

}  // namespace platform::writer
