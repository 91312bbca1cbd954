#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "station/decode/DateTimeSeparators.h"
#include "station/link/LinkTypes.h"
#include "station/texts/LanguageTables.h"

namespace platform {
class TextGrid;
}

// The journal decoders of the three system-type windows. Each is a function of the downloaded
// journal (`tmpListB`: one byte per item, 16 per record), the parsed device tables and the
// message texts, and returns one event row per record, oldest first.
namespace station {

// The columns of an event row, as in the journal grid.
enum EventColumn : int {
  ColumnNumber,
  ColumnDate,
  ColumnTime,
  ColumnEvent,
  ColumnArea,
  ColumnDetail,
  ColumnSource,
  EventColumnCount
};
using EventRow = std::array<QString, EventColumnCount>;

// The two steps that only the Зорган-Q window takes while its journal is decoded.
struct QWindowSteps {
  // Receives the trace line "Journal Vector is - <vector>" once, before any row is decoded.
  std::function<void(const QString&)> traceLine;
  // Runs before each record, so the window repaints and answers while a long journal is decoded
  // (the window passes QCoreApplication::processEvents). Whatever it runs must not start another
  // download; the decoder itself works on its own copy of the records and tables.
  std::function<void()> runPendingMessages;
};

// Each decoder first puts `tmpListB` in shown order in place: when the journal vector names a
// record (vector < record count), that record's items and those after it come first, then the
// items before it. It then decodes every record of 16 items; items past the last whole record are
// not decoded. A record of a class the decoder does not know gives its number only; a known class
// whose table has no case for the event code gives number, date and time.
std::vector<EventRow> DecodeJournalQ(std::vector<std::uint8_t>& tmpListB, const DownloadTables& tables,
                                     const MessageTexts& texts, const DateTimeSeparators& separators,
                                     const QWindowSteps& steps = {});
std::vector<EventRow> DecodeJournalNX(std::vector<std::uint8_t>& tmpListB, const DownloadTables& tables,
                                      const MessageTexts& texts, const DateTimeSeparators& separators);
std::vector<EventRow> DecodeJournalNXM(std::vector<std::uint8_t>& tmpListB, const DownloadTables& tables,
                                       const MessageTexts& texts, const DateTimeSeparators& separators);

// The decoder of the system type; `qSteps` serve the Зорган-Q decoder only.
std::vector<EventRow> DecodeJournal(SystemType type, std::vector<std::uint8_t>& tmpListB, const DownloadTables& tables,
                                    const MessageTexts& texts, const DateTimeSeparators& separators,
                                    const QWindowSteps& qSteps = {});

// Makes the grid a title row and one row per event (its row count rows.size() + 1) and writes
// every column of event r into grid row r + 1. The title row stays as it is.
void WriteEventRows(platform::TextGrid& grid, const std::vector<EventRow>& rows);

}  // namespace station
