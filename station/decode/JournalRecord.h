#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace station {

// Bytes per event record of the journal storage device.
inline constexpr std::size_t kJournalRecordSize = 16;

// A byte in binary-coded decimal: ten times the high four bits plus the low four bits. The digits
// are not checked, so 0xFF stands for 165.
constexpr int bcdValue(std::uint8_t byte) { return 10 * (byte >> 4) + (byte & 0x0F); }

// A 16-bit word from its low and high byte.
constexpr std::uint16_t word16(std::uint8_t low, std::uint8_t high) {
  return static_cast<std::uint16_t>(low | (high << 8));
}

// One 16-byte event record (`JournalRecord`), read where it lies in the download buffer.
class JournalRecord {
 public:
  explicit constexpr JournalRecord(std::span<const std::uint8_t, kJournalRecordSize> bytes) : m_b(bytes) {}

  constexpr std::uint8_t eventCode() const { return m_b[0]; }
  constexpr std::uint8_t recordClass() const { return m_b[1]; }
  constexpr std::uint8_t deviceNumber() const { return m_b[2]; }
  constexpr std::uint8_t sourceNumber() const { return m_b[3]; }
  constexpr std::uint8_t keyByte() const { return m_b[4]; }
  constexpr std::uint16_t number16() const { return word16(m_b[5], m_b[6]); }
  constexpr std::uint16_t sectionNumber() const { return word16(m_b[7], m_b[8]); }
  constexpr std::uint8_t subCode() const { return m_b[9]; }
  constexpr std::uint8_t seconds() const { return m_b[10]; }  // BCD
  constexpr std::uint8_t minutes() const { return m_b[11]; }  // BCD
  constexpr std::uint8_t hours() const { return m_b[12]; }    // BCD
  constexpr std::uint8_t day() const { return m_b[13]; }      // BCD
  constexpr std::uint8_t month() const { return m_b[14]; }    // BCD
  constexpr std::uint8_t year() const { return m_b[15]; }     // plain year of the century, not BCD

 private:
  std::span<const std::uint8_t, kJournalRecordSize> m_b;
};

}  // namespace station
