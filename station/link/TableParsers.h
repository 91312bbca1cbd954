#pragma once

#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "station/link/LinkTypes.h"

// The parsers of the downloaded device tables. Each takes the bytes of one table.
namespace station {

// One name per 0 byte, code page 1251; bytes after the last 0 belong to no name. No 0 byte at
// all: no names (nullopt), so the caller can say so.
std::optional<QStringList> ParseSectionNames(std::span<const std::uint8_t> table);

// One 16-bit word (low byte first) per byte pair; an odd last byte is ignored.
std::vector<std::int32_t> ParseSectionPointers(std::span<const std::uint8_t> table);

// The first 16-bit word, low byte first; a missing byte counts as 0.
std::uint16_t ParseJournalVector(std::span<const std::uint8_t> table);

// One (number, type) entry per byte pair; an odd last byte is ignored.
std::vector<RegisteredDevice> ParseRegisteredDevices(std::span<const std::uint8_t> table);

}  // namespace station
