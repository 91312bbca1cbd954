#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "station/decode/JournalDecoder.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// What the decoder tests share: message texts stubbed as "#k", device tables with known answers,
// and a builder of 16-byte journal records.
namespace decode_test {

// Entry k holds "#k"; the formats hold "#k" and their one placeholder.
inline station::MessageTexts stubTexts() {
  station::MessageTexts texts;
  for (std::size_t k = 0; k < texts.size(); ++k) texts[k] = QStringLiteral("#%1").arg(k);
  texts[268] = QStringLiteral("#268 %s");
  texts[285] = QStringLiteral("#285 %s");
  texts[287] = QStringLiteral("#287 %d");
  texts[292] = QStringLiteral("#292 %d");
  texts[293] = QStringLiteral("#293 %d");
  return texts;
}

// Sections: 0 "раздел0", 1 "kitchen1", 2 "раздел2", 3 "hall", 4 "Раздел3", 5 and up empty.
// Devices read: 3 РПУ #3, 5 GSM, 6 Тел., 8 none (type 5); device 9 lies past the read length.
inline station::DownloadTables fixtureTables(std::uint16_t journalVector = 0) {
  station::DownloadTables t;
  t.JournalVector = journalVector;
  t.SectionNames = {QStringLiteral("Hall"), QStringLiteral("Kitchen 1"), QStringLiteral("раздел"),
                    QStringLiteral("Раздел 3"), QStringLiteral("Склад Б")};
  t.SectionPointers = {2, 3, 1, 4, 0, 9};
  t.RegisteredDevices = {{3, 7}, {5, 20}, {6, 21}, {3, 20}, {8, 5}, {9, 7}};
  t.DeviceDescriptor.Length = 10;
  return t;
}

inline station::DateTimeSeparators dotAndColon() { return {QStringLiteral("."), QStringLiteral(":")}; }

// A record with the fields named by the setters; by default device 3, source 5, key 0, number 0,
// section 2, sub-code 0, dated 31.12.08 at 23:59:07.
class Record {
 public:
  Record(std::uint8_t recordClass, std::uint8_t code) {
    m_b[0] = code;
    m_b[1] = recordClass;
    device(3).source(5).key(0).number(0).section(2).subCode(0).date(8, 0x12, 0x31).time(0x23, 0x59, 0x07);
  }
  Record& device(std::uint8_t v) { return set(2, v); }
  Record& source(std::uint8_t v) { return set(3, v); }
  Record& key(std::uint8_t v) { return set(4, v); }
  Record& number(std::uint16_t v) { return set(5, v & 0xFF).set(6, v >> 8); }
  Record& section(std::uint16_t v) { return set(7, v & 0xFF).set(8, v >> 8); }
  Record& subCode(std::uint8_t v) { return set(9, v); }
  Record& date(std::uint8_t year, std::uint8_t month, std::uint8_t day) {
    return set(15, year).set(14, month).set(13, day);
  }
  Record& time(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds) {
    return set(12, hours).set(11, minutes).set(10, seconds);
  }
  const std::array<std::uint8_t, 16>& bytes() const { return m_b; }

 private:
  Record& set(int i, int v) {
    m_b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
    return *this;
  }
  std::array<std::uint8_t, 16> m_b{};
};

inline std::vector<std::uint8_t> journalOf(const std::vector<Record>& records) {
  std::vector<std::uint8_t> items;
  for (const Record& r : records) items.insert(items.end(), r.bytes().begin(), r.bytes().end());
  return items;
}

// One listed case of a decoder's table: the record fields that matter and the expected texts of
// the event, area, detail and source columns.
struct ExpectedCase {
  std::uint8_t recordClass;
  std::uint8_t code;
  std::uint8_t key;
  std::uint16_t number;
  std::uint8_t subCode;
  const char* event;
  const char* area;
  const char* detail;
  const char* source;
};

// The cases of the Зорган-Q table, one per listed event code (code 83 once per sub-code rule),
// expected for the default record with the key, number and sub-code given.
std::vector<ExpectedCase> qListedCases();

using Decode = std::function<std::vector<station::EventRow>(std::vector<std::uint8_t>&)>;

inline station::EventRow rowOf(std::size_t index, const QString& date, const QString& time, const char* event,
                               const char* area, const char* detail, const char* source) {
  return {QStringLiteral("   %1").arg(index + 1),
          date,
          time,
          QString::fromUtf8(event),
          QString::fromUtf8(area),
          QString::fromUtf8(detail),
          QString::fromUtf8(source)};
}

// Decodes one record per case, in order, and compares every row with its expected texts.
inline void expectCases(const std::vector<ExpectedCase>& cases, const Decode& decode) {
  std::vector<Record> records;
  for (const ExpectedCase& c : cases) {
    records.push_back(Record(c.recordClass, c.code).key(c.key).number(c.number).subCode(c.subCode));
  }
  std::vector<std::uint8_t> items = journalOf(records);
  const std::vector<station::EventRow> rows = decode(items);
  ASSERT_EQ(rows.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ExpectedCase& c = cases[i];
    SCOPED_TRACE(testing::Message() << "class 0x" << std::hex << int{c.recordClass} << std::dec << " code "
                                    << int{c.code} << " key 0x" << std::hex << int{c.key} << std::dec << " number "
                                    << c.number << " sub-code " << int{c.subCode});
    const QString date = QStringLiteral("31.12.08");
    const QString time = QStringLiteral("23:59:07");
    EXPECT_EQ(rows[i], rowOf(i, date, time, c.event, c.area, c.detail, c.source));
  }
}

struct ClassAndCode {
  std::uint8_t recordClass;
  std::uint8_t code;
};

// Codes a known class does not list: number, date and time only.
inline void expectNotListed(const std::vector<ClassAndCode>& codes, const Decode& decode) {
  std::vector<ExpectedCase> cases;
  for (const ClassAndCode& c : codes) cases.push_back({c.recordClass, c.code, 0, 0, 0, "", "", "", ""});
  expectCases(cases, decode);
}

// Classes the decoder does not know: the row number only.
inline void expectNumberOnly(const std::vector<ClassAndCode>& codes, const Decode& decode) {
  std::vector<Record> records;
  for (const ClassAndCode& c : codes) records.push_back(Record(c.recordClass, c.code));
  std::vector<std::uint8_t> items = journalOf(records);
  const auto rows = decode(items);
  ASSERT_EQ(rows.size(), codes.size());
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], rowOf(i, "", "", "", "", "", ""));
}

// The two-step source of section events: a key byte 0 gives #296 and the source number; then a
// source number 0 gives #285 with the key byte; both set leave the source empty.
inline void expectTwoStepSource(std::uint8_t recordClass, std::uint8_t code, const Decode& decode) {
  struct Step {
    std::uint8_t key;
    std::uint8_t source;
    const char* expected;
  };
  for (const Step& s : {Step{0, 5, "#2965"}, Step{7, 0, "#285 7"}, Step{0, 0, "#285 0"}, Step{7, 5, ""}}) {
    std::vector<std::uint8_t> items = journalOf({Record(recordClass, code).key(s.key).source(s.source)});
    EXPECT_EQ(decode(items).at(0)[station::ColumnSource], QString::fromUtf8(s.expected))
        << "code " << int{code} << " key " << int{s.key} << " source " << int{s.source};
  }
}

}  // namespace decode_test
