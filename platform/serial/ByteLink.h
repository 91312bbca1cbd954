#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform {

// How the receiving side acknowledges a block on this line.
enum class AckStyle {
  // Each byte written is read back before the next (the COM line echoes what the PC sends).
  EchoEachByte,
  // All bytes written in one call, a pause, then the echo read back in one call (the adapter).
  WholeThenEcho,
};

// One byte-oriented line to the panel, with its own read time-out.
class ByteLink {
 public:
  virtual ~ByteLink() = default;

  virtual AckStyle ackStyle() const = 0;
  // Nothing when no byte came within the time-out or the read failed.
  virtual std::optional<std::uint8_t> readByte() = 0;
  // Reads up to buffer.size() bytes within the time-out; the count read.
  virtual std::size_t readBytes(std::span<std::uint8_t> buffer) = 0;
  virtual bool write(std::span<const std::uint8_t> bytes) = 0;
  // Drops whatever waits in either direction.
  virtual void purge() = 0;
  // A read has failed (not merely timed out) since the link was made.
  virtual bool readFailed() const = 0;
};

}  // namespace platform
