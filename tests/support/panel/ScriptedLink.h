#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "platform/serial/ByteLink.h"

namespace testing_support {

// A byte link whose time-outs pass at once: reads take the scripted bytes in order and give
// nothing once they are used up. Written bytes are recorded and, like the line, echoed back
// ahead of the script.
class ScriptedLink final : public platform::ByteLink {
 public:
  explicit ScriptedLink(platform::AckStyle style = platform::AckStyle::EchoEachByte) : m_style(style) {}

  void add(std::span<const std::uint8_t> bytes) { incoming.insert(incoming.end(), bytes.begin(), bytes.end()); }

  std::deque<std::uint8_t> incoming;
  std::vector<std::uint8_t> written;
  int reads = 0;            // readByte and readBytes calls
  int emptyReads = 0;       // of those, the ones that gave nothing
  bool failReads = false;   // reads fail instead of timing out
  bool failWrites = false;  // writes fail: nothing reaches the line
  // Called after every read, with the number of reads so far (to cancel at a chosen moment).
  std::function<void(int)> afterRead;
  // Called after every write, with the bytes written so far (to cancel while a write is on the line).
  std::function<void(std::size_t)> afterWrite;

  platform::AckStyle ackStyle() const override { return m_style; }
  std::optional<std::uint8_t> readByte() override;
  std::size_t readBytes(std::span<std::uint8_t> buffer) override;
  bool write(std::span<const std::uint8_t> bytes) override;
  void purge() override { ++purges; }
  bool readFailed() const override { return m_failed; }

  int purges = 0;

 private:
  platform::AckStyle m_style;
  std::vector<std::uint8_t> m_echo;
  bool m_failed = false;
};

}  // namespace testing_support
