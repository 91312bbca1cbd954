#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/serial/FtdiLibrary.h"

namespace testing_support {

// The adapter library with a chip that is only a script. Every call is recorded by its name and
// arguments ("setBaudRate 4800"); a call can be made to fail with a code and the library's words;
// reads give the scripted bytes as the chip has them, then what `drained` says.
class ScriptedFtdiLibrary final : public platform::FtdiLibrary {
 public:
  std::vector<std::string> calls;
  int adapters = 1;
  std::deque<std::uint8_t> incoming;
  // What a read gives once the incoming bytes are used up: 0 (the chip has nothing yet) or a
  // failure code (the adapter unplugged: the library's -666, a USB error).
  int drained = 0;
  std::string drainedWords = "usb bulk read failed";
  // Written bytes come back ahead of the script, as the panel's line echoes them.
  bool echo = false;
  std::vector<std::uint8_t> written;
  int drainedReads = 0;  // reads made with nothing left to give

  // The call of that name fails from now on with `code` and the library's `words`.
  void failCall(std::string name, int code, std::string words);

  int findAll() override;
  QString listedNode(int index) const override;
  int openListed(int index) override;
  int usbReset() override;
  int setBaudRate(int baudRate) override;
  int setLineProperty(int dataBits, platform::StopBits stopBits, platform::Parity parity) override;
  void setTimeouts(int readMilliseconds, int writeMilliseconds) override;
  int flush(bool receive, bool transmit) override;
  int readData(std::span<std::uint8_t> buffer) override;
  int writeData(std::span<const std::uint8_t> bytes) override;
  int close() override;
  QString errorString() const override { return QString::fromStdString(m_words); }

 private:
  // Records the call; the failure code set for it, or 0.
  int record(const std::string& name, const std::string& arguments = {});

  struct Failure {
    std::string name;
    int code;
    std::string words;
  };
  std::vector<Failure> m_failures;
  std::string m_words;
};

}  // namespace testing_support
