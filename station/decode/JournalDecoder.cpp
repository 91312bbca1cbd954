#include "station/decode/JournalDecoder.h"

#include <QStringList>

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
  return {};
}

void WriteEventRows(platform::TextGrid& grid, const std::vector<EventRow>& rows) {
  grid.setRows(static_cast<int>(rows.size()) + 1);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    grid.setRowTexts(static_cast<int>(r) + 1, QStringList(rows[r].begin(), rows[r].end()));
  }
}

}  // namespace station
