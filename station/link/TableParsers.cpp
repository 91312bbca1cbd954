/*
 * Turns the bytes of the downloaded device tables into names, 16-bit words and device entries.
 */
#include "station/link/TableParsers.h"

#include <algorithm>

#include "platform/Cp1251.h"
#include "station/link/Frames.h"

namespace station {

std::optional<QStringList> ParseSectionNames(std::span<const std::uint8_t> table) {
  // For example, the bytes 41 00 42 00 43 give two names, and the trailing 43 is dropped.
  if (std::find(table.begin(), table.end(), 0) == table.end()) return std::nullopt;
  QStringList names;
  QByteArray name;
  for (std::uint8_t b : table) {
    if (b == 0) {
      names.append(platform::decodeCp1251(name));
      name.clear();
    } else {
      name.append(static_cast<char>(b));
    }
  }
  return names;
}

std::vector<std::int32_t> ParseSectionPointers(std::span<const std::uint8_t> table) {
  std::vector<std::int32_t> words;
  words.reserve(table.size() / 2);
  // The bytes 34 12 give 0x1234, which is 4660.
  for (std::size_t i = 0; i + 1 < table.size(); i += 2) words.push_back(frames::MakeWord16(table[i], table[i + 1]));
  return words;
}

std::uint16_t ParseJournalVector(std::span<const std::uint8_t> table) {
  // A one-byte table 05 gives 5.
  const std::uint8_t low = table.size() > 0 ? table[0] : 0;
  const std::uint8_t high = table.size() > 1 ? table[1] : 0;
  return static_cast<std::uint16_t>(frames::MakeWord16(low, high));
}

std::vector<RegisteredDevice> ParseRegisteredDevices(std::span<const std::uint8_t> table) {
  std::vector<RegisteredDevice> devices;
  devices.reserve(table.size() / 2);
  // The bytes 03 07 give Number 3 and Type 7.
  for (std::size_t i = 0; i + 1 < table.size(); i += 2) devices.push_back(RegisteredDevice{table[i], table[i + 1]});
  return devices;
}

}  // namespace station
