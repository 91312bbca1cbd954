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

unsigned bcd(std::uint8_t byte) { return (byte >> 4) * 10u + (byte & 0x0Fu); }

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

QString twoDigits(unsigned value) {
  return HasTwoDigits(value) ? QString::number(value) : u'0' + QString::number(value);
}

QString dateText(const EventStamp& s) {
  return twoDigits(s.day) + u'.' + twoDigits(s.month) + u'.' + twoDigits(s.year);
}

QString timeText(const EventStamp& s) {
  return twoDigits(s.hours) + u':' + twoDigits(s.minutes) + u':' + twoDigits(s.seconds);
}

bool inRange(unsigned c, unsigned low, unsigned high) { return c >= low && c <= high; }

// Columns 3 to 6 of a record whose code is known (0 to 41).
void writeTexts(EventRow& row, const Record& r, std::span<const std::uint8_t, kSectionCount> rooms) {
  const EventTexts& t = EventTextTable[r.code];
  row.event = t.event.toString();

  row.area = t.area.toString();
  if (inRange(r.code, 1, 19)) {
    row.area += QString::number(r.section) + u' ' + LookupRoomName(static_cast<int>(r.section), rooms);
  }

  row.detail = t.detail.toString();
  if (inRange(r.code, 1, 5) || r.code == 26) row.detail += QString::number(r.number);

  if (inRange(r.code, 7, 19)) {
    if (r.number != 0) {
      // Radio transmitters are numbered across banks of 48.
      const int transmitter = r.bank < 4 ? static_cast<int>(r.number + 48 * r.bank) - 1 : static_cast<int>(r.number) - 1;
      row.source = t.source.toString() + QString::number(transmitter);
    }
  } else if (inRange(r.code, 22, 24) || inRange(r.code, 32, 35) || inRange(r.code, 39, 41)) {
    row.source = t.source.toString();
    if (r.bank < 4) row.source += QString::number(r.bank + 1);
  } else if (r.code >= 20) {
    row.source = t.source.toString();
  }
}

}  // namespace

DecodedJournal DecodeJournalImage(std::span<const std::uint8_t> image, std::size_t receivedBytes) {
  DecodedJournal result;
  const std::size_t trusted = std::min(image.size(), receivedBytes);
  if (trusted < 4) return result;

  const auto count = static_cast<std::size_t>(image[0] << 8 | image[1]);
  const auto rotation = static_cast<std::size_t>(image[2] << 8 | image[3]);
  result.eventCount = static_cast<int>(count);
  if (count == 0) return result;

  std::array<std::uint8_t, kSectionCount> rooms{};
  for (std::size_t s = 0; s < kSectionCount && 4 + s < trusted; ++s) rooms[s] = image[4 + s];

  const std::size_t ringSize = std::min(count, kEventRecordCapacity);
  const std::size_t received = trusted < kJournalHeaderSize ? 0 : (trusted - kJournalHeaderSize) / kEventRecordSize;
  const std::size_t shown = std::min(ringSize, received);

  std::vector<Record> records;
  records.reserve(shown);
  for (std::size_t r = 0; r < shown; ++r) {
    records.push_back(readRecord(image.subspan(kJournalHeaderSize + r * kEventRecordSize).first<kEventRecordSize>()));
  }

  result.rows.resize(shown);
  for (std::size_t n = 0; n < shown; ++n) result.rows[n].number = QStringLiteral("   ") + QString::number(n + 1);

  // The passes run in this order so that a faulty record leaves exactly the cells of the
  // passes before it.
  for (std::size_t n = 0; n < shown; ++n) {
    const EventStamp& s = records[n].stamp;
    result.rows[n].date = dateText(s);
    if (s.day == 0 && s.month == 0 && s.year == 0) {
      result.nonStandard = true;
      return result;
    }
  }
  for (std::size_t n = 0; n < shown; ++n) result.rows[n].time = timeText(records[n].stamp);
  for (std::size_t n = 0; n < shown; ++n) {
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
  const std::size_t moved = leadingNotEarlierThanLast(stamps);
  std::rotate(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(moved), order.end());

  std::vector<EventRow> sorted;
  sorted.reserve(order.size());
  for (std::size_t position : order) sorted.push_back(std::move(result.rows[position]));
  for (std::size_t n = 0; n < sorted.size(); ++n) sorted[n].number = u' ' + QString::number(n + 1);
  result.rows = std::move(sorted);
  return result;
}

}  // namespace desk
