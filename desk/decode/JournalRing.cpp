/*
 * Orders journal ring positions from rotation modulo count, dropping positions at or beyond those
 * received, and counts the leading stamps that are not earlier than the last one.
 */
#include "desk/decode/JournalRing.h"

namespace desk {

std::size_t ringStart(std::size_t count, std::size_t rotation) { return count == 0 ? 0 : rotation % count; }

std::vector<std::size_t> ringOrder(std::size_t count, std::size_t rotation, std::size_t available) {
  std::vector<std::size_t> order;
  order.reserve(std::min(count, available));
  const std::size_t start = ringStart(count, rotation);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t position = (start + i) % count;
    if (position < available) order.push_back(position);
  }
  return order;
}

std::size_t leadingNotEarlierThanLast(std::span<const EventStamp> stamps) {
  if (stamps.size() < 2) return 0;
  const EventStamp& last = stamps.back();
  std::size_t moved = 0;
  while (moved + 1 < stamps.size() && !(stamps[moved] < last)) ++moved;
  return moved;
}

}  // namespace desk
