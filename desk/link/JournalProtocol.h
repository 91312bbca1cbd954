#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace desk::reception {

// A JournalBlock frame: 0x55 0x7F, two bytes the PC does not interpret, 128 bytes of the image,
// and the CRC-8 of everything before it.
inline constexpr std::size_t kFrameSize = 133;
inline constexpr std::uint8_t kFrameLead = 0x55;
inline constexpr std::uint8_t kFrameSecond = 0x7F;
inline constexpr std::size_t kPayloadOffset = 4;
inline constexpr std::size_t kPayloadSize = 128;
inline constexpr std::size_t kCrcOffset = kFrameSize - 1;

inline constexpr std::size_t kImageSize = 16000;
inline constexpr int kMaxBlocks = static_cast<int>(kImageSize / kPayloadSize);  // 125

// Bytes read while hunting for a frame start before the panel counts as silent.
inline constexpr int kFirstHuntLimit = 800;
inline constexpr int kLaterHuntLimit = 300;

inline constexpr std::size_t kAckSize = 6;
using BlockAck = std::array<std::uint8_t, kAckSize>;

// CRC-8/MAXIM (Dallas 1-Wire): polynomial x^8 + x^5 + x^4 + 1, reflected, initial 0.
std::uint8_t Crc8(std::span<const std::uint8_t> bytes);

// AA FD 0F, the index of the block just stored (low 8 bits), 00, CRC-8 of the five.
BlockAck makeBlockAck(int blockIndex);

// The blocks a reception needs for an event count of n: n / 8 + 5, where 125 counts as 124;
// never more than the image holds.
int blocksNeeded(int eventCount);

}  // namespace desk::reception
