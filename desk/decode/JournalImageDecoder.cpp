/*
 * Turns a received panel journal image into grid rows. The first four header bytes give the event
 * count and the ring rotation as big-endian 16-bit values, the next sixteen hold a room-name index
 * for each section, and each 16-byte record after the 512-byte header is read into a Record. The
 * rows are filled in passes (numbers, dates, times, then texts), each pass covering all records
 * before the next begins, and decoding stops at a zero date or an unknown code. A complete decode
 * then reorders the rows with ringOrder and leadingNotEarlierThanLast and renumbers them.
 */
#include "desk/decode/JournalImageDecoder.h"

#include <algorithm>
#include <array>

#include "desk/decode/EventTables.h"
#include "desk/decode/JournalRing.h"

namespace desk {

const QString kNonStandardJournalMessage = QStringLiteral(
    "Ошибка: журнал событий не будет отображен полностью, т.к. события имеют нестандартный вид. "
    "Во избежание такой ошибки необходима очистка журнала после смены ПО прибора!");
const QString kNonStandardJournalStatus = QStringLiteral("Необходима очистка журнала после смены ПО прибора!");

namespace {

struct Record {
  unsigned code;
  unsigned number;
  unsigned section;
  unsigned bank;
  EventStamp stamp;
};

// Converts a packed-decimal byte, e.g. 0x59 to 59; nibbles above 9 are not checked, so 0x5A gives
// 60.
unsigned bcd(std::uint8_t byte) { return (byte >> 4) * 10u + (byte & 0x0Fu); }

// Bytes 0 and 1 are the code and number, 2 to 6 the packed seconds, minutes, hours, day and month,
// 7 the year as a plain binary value, and 8 and 9 the section and bank; bytes 10 to 15 are not
// read.
Record readRecord(std::span<const std::uint8_t, kEventRecordSize> bytes) {
  Record r{};
  r.code = bytes[0];
  r.number = bytes[1];
  r.stamp.seconds = bcd(bytes[2]);
  r.stamp.minutes = bcd(bytes[3]);
  r.stamp.hours = bcd(bytes[4]);
  r.stamp.day = bcd(bytes[5]);
  r.stamp.month = bcd(bytes[6]);
  r.stamp.year = bytes[7];
  r.section = bytes[8];
  r.bank = bytes[9];
  return r;
}

// The table texts as shared strings, so a cell without a suffix costs no allocation.
using SharedEventTexts = std::array<std::array<QString, 4>, kEventCodeCount>;

// Built once, on the first call, by a function-local static and reused by every later decode.
const SharedEventTexts& sharedEventTexts() {
  static const SharedEventTexts texts = [] {
    SharedEventTexts out;
    for (std::size_t c = 0; c < out.size(); ++c) {
      const EventTexts& t = EventTextTable[c];
      out[c] = {t.event.toString(), t.area.toString(), t.detail.toString(), t.source.toString()};
    }
    return out;
  }();
  return texts;
}

void appendNumber(QString& out, unsigned value) {
  // Ten slots hold the largest 32-bit value, 4294967295; digits are gathered lowest first and
  // appended in reverse, and the do-while writes 0 as "0".
  char16_t digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out += QChar(digits[--n]);
}

// Each part with two digits at least: a leading "0" where HasTwoDigits is false.
QString stampText(unsigned a, unsigned b, unsigned c, char16_t separator) {
  // E.g. day 5, month 3 and year 24 with '.' give "05.03.24"; a part of 100 or more, such as a
  // year byte of 124, prints all its digits.
  QString out;
  out.reserve(8);
  for (unsigned part : {a, b, c}) {
    if (!out.isEmpty()) out += QChar(separator);
    if (!HasTwoDigits(part)) out += u'0';
    appendNumber(out, part);
  }
  return out;
}

QString withNumber(const QString& text, unsigned value, qsizetype extra = 0) {
  QString out;
  // Reserves room for the text, up to four digits and the caller's extra, which writeTexts uses
  // for the space and room name it appends next.
  out.reserve(text.size() + 4 + extra);
  out += text;
  appendNumber(out, value);
  return out;
}

bool inRange(unsigned c, unsigned low, unsigned high) { return c >= low && c <= high; }

// Columns 3 to 6 of a record whose code is known (0 to 41).
void writeTexts(EventRow& row, const Record& r, std::span<const std::uint8_t, kSectionCount> rooms) {
  // r.code is below kEventCodeCount here, because DecodeJournalImage stops on a larger code before
  // calling this.
  const std::array<QString, 4>& t = sharedEventTexts()[r.code];
  row.event = t[0];

  if (inRange(r.code, 1, 19)) {
    // E.g. section 3 gives the area text, "3", a space and the room name, or just a trailing space
    // when LookupRoomName returns empty.
    const QString room = LookupRoomName(static_cast<int>(r.section), rooms);
    row.area = withNumber(t[1], r.section, room.size() + 1);
    row.area += u' ';
    row.area += room;
  } else {
    row.area = t[1];
  }

  // Only codes 1 to 5 and 26 append the record number to the detail text.
  row.detail = inRange(r.code, 1, 5) || r.code == 26 ? withNumber(t[2], r.number) : t[2];

  // For codes 7 to 19 a zero number leaves the source empty; otherwise number 5 in bank 2 shows 5
  // + 96 - 1 = 100, and a bank of 4 or more shows number - 1.
  if (inRange(r.code, 7, 19)) {
    // Radio transmitters are numbered across banks of 48.
    if (r.number != 0) row.source = withNumber(t[3], r.bank < 4 ? r.number + 48 * r.bank - 1 : r.number - 1);
  } else if (inRange(r.code, 22, 24) || inRange(r.code, 32, 35) || inRange(r.code, 39, 41)) {
    // These codes append bank + 1 for banks 0 to 3 and show the plain text for any other bank.
    row.source = r.bank < 4 ? withNumber(t[3], r.bank + 1) : t[3];
  } else if (r.code >= 20) {
    // Other codes from 20 up take the table text unchanged; code 0 and codes 1 to 6 keep the empty
    // source of a fresh row.
    row.source = t[3];
  }
}

}  // namespace

DecodedJournal DecodeJournalImage(std::span<const std::uint8_t> image, std::size_t receivedBytes) {
  DecodedJournal result;
  // Bytes past receivedBytes are ignored, and fewer than four trusted bytes return eventCount 0
  // with no rows.
  const std::size_t trusted = std::min(image.size(), receivedBytes);
  if (trusted < 4) return result;

  const auto count = static_cast<std::size_t>(image[0] << 8 | image[1]);
  const auto rotation = static_cast<std::size_t>(image[2] << 8 | image[3]);
  result.eventCount = static_cast<int>(count);
  // A zero count returns before any record is read, so rows stays empty.
  if (count == 0) return result;

  std::array<std::uint8_t, kSectionCount> rooms{};
  // Section indexes that lie beyond the trusted bytes stay 0.
  for (std::size_t s = 0; s < kSectionCount && 4 + s < trusted; ++s) rooms[s] = image[4 + s];

  const std::size_t ringSize = std::min(count, kEventRecordCapacity);
  // Only whole records count: 16000 trusted bytes give (16000 - 512) / 16 = 968, 600 bytes give 5,
  // and fewer than 512 give none.
  const std::size_t received = trusted < kJournalHeaderSize ? 0 : (trusted - kJournalHeaderSize) / kEventRecordSize;
  const std::size_t shown = std::min(ringSize, received);

  std::vector<Record> records;
  records.reserve(shown);
  for (std::size_t r = 0; r < shown; ++r) {
    records.push_back(readRecord(image.subspan(kJournalHeaderSize + r * kEventRecordSize).first<kEventRecordSize>()));
  }

  result.rows.resize(shown);
  // Provisional numbers carry three leading spaces and follow record order; they remain as they
  // are when decoding stops early.
  for (std::size_t n = 0; n < shown; ++n)
    result.rows[n].number = withNumber(QStringLiteral("   "), static_cast<unsigned>(n + 1));

  // The passes run in this order so that a faulty record leaves exactly the cells of the
  // passes before it.
  for (std::size_t n = 0; n < shown; ++n) {
    const EventStamp& s = records[n].stamp;
    result.rows[n].date = stampText(s.day, s.month, s.year, u'.');
    // The zero date has already been written to row n, so that row has a date but no time, and the
    // later rows have numbers only.
    if (s.day == 0 && s.month == 0 && s.year == 0) {
      result.nonStandard = true;
      return result;
    }
  }
  for (std::size_t n = 0; n < shown; ++n) {
    const EventStamp& s = records[n].stamp;
    result.rows[n].time = stampText(s.hours, s.minutes, s.seconds, u':');
  }
  for (std::size_t n = 0; n < shown; ++n) {
    // Every row has its date and time by this pass, and rows before the unknown code also get
    // their texts.
    if (records[n].code >= static_cast<unsigned>(kEventCodeCount)) {
      result.nonStandard = true;
      return result;
    }
    writeTexts(result.rows[n], records[n], rooms);
  }

  // Oldest first: first the panel's rotation, then the rows stamped not earlier than the last
  // one (written after the ring wrapped) go behind it.
  std::vector<std::size_t> order = ringOrder(ringSize, rotation, shown);
  std::vector<EventStamp> stamps;
  stamps.reserve(order.size());
  for (std::size_t position : order) stamps.push_back(records[position].stamp);
  // E.g. ringSize 5 and rotation 7 start at position 2 and give the order 2, 3, 4, 0, 1; if the
  // first two are not earlier than position 1's stamp, the order becomes 4, 0, 1, 2, 3.
  const std::size_t moved = leadingNotEarlierThanLast(stamps);
  std::rotate(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(moved), order.end());

  std::vector<EventRow> sorted;
  sorted.reserve(order.size());
  for (std::size_t position : order) sorted.push_back(std::move(result.rows[position]));
  for (std::size_t n = 0; n < sorted.size(); ++n)
    sorted[n].number = withNumber(QStringLiteral(" "), static_cast<unsigned>(n + 1));
  result.rows = std::move(sorted);
  return result;
}

}  // namespace desk
