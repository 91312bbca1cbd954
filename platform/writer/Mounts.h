#pragma once

// Files mounted over others, which the writer cannot rename over.
namespace platform::writer {

// Whether the open file `fd` is mounted over another, as containers mount a settings file
// (`mount --bind`): its name cannot be renamed over.
bool isMountRoot(int fd);

}  // namespace platform::writer
