#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace platform {

// The small closed set of outcomes of a device operation. Every failure carries the cause in
// words (the system's own text), ready for the error box.
enum class IoStatus { Ok, NoDevice, NoAccess, Io, Timeout };

struct IoResult {
  IoStatus status = IoStatus::Ok;
  std::size_t count = 0;  // bytes transferred
  QString error;          // set whenever status is not Ok

  bool ok() const { return status == IoStatus::Ok; }
  static IoResult done(std::size_t count) { return IoResult{IoStatus::Ok, count, {}}; }
  static IoResult failed(IoStatus status, QString error) { return IoResult{status, 0, std::move(error)}; }
};

// One pipe of the journal storage device. Every transfer ends within the pipe's time-out; a
// time-out is a failure like any other.
class Pipe {
 public:
  virtual ~Pipe() = default;
  // Sends one whole frame; count is what the device took (a short count is the caller's concern).
  virtual IoResult write(std::span<const std::uint8_t> frame) = 0;
  // One read of up to buffer.size() bytes: the bytes of one reply frame.
  virtual IoResult read(std::span<std::uint8_t> buffer) = 0;
  // Harmless on either pipe.
  virtual void flush() = 0;
};

enum class PipeDirection { Write, Read };

struct PipeOpening {
  std::unique_ptr<Pipe> pipe;  // null when the open failed
  IoResult result;
};

// The present interfaces of the journal storage device's class and the opening of their pipes.
class DeviceBus {
 public:
  virtual ~DeviceBus() = default;
  // Paths of the present interfaces, in a stable order.
  virtual QStringList presentInterfaces() = 0;
  virtual PipeOpening openPipe(const QString& interfacePath, PipeDirection direction) = 0;
};

}  // namespace platform
