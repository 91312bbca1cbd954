#pragma once

#include <sys/stat.h>
#include <sys/types.h>

// What a file carries besides its bytes (owner, group, permissions, the set-id bits, extended
// attributes with the ACL among them), given to the new file that takes its place.
namespace platform::writer {

inline constexpr mode_t kPermissions = 0777;
inline constexpr mode_t kSpecialBits = 07000;  // set-user-id, set-group-id, sticky
inline constexpr mode_t kModeBits = kSpecialBits | kPermissions;

// Gives the new file `to` all that the file `from` carries but the special bits, which a write
// would clear: owner, group, permissions and extended attributes. False when any of them cannot
// be given, as only root, the system's manager, may give a file away, and an ordinary user only
// one of their own groups.
bool carryOver(const struct stat& existing, int from, int to);

// Gives a written file its special bits back, which the system clears when anyone but root
// writes a file; false when the file does not have them after, as the system drops
// without a word what this user may not set, such as a set-group-id bit of another's group.
bool keepSpecialBits(mode_t wanted, int fd);

}  // namespace platform::writer
