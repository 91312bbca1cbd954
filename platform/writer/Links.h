#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <optional>

// How the writer reaches the file a name leads to: through its links, as the system follows
// them with its protection on.
namespace platform::writer {

// The folder part of `path` ("." for a bare name).
QByteArray folderOf(const QByteArray& path);
// The last part of `path`.
QByteArray fileNameOf(const QByteArray& path);

bool sameFile(const struct stat& a, const struct stat& b);

// The file that writing `path` writes: a symbolic link is followed, through a chain of links and
// whether or not the last one names an existing file, and a relative link is read in the folder
// that holds the link. Nothing, with errno set, for a chain longer than the system follows (a
// loop among them) and for a link the system would not follow.
std::optional<QByteArray> writtenFile(QByteArray path);

}  // namespace platform::writer
