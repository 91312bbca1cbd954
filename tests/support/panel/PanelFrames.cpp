/*
 * Builds the panel's frames, its expected acknowledgements and a test image from the layout the
 * header sets out.
 */
#include "support/panel/PanelFrames.h"

#include <algorithm>

namespace testing_support {

std::uint8_t panelCrc8(std::span<const std::uint8_t> bytes) {
  // Bit by bit, x^8 + x^5 + x^4 + 1 reflected (0x8C), initial value 0.
  std::uint8_t crc = 0;
  for (std::uint8_t byte : bytes) {
    for (int bit = 0; bit < 8; ++bit) {
      const bool mix = ((crc ^ byte) & 1) != 0;
      crc = static_cast<std::uint8_t>(crc >> 1);
      if (mix) crc ^= 0x8C;
      byte = static_cast<std::uint8_t>(byte >> 1);
    }
  }
  return crc;
}

PanelFrame panelFrame(std::span<const std::uint8_t> image, int block, bool corruptCrc) {
  PanelFrame frame{};
  frame[0] = 0x55;
  frame[1] = 0x7F;
  frame[2] = static_cast<std::uint8_t>(block >> 8);
  frame[3] = static_cast<std::uint8_t>(block);
  const std::size_t from = static_cast<std::size_t>(block) * kPanelBlockSize;
  // Bytes past the image stay zero from frame{}; a 16000-byte image fills all 125 blocks exactly.
  if (from < image.size()) {
    const std::size_t count = std::min(kPanelBlockSize, image.size() - from);
    std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(from), count, frame.begin() + 4);
  }
  frame[132] = panelCrc8(std::span(frame).first(132));
  // XOR with a non-zero constant always changes the CRC byte, so the frame never checks.
  if (corruptCrc) frame[132] ^= 0x5A;
  return frame;
}

PanelAck expectedAck(int block) {
  // Only the index's low byte fits, which covers blocks 0 to 124.
  PanelAck ack{0xAA, 0xFD, 0x0F, static_cast<std::uint8_t>(block), 0x00, 0};
  ack[5] = panelCrc8(std::span(ack).first(5));
  return ack;
}

std::vector<std::uint8_t> panelImage(int eventCount) {
  std::vector<std::uint8_t> image(16000);
  // Adding i / 128 shifts each block's pattern, so block 0 and block 2 differ even though 7 * 256
  // wraps to 0. For example, byte 129 holds (903 + 1) & 0xFF = 136.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>((i * 7 + i / 128) & 0xFF);
  image[0] = static_cast<std::uint8_t>(eventCount >> 8);
  image[1] = static_cast<std::uint8_t>(eventCount);
  return image;
}

}  // namespace testing_support
