#pragma once

#include <sys/types.h>

#include <QByteArray>

// The hidden names under which a save's new content (its temporary file) may stand beside the
// file, and the clean-up of what saves that never ended left under them.
namespace platform::writer {

// What the hidden names of `fileName` start with after their dot: the whole name where the
// hidden name fits the folder's limit of a name's bytes, else as much of it as fits, cut
// between two characters.
QByteArray stagedPrefix(const QByteArray& folder, const QByteArray& fileName);

// A hidden name in `folder` of a save's new content: "." + `prefix` + ".journal-save-" + 16 hex
// digits of `random` + ".tmp".
QByteArray stagedName(const QByteArray& folder, const QByteArray& prefix, quint64 random);

// Removes the new contents (temporary files) that saves of a file left beside it when they never
// ended (the program killed, the machine off). A save in progress holds its staged file's lock,
// so only files that nobody holds are taken, and only this user's or those of `owner`, the
// file's owner, which root, the system's manager, gives the new contents it writes for others.
void removeLeftovers(const QByteArray& folder, const QByteArray& prefix, uid_t owner);

}  // namespace platform::writer
