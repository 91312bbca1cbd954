#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "station/decode/JournalRecord.h"
#include "station/link/LinkTypes.h"
#include "station/texts/LanguageTables.h"

// A decoder's case table: for each record class it knows, in the order the classes are tested,
// the cases chosen by the event code, each naming how its event, area, detail and source texts
// are made. The tables are data; one renderer makes every text.
namespace station::cases {

// A record field whose value a format or a choice takes.
enum class Field : std::uint8_t { DeviceNumber, SourceNumber, KeyByte, Number16 };

// How the text of one cell is made from a record.
enum class Rule : std::uint8_t {
  Nothing,             // the cell stays empty
  Entry,               // message entry `entry`
  Fixed,               // the fixed text `fixed`
  SectionName,         // LookupSectionName of the section number
  DeviceSource,        // DeviceSourceText of the device number
  Unit,                // entry 296 followed by the decimal source number
  UnitThenEntry,       // the same followed by entry `entry`
  TextFormat,          // format `entry` (or `fixed`) with the decimal text of `field`
  IntFormat,           // format `entry` (or `fixed`) with the integer of `field`
  NumberArea,          // entry `entry` when Number16 is 0, else format `other` with Number16
  KeyBits,             // BitNumbers of the key byte
  EntryByKey,          // entry `entry` when the key byte is 0, else entry `other`
  EntryOrKeyBits,      // entry `entry` when the key byte is 0, else BitNumbers of the key byte
  SubCodeDetail,       // by the sub-code 3, 5, 7, other: entry `entry` + 0, 1, 2, 3
  SectionEventSource,  // Unit when the key byte is 0; then format 285 with the decimal key byte
                       // when the source number is 0
  KeyHolder,           // "PN#%d", "TM#%d", "BR#%d" by the key byte's high four bits 1, 2, 3,
                       // with its low four bits; nothing for other kinds
  UserByKeyKind,       // key kind (top three bits) 0: format `entry`, 1: format `other`, with the
                       // integer of the device number; nothing for other kinds
  KeyNumberByKind,     // key kind 0: format `entry`, any other: format `other`, with
                       // (key byte AND 31) + 1
  NumberPlusOne,       // the decimal Number16 + 1
};

struct Cell {
  Rule rule = Rule::Nothing;
  std::int16_t entry = 0;
  std::int16_t other = 0;
  Field field = Field::DeviceNumber;
  QStringView fixed;
};

// Which records of an event code a case takes.
enum class When : std::uint8_t { Always, NumberZero, NumberNotZero };

struct Case {
  constexpr Case(std::uint8_t code, Cell event, Cell area, Cell detail, Cell source, When when = When::Always)
      : code(code), event(event), area(area), detail(detail), source(source), when(when) {}

  std::uint8_t code;
  Cell event, area, detail, source;
  When when;
};

struct ClassCases {
  std::uint8_t recordClass = 0;
  std::vector<Case> cases;
};

// The classes a decoder knows, in the order they are tested.
using CaseTable = std::vector<ClassCases>;

// A difference from a base table: the case of an event code of a class replaced by another, or
// (no replacement) no longer listed.
struct CaseChange {
  std::uint8_t recordClass = 0;
  std::uint8_t code = 0;
  std::optional<Case> replacement;
};

// The base table with the changes applied; a replaced case keeps its place.
CaseTable withChanges(CaseTable base, std::span<const CaseChange> changes);

// The first case of the table's class that takes the record; nothing for an unknown class, and
// a class without a case for the event code gives a null case.
struct CaseLookup {
  bool knownClass = false;
  const Case* found = nullptr;
};
CaseLookup findCase(const CaseTable& table, const JournalRecord& record);

// What a cell's text is made from besides the record.
struct CellContext {
  const DownloadTables& tables;
  const MessageTexts& texts;
};
QString renderCell(const Cell& cell, const JournalRecord& record, const CellContext& context);

// Builders for the tables.
constexpr Cell makeCell(Rule rule, int entry = 0, int other = 0, Field field = Field::DeviceNumber,
                        QStringView fixed = {}) {
  Cell c;
  c.rule = rule;
  c.entry = static_cast<std::int16_t>(entry);
  c.other = static_cast<std::int16_t>(other);
  c.field = field;
  c.fixed = fixed;
  return c;
}
constexpr Cell entry(int k) { return makeCell(Rule::Entry, k); }
constexpr Cell fixed(QStringView text) { return makeCell(Rule::Fixed, 0, 0, Field::DeviceNumber, text); }
constexpr Cell textFormat(int k, Field f) { return makeCell(Rule::TextFormat, k, 0, f); }
constexpr Cell intFormat(int k, Field f) { return makeCell(Rule::IntFormat, k, 0, f); }
constexpr Cell fixedIntFormat(QStringView format, Field f) { return makeCell(Rule::IntFormat, 0, 0, f, format); }
constexpr Cell unitThen(int k) { return makeCell(Rule::UnitThenEntry, k); }
constexpr Cell numberArea(int whenZero, int format) { return makeCell(Rule::NumberArea, whenZero, format); }
constexpr Cell entryByKey(int whenZero, int otherwise) { return makeCell(Rule::EntryByKey, whenZero, otherwise); }
constexpr Cell entryOrKeyBits(int whenZero) { return makeCell(Rule::EntryOrKeyBits, whenZero); }
constexpr Cell subCodeDetail(int first) { return makeCell(Rule::SubCodeDetail, first); }
constexpr Cell userByKeyKind(int kind0, int kind1) { return makeCell(Rule::UserByKeyKind, kind0, kind1); }
constexpr Cell keyNumberByKind(int kind0, int otherKinds) { return makeCell(Rule::KeyNumberByKind, kind0, otherKinds); }
inline constexpr Cell nothing = makeCell(Rule::Nothing);
inline constexpr Cell section = makeCell(Rule::SectionName);
inline constexpr Cell device = makeCell(Rule::DeviceSource);
inline constexpr Cell unit = makeCell(Rule::Unit);
inline constexpr Cell keyBits = makeCell(Rule::KeyBits);
inline constexpr Cell sectionEventSource = makeCell(Rule::SectionEventSource);
inline constexpr Cell keyHolder = makeCell(Rule::KeyHolder);
inline constexpr Cell numberPlusOne = makeCell(Rule::NumberPlusOne);

}  // namespace station::cases
