#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace testing_support {

// The transfer as the panel sees it, written apart from the receiver so that the two check each
// other: a frame is 55 7F, the block index (2 bytes), 128 bytes of the image and a CRC-8/MAXIM
// of the 132 bytes before it; the PC answers each good one with AA FD 0F index 00 CRC.
constexpr std::size_t kPanelFrameSize = 133;
constexpr std::size_t kPanelBlockSize = 128;
constexpr int kPanelBlocks = 125;

using PanelFrame = std::array<std::uint8_t, kPanelFrameSize>;
using PanelAck = std::array<std::uint8_t, 6>;

std::uint8_t panelCrc8(std::span<const std::uint8_t> bytes);
// Block `block` of the image (zero beyond its end); a bad CRC when `corruptCrc`.
PanelFrame panelFrame(std::span<const std::uint8_t> image, int block, bool corruptCrc = false);
PanelAck expectedAck(int block);

// A 16000-byte image with the event count n in its first two bytes (big-endian) and a
// recognisable pattern elsewhere.
std::vector<std::uint8_t> panelImage(int eventCount);

}  // namespace testing_support
