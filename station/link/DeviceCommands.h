#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Sleeper.h"
#include "station/link/DeviceLink.h"
#include "station/link/DownloadVariant.h"

namespace station {

enum class DirectoryOutcome { Read, Failed, EmptyJournal };

// The three commands of the journal storage device, each one exchange: request, reply, and the
// acknowledgement after a reply that passed every check. Every frame byte is traced; every
// failure shows its message before the command returns.
class DeviceCommands {
 public:
  DeviceCommands(DeviceLink& link, platform::Dialogs& dialogs, platform::Sleeper& sleeper, const LanguageTables& texts,
                 const DownloadVariant& variant, TraceSink trace);

  bool OpenSession();
  // Fills the variant's descriptors (also when the acknowledgement then fails). A journal
  // length of 0 is an empty journal, reported without a message.
  DirectoryOutcome ReadTableDirectory(DownloadTables& tables);
  // Appends the block's payload to the buffer; returns its byte count (0 to 255), or -1.
  int ReadTableBlock(std::uint16_t table, std::uint16_t address, std::vector<std::uint8_t>& buffer);

 private:
  bool send(const std::vector<std::uint8_t>& request, const std::optional<QString>& heading,
            const QString& writeFailure);
  // The reply of a command whose reply length is fixed; false after its message.
  bool receiveFixed(std::size_t length, std::vector<std::uint8_t>& reply);
  bool acknowledge();
  void traceBytes(std::span<const std::uint8_t> bytes);
  void showMessage(const QString& text);
  QString text(int entry) const { return m_texts.message(entry); }

  DeviceLink& m_link;
  platform::Dialogs& m_dialogs;
  platform::Sleeper& m_sleeper;
  const LanguageTables& m_texts;
  const DownloadVariant& m_variant;
  TraceSink m_trace;
};

// "TxRxBuffer[i] - x": the byte's index from 0 and its value in lowercase hexadecimal.
QString byteTraceLine(std::size_t index, std::uint8_t value);

}  // namespace station
