#pragma once

#include <cstdint>
#include <span>

namespace station {

// The device frames' CRC-16: start 0xFFFF, reflected polynomial 0xA001, no final XOR
// (the MODBUS form). On the wire it follows the bytes it covers, low byte first.
constexpr std::uint16_t kCrcStart = 0xFFFF;

constexpr std::uint16_t Crc16Update(std::uint16_t crc, std::uint8_t b) {
  for (int bit = 0; bit < 8; ++bit) {
    crc = ((b ^ crc) & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    b = static_cast<std::uint8_t>(b >> 1);
  }
  return crc;
}

constexpr std::uint16_t crc16(std::span<const std::uint8_t> bytes) {
  std::uint16_t crc = kCrcStart;
  for (std::uint8_t b : bytes) crc = Crc16Update(crc, b);
  return crc;
}

}  // namespace station
