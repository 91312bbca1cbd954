/*
 * Finds and renders the case of a journal record. withChanges derives a table variant from a base
 * by replacing or dropping cases by class and event code. findCase picks the record's class and
 * then the first case whose code and When test accept the record. renderCell turns one cell of
 * that case into text by its Rule, using message texts indexed by entry numbers, the download
 * tables and record fields.
 */
#include "station/decode/CaseTable.h"

#include <algorithm>

#include "platform/SafeFormat.h"
#include "station/decode/FieldTexts.h"

namespace station::cases {
namespace {

constexpr int kUnitPrefix = 296;     // put before the decimal source number
constexpr int kKeyTextFormat = 285;  // one text placeholder: the decimal key byte

// The final return 0 covers only an enum value outside the four listed fields.
int fieldValue(Field field, const JournalRecord& record) {
  switch (field) {
    case Field::DeviceNumber:
      return record.deviceNumber();
    case Field::SourceNumber:
      return record.sourceNumber();
    case Field::KeyByte:
      return record.keyByte();
    case Field::Number16:
      return record.number16();
  }
  return 0;
}

// Because findCase stops at the first case that takes a record, a code listed twice must differ in
// When. NumberZero and NumberNotZero together accept every Number16 value.
bool takes(const Case& c, const JournalRecord& record) {
  if (c.code != record.eventCode()) return false;
  switch (c.when) {
    case When::Always:
      return true;
    case When::NumberZero:
      return record.number16() == 0;
    case When::NumberNotZero:
      return record.number16() != 0;
  }
  return false;
}

}  // namespace

// Changes are applied in order, so a later change sees the result of earlier ones. Each change
// reaches every class entry with its record class and every case with its code there, so
// replace_if overwrites all such cases in place. A change naming no listed class or code changes
// nothing.
CaseTable withChanges(CaseTable base, std::span<const CaseChange> changes) {
  for (const CaseChange& change : changes) {
    for (ClassCases& cls : base) {
      if (cls.recordClass != change.recordClass) continue;
      auto& cases = cls.cases;
      const auto ofCode = [&change](const Case& c) { return c.code == change.code; };
      if (change.replacement) {
        std::replace_if(cases.begin(), cases.end(), ofCode, *change.replacement);
      } else {
        cases.erase(std::remove_if(cases.begin(), cases.end(), ofCode), cases.end());
      }
    }
  }
  return base;
}

CaseLookup findCase(const CaseTable& table, const JournalRecord& record) {
  const auto cls = std::find_if(table.begin(), table.end(),
                                [&record](const ClassCases& c) { return c.recordClass == record.recordClass(); });
  // An empty table, or a class not listed, gives knownClass false. A listed class where no case
  // takes the record gives knownClass true and a null case.
  if (cls == table.end()) return {};
  const auto found =
      std::find_if(cls->cases.begin(), cls->cases.end(), [&record](const Case& c) { return takes(c, record); });
  // The pointer refers into the table and stays valid only while that table is alive and
  // unchanged.
  return {true, found == cls->cases.end() ? nullptr : &*found};
}

// Every entry or other number a cell uses must index an existing text in context.texts; the lambda
// does no bounds check.
QString renderCell(const Cell& cell, const JournalRecord& record, const CellContext& context) {
  const auto text = [&context](int k) -> const QString& { return context.texts[static_cast<std::size_t>(k)]; };
  const auto unitText = [&] { return text(kUnitPrefix) + QString::number(record.sourceNumber()); };
  const auto format = [&]() -> QString { return cell.fixed.isNull() ? text(cell.entry) : cell.fixed.toString(); };
  const int key = record.keyByte();
  // The top three bits of the key byte: a key of 0x45 (69) gives kind 2.
  const int keyKind = key >> 5;

  switch (cell.rule) {
    case Rule::Nothing:
      return {};
    case Rule::Entry:
      return text(cell.entry);
    case Rule::Fixed:
      return cell.fixed.toString();
    case Rule::SectionName:
      return LookupSectionName(record.sectionNumber(), context.tables);
    case Rule::DeviceSource:
      return DeviceSourceText(record.deviceNumber(), context.tables);
    case Rule::Unit:
      return unitText();
    case Rule::UnitThenEntry:
      return unitText() + text(cell.entry);
    case Rule::TextFormat:
      return platform::safeFormat(format(), QString::number(fieldValue(cell.field, record)));
    case Rule::IntFormat:
      return platform::safeFormat(format(), fieldValue(cell.field, record));
    case Rule::NumberArea:
      // A Number16 of 0 gives entry `entry`; 12 gives format `other` filled with 12.
      return record.number16() == 0 ? text(cell.entry) : platform::safeFormat(text(cell.other), int{record.number16()});
    case Rule::KeyBits:
      return BitNumbers(key);
    case Rule::EntryByKey:
      return text(key == 0 ? cell.entry : cell.other);
    case Rule::EntryOrKeyBits:
      return key == 0 ? text(cell.entry) : BitNumbers(key);
    // Uses four consecutive entries starting at `entry`. With entry 276, sub-code 5 gives text 277
    // and sub-code 9 gives text 279.
    case Rule::SubCodeDetail:
      switch (record.subCode()) {
        case 3:
          return text(cell.entry);
        case 5:
          return text(cell.entry + 1);
        case 7:
          return text(cell.entry + 2);
        default:
          return text(cell.entry + 3);
      }
    case Rule::SectionEventSource: {
      QString source;
      // The second test runs after the first and overrides it. Key 0 with source 0 gives the key
      // format with "0". A nonzero key with a nonzero source gives the empty text.
      if (key == 0) source = unitText();
      if (record.sourceNumber() == 0) source = platform::safeFormat(text(kKeyTextFormat), QString::number(key));
      return source;
    }
    case Rule::KeyHolder: {
      static constexpr QStringView kinds[] = {u"PN#%d", u"TM#%d", u"BR#%d"};
      // A key of 0x23 gives kind 2 and low bits 3, which renders "TM#3". Keys below 0x10 or at
      // 0x40 and above give nothing.
      const int kind = key >> 4;
      if (kind < 1 || kind > 3) return {};
      return platform::safeFormat(kinds[kind - 1].toString(), key & 0x0F);
    }
    case Rule::UserByKeyKind:
      if (keyKind > 1) return {};
      return platform::safeFormat(text(keyKind == 0 ? cell.entry : cell.other), int{record.deviceNumber()});
    case Rule::KeyNumberByKind:
      // A key of 0x25 (37) is kind 1, so format `other` receives (37 AND 31) + 1 = 6.
      return platform::safeFormat(text(keyKind == 0 ? cell.entry : cell.other), (key & 31) + 1);
    case Rule::NumberPlusOne:
      return QString::number(record.number16() + 1);
  }
  return {};
}

}  // namespace station::cases
