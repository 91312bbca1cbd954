/*
 * Computes the frames' CRC-8 through a table built at compile time. It also builds the six-byte
 * block acknowledgement and sizes a reception from the event count.
 */
#include "desk/link/JournalProtocol.h"

#include <algorithm>

namespace desk::reception {

namespace {

// Each entry is one byte run through eight reflected shift-and-xor steps with 0x8C.
constexpr std::array<std::uint8_t, 256> makeCrcTable() {
  std::array<std::uint8_t, 256> table{};
  for (int value = 0; value < 256; ++value) {
    auto crc = static_cast<std::uint8_t>(value);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 1) ? static_cast<std::uint8_t>((crc >> 1) ^ 0x8C) : static_cast<std::uint8_t>(crc >> 1);
    table[static_cast<std::size_t>(value)] = crc;
  }
  return table;
}

constexpr auto kCrcTable = makeCrcTable();

}  // namespace

// Empty input gives 0.
std::uint8_t Crc8(std::span<const std::uint8_t> bytes) {
  std::uint8_t crc = 0;
  for (std::uint8_t byte : bytes) crc = kCrcTable[crc ^ byte];
  return crc;
}

BlockAck makeBlockAck(int blockIndex) {
  BlockAck ack{0xAA, 0xFD, 0x0F, static_cast<std::uint8_t>(blockIndex & 0xFF), 0x00, 0};
  ack[5] = Crc8(std::span(ack).first(5));
  return ack;
}

// For example, 100 events need 17 blocks, 960 give 125 and so 124, and 1000 give 130 and are
// capped at 125.
int blocksNeeded(int eventCount) {
  int blocks = eventCount / 8 + 5;
  if (blocks == 125) blocks = 124;
  return std::min(blocks, kMaxBlocks);
}

}  // namespace desk::reception
