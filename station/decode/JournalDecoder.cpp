/*
 * Sends a journal to the decoder of its system type and writes decoded event rows into a grid body
 * that replaces the grid's rows under the title.
 */
#include "station/decode/JournalDecoder.h"

#include <algorithm>

#include "platform/TextGrid.h"

namespace station {

std::vector<EventRow> DecodeJournal(SystemType type, std::vector<std::uint8_t>& tmpListB, const DownloadTables& tables,
                                    const MessageTexts& texts, const DateTimeSeparators& separators,
                                    const QWindowSteps& qSteps) {
  switch (type) {
    case SystemType::Q:
      return DecodeJournalQ(tmpListB, tables, texts, separators, qSteps);
    case SystemType::NX:
      return DecodeJournalNX(tmpListB, tables, texts, separators);
    case SystemType::NXM:
      return DecodeJournalNXM(tmpListB, tables, texts, separators);
  }
  // A type value outside the three listed gives no rows.
  return {};
}

void WriteEventRows(platform::TextGrid& grid, const std::vector<EventRow>& rows) {
  platform::TextGrid::Body body(grid.cols());
  body.reserve(static_cast<int>(rows.size()));
  for (const EventRow& row : rows) {
    QString* cells = body.appendRow();
    // A grid with fewer than seven columns receives only its first columns of each event.
    std::copy_n(row.begin(), std::min<int>(EventColumnCount, body.cols()), cells);
  }
  grid.setBody(std::move(body));
}

}  // namespace station
