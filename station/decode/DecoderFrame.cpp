/*
 * Runs the decoding frame that every decoder shares. It rotates the caller's journal into
 * oldest-first order in place, copies the whole records and the tables, and then builds one event
 * row per record. Each row gets its number; if findCase knows the record's class it also gets date
 * and time, and if a case takes the record, that case's four rendered cells.
 */
#include "station/decode/DecoderFrame.h"

#include "platform/SafeFormat.h"
#include "station/decode/FieldTexts.h"
#include "station/decode/JournalRing.h"

namespace station::cases {

std::vector<EventRow> runDecoderFrame(const CaseTable& table, std::vector<std::uint8_t>& tmpListB,
                                      const DownloadTables& tables, const MessageTexts& texts,
                                      const DateTimeSeparators& separators, const QWindowSteps& steps) {
  // Only whole records count: 40 items make 2 records, and the last 8 items are not decoded.
  const std::size_t count = tmpListB.size() / kJournalRecordSize;
  if (steps.traceLine) {
    steps.traceLine(platform::safeFormat(QStringLiteral("Journal Vector is - %d"), int{tables.JournalVector}));
  }
  // This reorders the caller's vector, so the caller keeps the rotated order after the call.
  rotateToOldestFirst(tmpListB, tables.JournalVector, kJournalRecordSize);

  // Pending messages may run between records; what they do cannot reach these copies.
  const std::vector<std::uint8_t> records(tmpListB.begin(),
                                          tmpListB.begin() + static_cast<std::ptrdiff_t>(count * kJournalRecordSize));
  const DownloadTables ownTables = tables;
  const CellContext context{ownTables, texts};

  std::vector<EventRow> rows(count);
  for (std::size_t r = 0; r < count; ++r) {
    // Runs before every record, the first included, while the decoder reads only its own copies.
    if (steps.runPendingMessages) steps.runPendingMessages();
    EventRow& row = rows[r];
    // Three spaces, then the one-based number: row 0 shows "   1".
    row[ColumnNumber] = QStringLiteral("   ") + QString::number(r + 1);
    const auto bytes = std::span<const std::uint8_t>(records).subspan(r * kJournalRecordSize);
    const JournalRecord record(bytes.first<kJournalRecordSize>());
    const CaseLookup lookup = findCase(table, record);
    // An unknown class leaves every column but the number empty.
    if (!lookup.knownClass) continue;
    row[ColumnDate] = FormatEventDate(record.year(), record.month(), record.day(), separators.date);
    row[ColumnTime] = FormatEventTime(record.hours(), record.minutes(), record.seconds(), separators.time);
    // A known class without a matching case shows only number, date and time.
    if (!lookup.found) continue;
    row[ColumnEvent] = renderCell(lookup.found->event, record, context);
    row[ColumnArea] = renderCell(lookup.found->area, record, context);
    row[ColumnDetail] = renderCell(lookup.found->detail, record, context);
    row[ColumnSource] = renderCell(lookup.found->source, record, context);
  }
  return rows;
}

}  // namespace station::cases
