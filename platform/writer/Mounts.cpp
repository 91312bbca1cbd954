#include "platform/writer/Mounts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <optional>

#include "platform/writer/FileReplacement.h"

namespace platform::writer {

namespace {

// The mount that the open file or folder `fd` lies on: from its file handle, or, on a file
// system that gives none, from what the system says of the descriptor.
std::optional<int> mountOf(int fd) {
  alignas(file_handle) unsigned char room[sizeof(file_handle) + MAX_HANDLE_SZ] = {};
  auto* handle = reinterpret_cast<file_handle*>(room);
  handle->handle_bytes = MAX_HANDLE_SZ;
  int mount = 0;
  // A handle larger than the room given still names its mount.
  if (::name_to_handle_at(fd, "", handle, &mount, AT_EMPTY_PATH) == 0 || errno == EOVERFLOW) return mount;
  QFile info(QStringLiteral("/proc/self/fdinfo/%1").arg(fd));
  if (!info.open(QIODevice::ReadOnly)) return std::nullopt;
  for (const QByteArray& line : info.readAll().split('\n'))
    if (line.startsWith("mnt_id:")) return line.mid(7).trimmed().toInt();
  return std::nullopt;
}

}  // namespace

bool isMountRoot(const WriterCalls& calls, int fd, const QByteArray& folder) {
  struct statx info {};
  if (calls.statx(fd, "", AT_EMPTY_PATH, 0, &info) == 0 && (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0)
    return (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  // Kernels before 5.8 do not say so: a file mounted over another lies on another mount than the
  // folder that holds its name.
  const int dir = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  const std::optional<int> fileMount = mountOf(fd);
  const std::optional<int> folderMount = mountOf(dir);
  ::close(dir);
  return fileMount && folderMount && *fileMount != *folderMount;
}

}  // namespace platform::writer
