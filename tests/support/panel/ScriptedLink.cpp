/*
 * Serves scripted reads and records writes for the byte link. readBytes hands out echoed bytes
 * before the script, readByte reads through readBytes, and write feeds both the record and the
 * echo queue.
 */
#include "support/panel/ScriptedLink.h"

namespace testing_support {

std::optional<std::uint8_t> ScriptedLink::readByte() {
  std::uint8_t byte = 0;
  if (readBytes(std::span(&byte, 1)) == 1) return byte;
  return std::nullopt;
}

std::size_t ScriptedLink::readBytes(std::span<std::uint8_t> buffer) {
  ++reads;
  std::size_t count = 0;
  if (failReads) {
    m_failed = true;
  } else {
    for (; count < buffer.size(); ++count) {
      // Echo comes first, so a scripted reply is seen only after the bytes just written have been
      // read back.
      if (!m_echo.empty()) {
        buffer[count] = m_echo.front();
        m_echo.erase(m_echo.begin());
      } else if (!incoming.empty()) {
        buffer[count] = incoming.front();
        incoming.pop_front();
      } else {
        break;
      }
    }
  }
  // A failed read also counts as empty, since count stays 0.
  if (count == 0) ++emptyReads;
  if (afterRead) afterRead(reads);
  return count;
}

bool ScriptedLink::write(std::span<const std::uint8_t> bytes) {
  if (failWrites) return false;
  written.insert(written.end(), bytes.begin(), bytes.end());
  m_echo.insert(m_echo.end(), bytes.begin(), bytes.end());
  if (afterWrite) afterWrite(written.size());
  return true;
}

}  // namespace testing_support
