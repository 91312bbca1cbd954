/*
 * Reorders a downloaded journal buffer in place so that the oldest record, named by the journal
 * vector, comes first.
 */
#include "station/decode/JournalRing.h"

#include <algorithm>

namespace station {

void rotateToOldestFirst(std::vector<std::uint8_t>& items, std::uint32_t journalVector, std::size_t recordSize) {
  // Guards the division below.
  if (recordSize == 0) return;
  const std::size_t first = oldestRecordIndex(items.size() / recordSize, journalVector);
  std::rotate(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(first * recordSize), items.end());
}

}  // namespace station
