#include "platform/writer/Links.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>

namespace platform::writer {

QByteArray folderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return ".";
  return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray fileNameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

namespace {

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

}  // namespace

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

}  // namespace platform::writer
