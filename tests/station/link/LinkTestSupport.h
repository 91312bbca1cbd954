/*
 * Shared fixtures for the link tests: message tables whose texts are easy to recognise, a download
 * window that records every call, and helpers that fill a USB device emulator with the tables of a
 * system type. A test loads the emulator with loadDevice, runs the download against a FakeWindow
 * and then reads back what the window recorded. directoryLength gives a length per system type, 16
 * for NX and 34 for the others.
 */
#pragma once

#include <QStringList>
#include <functional>
#include <vector>

#include "station/link/DownloadWindow.h"
#include "station/texts/LanguageTables.h"
#include "support/usbdevice/UsbDeviceEmulator.h"

namespace link_test {

// Every message entry reads "M<entry>"; the formats the link fills carry their placeholders.
inline station::LanguageTables messageTexts() {
  station::LanguageTables t;
  for (int i = 0; i < 1000; ++i) t.messageTexts[i] = QStringLiteral("M%1").arg(i);
  // These entries get one integer placeholder, so entry 248 reads "M248 %d"; entries 320 and 321
  // get two.
  for (int i : {248, 254, 255, 256, 257, 258, 259, 261, 262, 363, 364, 365, 366, 367, 368, 369, 370, 371}) {
    t.messageTexts[i] += QStringLiteral(" %d");
  }
  t.messageTexts[320] = QStringLiteral("M320 %d=%d");
  t.messageTexts[321] = QStringLiteral("M321 %d=%d");
  return t;
}

// The window as the download sees it, recording what was done to it.
class FakeWindow final : public station::DownloadWindow {
 public:
  QStringList memo;
  QStringList statuses;
  std::vector<int> progress;
  // Mirrors the download buffer: emptied by downloadBufferCleared and extended by each
  // downloadBufferAppended, so it ends as all chunks since the last clear, in order.
  std::vector<std::uint8_t> bufferView;
  int pendingRuns = 0;
  int gridClears = 0;
  int decodes = 0;
  std::vector<std::uint8_t> decodedJournal;
  station::DownloadTables decodedTables;
  QStringList archive;  // "enable v n", "disable", "refresh" in order
  bool com = false;
  bool k629 = false;
  bool closed = false;
  // Run on each processPendingMessages after the count is raised, letting a test change state in
  // the middle of a download.
  std::function<void()> onPending;

  void clearJournalGrid() override { ++gridClears; }
  void setProgress(int percent) override { progress.push_back(percent); }
  void setStatusText(const QString& text) override { statuses.append(text); }
  void appendTrace(const QString& line) override { memo.append(line); }
  void downloadBufferCleared() override { bufferView.clear(); }
  void downloadBufferAppended(std::span<const std::uint8_t> bytes) override {
    bufferView.insert(bufferView.end(), bytes.begin(), bytes.end());
  }
  void processPendingMessages() override {
    ++pendingRuns;
    if (onPending) onPending();
  }
  // Keeps copies of the last journal and tables passed in; decodes counts the calls.
  void decodeJournal(const std::vector<std::uint8_t>& journal, const station::DownloadTables& tables) override {
    ++decodes;
    decodedJournal = journal;
    decodedTables = tables;
  }
  void enableArcSaveButton(std::uint16_t vector, int records) override {
    archive.append(QStringLiteral("enable %1 %2").arg(vector).arg(records));
  }
  void disableArcSaveButton() override { archive.append(QStringLiteral("disable")); }
  void refreshCurrentTable() override { archive.append(QStringLiteral("refresh")); }
  bool comLinkChecked() const override { return com; }
  bool k629LinkChecked() const override { return k629; }
  void closeWindow() override { closed = true; }
};

// A journal of n bytes with a recognisable pattern.
inline std::vector<std::uint8_t> journalBytes(std::size_t n) {
  // Byte i is (i*7+3) mod 256, giving 3, 10, 17 and so on; since 7 is odd, each run of 256 bytes
  // holds every value once, so a shifted or missing block shows.
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

struct DeviceContent {
  std::vector<std::uint8_t> journal = journalBytes(4096);
  std::vector<std::uint8_t> sectionNames{0xC0, 0xE1, 0x00, 'B', 0x00};  // "Аб", "B"
  // Read as words low byte first, these are 1 and 258.
  std::vector<std::uint8_t> sectionPointers{0x01, 0x00, 0x02, 0x01};
  // The journal vector read from these bytes is 0x1234; the third byte is ignored.
  std::vector<std::uint8_t> additionalInfo{0x34, 0x12, 0x99};
  // Two devices: number 3 of type 7 and number 5 of type 20.
  std::vector<std::uint8_t> devices{3, 7, 5, 20};
};

// Loads a device with the tables of a system type: the journal is table 1, section names 2,
// section pointers 3, additional information 4, registered devices 5.
inline void loadDevice(testing_support::UsbDeviceEmulator& device, station::SystemType type,
                       const DeviceContent& content = {}) {
  // Each emulated table gets its number, a zero, its size as a 16-bit word and its bytes.
  auto table = [](std::uint16_t number, const std::vector<std::uint8_t>& data) {
    return testing_support::EmulatedTable{number, 0, static_cast<std::uint16_t>(data.size()), data};
  };
  // An NX device carries only the journal and the additional information; every other type carries
  // all five tables.
  if (type == station::SystemType::NX) {
    device.setTables({table(1, content.journal), table(4, content.additionalInfo)});
  } else {
    device.setTables({table(1, content.journal), table(2, content.sectionNames), table(3, content.sectionPointers),
                      table(4, content.additionalInfo), table(5, content.devices)});
  }
}

inline std::size_t directoryLength(station::SystemType type) { return type == station::SystemType::NX ? 16 : 34; }

}  // namespace link_test
