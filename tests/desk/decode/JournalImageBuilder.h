/*
 * Builds journal images byte by byte for the decoder tests. A zero-filled buffer of
 * kJournalImageSize bytes is patched by chained calls to header, room and record, then passed to
 * DecodeJournalImage, either whole or with only its first bytes counted as received. Each call
 * writes only its own bytes, so calls may come in any order.
 */
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "desk/decode/JournalImageDecoder.h"

namespace desk::testing {

// The fields of one event record as the panel writes them (times and day/month in BCD).
struct RecordFields {
  // The defaults give a code 1 record at 12:00:00 on 01.01.09 in section 1, bank 0. Time, day and
  // month are BCD, so 0x12 shows as 12.
  std::uint8_t code = 1;
  std::uint8_t number = 1;
  std::uint8_t seconds = 0x00;
  std::uint8_t minutes = 0x00;
  std::uint8_t hours = 0x12;
  std::uint8_t day = 0x01;
  std::uint8_t month = 0x01;
  std::uint8_t year = 9;
  std::uint8_t section = 1;
  std::uint8_t bank = 0;
};

class JournalImageBuilder {
 public:
  JournalImageBuilder() : m_bytes(kJournalImageSize, 0) {}

  JournalImageBuilder& header(unsigned count, unsigned rotation) {
    // Both header values are stored high byte first: a count of 0x0105 becomes the bytes 0x01,
    // 0x05.
    m_bytes[0] = static_cast<std::uint8_t>(count >> 8);
    m_bytes[1] = static_cast<std::uint8_t>(count);
    m_bytes[2] = static_cast<std::uint8_t>(rotation >> 8);
    m_bytes[3] = static_cast<std::uint8_t>(rotation);
    return *this;
  }
  JournalImageBuilder& room(int section, std::uint8_t index) {
    // Sections count from one, so section 1 is byte 4 and section 3 is byte 6.
    m_bytes[static_cast<std::size_t>(4 + section - 1)] = index;
    return *this;
  }
  JournalImageBuilder& record(std::size_t r, const RecordFields& f) {
    const std::array<std::uint8_t, 10> fields{f.code, f.number, f.seconds, f.minutes, f.hours,
                                              f.day,  f.month,  f.year,    f.section, f.bank};
    std::copy(fields.begin(), fields.end(),
              m_bytes.begin() + static_cast<std::ptrdiff_t>(kJournalHeaderSize + r * kEventRecordSize));
    return *this;
  }
  const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
  DecodedJournal decode(std::size_t received = kJournalImageSize) const {
    return DecodeJournalImage(m_bytes, received);
  }

 private:
  std::vector<std::uint8_t> m_bytes;
};

}  // namespace desk::testing
