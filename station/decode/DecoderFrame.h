#pragma once

#include "station/decode/CaseTable.h"
#include "station/decode/JournalDecoder.h"

namespace station::cases {

// The frame all decoders share: count, rotation of `tmpListB`, then one row per record with its
// number, and for a known class its date, time and the texts of its case. `steps` are the
// Зорган-Q window's; the other decoders pass none.
std::vector<EventRow> runDecoderFrame(const CaseTable& table, std::vector<std::uint8_t>& tmpListB,
                                      const DownloadTables& tables, const MessageTexts& texts,
                                      const DateTimeSeparators& separators, const QWindowSteps& steps);

// The case tables of the three decoders.
const CaseTable& qCaseTable();
const CaseTable& nxCaseTable();
const CaseTable& nxmCaseTable();

}  // namespace station::cases
