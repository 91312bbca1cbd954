#pragma once

#include <compare>
#include <cstddef>
#include <span>
#include <vector>

namespace desk {

// The panel keeps its journal as a ring; these helpers turn ring positions into the order
// oldest first. Every rule for an empty or a full ring is stated here and nowhere else.

// Where the oldest record of a ring of `count` records stands when the panel reports
// `rotation`: rotation mod count; 0 for an empty ring.
std::size_t ringStart(std::size_t count, std::size_t rotation);

// The ring positions 0..count-1 read from ringStart onwards (a left rotation), keeping only
// the positions below `available` (the records that were actually received).
std::vector<std::size_t> ringOrder(std::size_t count, std::size_t rotation, std::size_t available);

// An event's time stamp, compared year first.
struct EventStamp {
  unsigned year = 0;
  unsigned month = 0;
  unsigned day = 0;
  unsigned hours = 0;
  unsigned minutes = 0;
  unsigned seconds = 0;
  auto operator<=>(const EventStamp&) const = default;
};

// How many leading rows are not earlier than the last row, so that moving them behind it
// brings the oldest event to the top. The last row is never compared with itself: at most
// size - 1 rows move, and an empty or one-row list moves nothing.
std::size_t leadingNotEarlierThanLast(std::span<const EventStamp> stamps);

}  // namespace desk
