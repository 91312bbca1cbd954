#include "platform/writer/Mounts.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace platform::writer {

bool isMountRoot(int fd) {
  struct statx info {};
  return ::statx(fd, "", AT_EMPTY_PATH, 0, &info) == 0 && (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
         (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

}  // namespace platform::writer
