#include "station/decode/DecoderFrame.h"

namespace station {
namespace cases {

// The Зорган-НХ-М table is the Зорган-Q table with these differences: no power-source cases, its
// own violation text, and user events whose detail tells the key kind instead of a key text.
const CaseTable& nxmCaseTable() {
  constexpr Cell userByKind = userByKeyKind(292, 293);
  static const CaseChange changes[] = {
      {0x33, 56, std::nullopt},
      {0x33, 66, std::nullopt},
      {0x13, 56, std::nullopt},
      {0x13, 66, std::nullopt},
      {0x11, 84, Case{84, entry(289), section, entry(289), sectionEventSource}},
      {0x14, 2, Case{2, entry(290), section, userByKind, nothing}},
      {0x34, 2, Case{2, entry(295), section, userByKind, nothing}},
  };
  static const CaseTable table = withChanges(qCaseTable(), changes);
  return table;
}

}  // namespace cases

std::vector<EventRow> DecodeJournalNXM(std::vector<std::uint8_t>& tmpListB, const DownloadTables& tables,
                                       const MessageTexts& texts, const DateTimeSeparators& separators) {
  return cases::runDecoderFrame(cases::nxmCaseTable(), tmpListB, tables, texts, separators, {});
}

}  // namespace station
