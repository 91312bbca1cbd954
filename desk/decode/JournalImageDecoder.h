#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace desk {

// The panel's journal image: a 512-byte header, then 16-byte event records.
inline constexpr std::size_t kJournalImageSize = 16000;
inline constexpr std::size_t kJournalHeaderSize = 512;
inline constexpr std::size_t kEventRecordSize = 16;
inline constexpr std::size_t kEventRecordCapacity = (kJournalImageSize - kJournalHeaderSize) / kEventRecordSize;  // 968

// One row of the journal grid, columns 0 to 6.
struct EventRow {
  QString number;
  QString date;
  QString time;
  QString event;
  QString area;
  QString detail;
  QString source;

  QStringList texts() const { return {number, date, time, event, area, detail, source}; }
};

struct DecodedJournal {
  int eventCount = 0;  // N as the header gives it; 0: nothing to show, the grid stays as it is
  std::vector<EventRow> rows;
  // A record with a zero date or an unknown event code stopped the decoding: the rows hold
  // what was decoded before it, in record order, and the user is told.
  bool nonStandard = false;
};

// Shown when `nonStandard` is set: the box first, then the status text.
extern const QString kNonStandardJournalMessage;
extern const QString kNonStandardJournalStatus;

// Decodes the image into rows, oldest event first. Only the first `receivedBytes` bytes of
// `image` are trusted: records beyond them are not shown (a reception cut short), and no more
// than the image's 968 records are ever read whatever the header's count says.
DecodedJournal DecodeJournalImage(std::span<const std::uint8_t> image, std::size_t receivedBytes);

}  // namespace desk
