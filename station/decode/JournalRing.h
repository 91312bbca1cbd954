#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The journal on the device is a ring of records; the journal vector names the oldest one.
namespace station {

// The record that is shown first: the journal vector when it names a record of the journal,
// otherwise record 0. An empty journal has no record to name, so every vector gives 0; a full
// ring written round names its oldest record by the vector. A vector at or past the record count
// names no record and leaves the order as the device stored it.
constexpr std::size_t oldestRecordIndex(std::size_t recordCount, std::uint32_t journalVector) {
  return journalVector < recordCount ? journalVector : 0;
}

// Puts the journal in shown order, in place: the items from the oldest record to the end come
// first, then those before it, each part in its order. `recordSize` items make one record; a
// vector that names no record (see oldestRecordIndex) moves nothing.
void rotateToOldestFirst(std::vector<std::uint8_t>& items, std::uint32_t journalVector, std::size_t recordSize);

}  // namespace station
