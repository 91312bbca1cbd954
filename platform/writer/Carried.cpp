#include "platform/writer/Carried.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QByteArray>
#include <QByteArrayList>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

namespace platform::writer {

namespace {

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

}  // namespace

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

bool keepSpecialBits(mode_t wanted, int fd) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  if ((now.st_mode & kModeBits) == (wanted & kModeBits)) return true;
  return ::fchmod(fd, wanted & kModeBits) == 0 && ::fstat(fd, &now) == 0 &&
         (now.st_mode & kModeBits) == (wanted & kModeBits);
}

}  // namespace platform::writer
