#pragma once

#include <QByteArray>

namespace platform {
struct WriterCalls;
}

// Files mounted over others, which the writer cannot rename over.
namespace platform::writer {

// Whether the open file `fd`, whose folder is `folder`, is mounted over another, as containers
// mount a settings file (`mount --bind`): its name cannot be renamed over.
bool isMountRoot(const WriterCalls& calls, int fd, const QByteArray& folder);

}  // namespace platform::writer
