#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <QByteArrayView>
#include <utility>
#include <vector>

namespace platform {
struct WriterCalls;
}

// The room a content takes on the disk when it is written into the file itself.
namespace platform::writer {

// Writes all bytes; false with errno set when the system takes fewer.
bool writeAll(const WriterCalls& calls, int fd, QByteArrayView bytes);

// The room of one save into the file itself: taken before a byte of the file changes, and given
// back when the save does not end.
class Room {
 public:
  using Holes = std::vector<std::pair<off_t, off_t>>;  // (start, length) of each

  // Takes the room for a content of `size` bytes in the open file `fd`, which was `before`, so
  // that a disk, quota or file size limit that has none refuses before a byte of the file
  // changes. A file system that cannot reserve (ext2, some network ones) is asked how much room
  // it has free instead. 0, or the system's reason for the refusal.
  int reserve(const WriterCalls& calls, int fd, const struct stat& before, qsizetype size);
  // Writes `content` into the open file `fd`, which was `before`, and cuts the file to its length:
  // first the bytes that take new blocks, synced, then those over the old bytes. 0, or the
  // system's reason for the failure; where none of the old bytes was written yet, giveBack
  // puts the file back as it was.
  int write(const WriterCalls& calls, int fd, const struct stat& before, QByteArrayView content);
  // Gives back to the disk what the reservation took and the save did not use, in the open file
  // `fd` that was `before`.
  void giveBack(int fd, const struct stat& before) const;

 private:
  bool m_reserved = false;  // room was asked for the content
  Holes m_holes;            // the file's holes under the content, which the reservation and the content fill
  bool m_filled = false;    // bytes went into the holes or past the end
  off_t m_end = 0;          // how far past the old end they may have reached
  bool m_written = false;   // an old byte of the file may have been written
};

}  // namespace platform::writer
