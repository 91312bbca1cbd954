#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace platform {

enum class Parity { None, Odd, Even };
enum class StopBits { One, Two };

struct LineSettings {
  int baudRate = 1200;
  int dataBits = 8;
  Parity parity = Parity::None;
  StopBits stopBits = StopBits::One;
};

// The time-outs of a serial port in milliseconds, as the Windows port knows them: a read of n
// bytes gives up after readTotalConstant + n * readTotalMultiplier, or when readInterval passes
// between two bytes.
struct SerialTimeouts {
  int readInterval = 0;
  int readTotalMultiplier = 0;
  int readTotalConstant = 0;
  int writeTotalMultiplier = 0;
  int writeTotalConstant = 0;
};

enum PurgeFlag : unsigned {
  kPurgeAbortRead = 0x1,
  kPurgeAbortWrite = 0x2,
  kPurgeClearReceive = 0x4,
  kPurgeClearTransmit = 0x8,
};

// A COM port opened by device path. A failed call leaves a text in lastError().
class SerialPort {
 public:
  virtual ~SerialPort() = default;

  virtual bool open(const QString& devicePath) = 0;
  virtual bool isOpen() const = 0;
  virtual bool setLineSettings(const LineSettings& settings) = 0;
  virtual LineSettings lineSettings() const = 0;
  virtual bool setTimeouts(const SerialTimeouts& timeouts) = 0;
  virtual bool setDtr(bool on) = 0;
  virtual bool setRts(bool on) = 0;
  virtual bool purge(unsigned flags) = 0;
  // Bytes read, 0 when the time-out passed with nothing, -1 on an error (or a closed port).
  virtual std::ptrdiff_t read(std::span<std::uint8_t> buffer) = 0;
  // Bytes written, -1 on an error.
  virtual std::ptrdiff_t write(std::span<const std::uint8_t> bytes) = 0;
  virtual void close() = 0;
  virtual QString lastError() const = 0;
};

// The device of "com n" (n from 1): /dev/ttyS(n-1).
QString comDevicePath(int portNumber);

// The POSIX termios port of the programs.
std::unique_ptr<SerialPort> makeTermiosSerialPort();

}  // namespace platform
