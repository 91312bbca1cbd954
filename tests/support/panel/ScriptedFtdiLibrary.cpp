/*
 * Plays the adapter library's calls from a script. Each call is logged in calls as its name and
 * arguments, and failCall() makes later calls of that name return a code and set m_words. Reads
 * take bytes from incoming and writes add them to written.
 */
#include "support/panel/ScriptedFtdiLibrary.h"

#include <algorithm>

namespace testing_support {

void ScriptedFtdiLibrary::failCall(std::string name, int code, std::string words) {
  m_failures.push_back({std::move(name), code, std::move(words)});
}

int ScriptedFtdiLibrary::record(const std::string& name, const std::string& arguments) {
  calls.push_back(arguments.empty() ? name : name + " " + arguments);
  // Failures are kept, so the first one entered for a name answers each of its calls. A code of 0
  // or more is still returned, but findAll, readData and writeData ignore it.
  for (const Failure& failure : m_failures) {
    if (failure.name != name) continue;
    m_words = failure.words;
    return failure.code;
  }
  return 0;
}

int ScriptedFtdiLibrary::findAll() {
  const int failed = record("findAll");
  return failed < 0 ? failed : adapters;
}

QString ScriptedFtdiLibrary::listedNode(int index) const {
  // Nodes are numbered from 007 up, padded to three digits: index 2 gives /dev/bus/usb/001/009,
  // and an index at or past the adapter count gives an empty string.
  return index < adapters ? QStringLiteral("/dev/bus/usb/001/%1").arg(7 + index, 3, 10, QChar(u'0')) : QString();
}

int ScriptedFtdiLibrary::openListed(int index) { return record("openListed", std::to_string(index)); }
int ScriptedFtdiLibrary::usbReset() { return record("usbReset"); }
int ScriptedFtdiLibrary::setBaudRate(int baudRate) { return record("setBaudRate", std::to_string(baudRate)); }

int ScriptedFtdiLibrary::setLineProperty(int dataBits, platform::StopBits stopBits, platform::Parity parity) {
  const char* parityName = parity == platform::Parity::None ? "none" : parity == platform::Parity::Odd ? "odd" : "even";
  return record("setLineProperty",
                std::to_string(dataBits) + (stopBits == platform::StopBits::One ? " 1 " : " 2 ") + parityName);
}

void ScriptedFtdiLibrary::setTimeouts(int readMilliseconds, int writeMilliseconds) {
  record("setTimeouts", std::to_string(readMilliseconds) + " " + std::to_string(writeMilliseconds));
}

int ScriptedFtdiLibrary::flush(bool receive, bool transmit) {
  const std::string queues =
      std::string(receive ? "receive" : "") + (receive && transmit ? " " : "") + (transmit ? "transmit" : "");
  return record("flush", queues);
}

int ScriptedFtdiLibrary::readData(std::span<std::uint8_t> buffer) {
  const int failed = record("readData", std::to_string(buffer.size()));
  if (failed < 0) return failed;
  if (incoming.empty()) {
    ++drainedReads;
    // With nothing queued the read returns drained and is counted in drainedReads; only a negative
    // result sets the words.
    if (drained < 0) m_words = drainedWords;
    return drained;
  }
  const std::size_t count = std::min(buffer.size(), incoming.size());
  std::copy_n(incoming.begin(), count, buffer.begin());
  incoming.erase(incoming.begin(), incoming.begin() + static_cast<std::ptrdiff_t>(count));
  return static_cast<int>(count);
}

int ScriptedFtdiLibrary::writeData(std::span<const std::uint8_t> bytes) {
  const int failed = record("writeData", std::to_string(bytes.size()));
  if (failed < 0) return failed;
  written.insert(written.end(), bytes.begin(), bytes.end());
  // The echo goes in front of any bytes still queued, so the next read returns it first.
  if (echo) incoming.insert(incoming.begin(), bytes.begin(), bytes.end());
  return static_cast<int>(bytes.size());
}

int ScriptedFtdiLibrary::close() { return record("close"); }

}  // namespace testing_support
