#include "platform/writer/HiddenNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArrayView>
#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/writer/Links.h"

namespace platform::writer {

namespace {

// A hidden name of a save's new content: "." + the start of the file's name + the marker + the
// random digits + the end. No user names a file of their own so; the marker and the fixed count
// of digits are what the clean-up of killed saves goes by.
constexpr QByteArrayView kStagedMarker = ".journal-save-";
constexpr qsizetype kRandomDigits = 16;
constexpr QByteArrayView kStagedEnd = ".tmp";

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

}  // namespace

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

}  // namespace platform::writer
