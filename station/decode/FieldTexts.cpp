/*
 * Makes the single-field texts the decoders show. Dates and times come from two-digit padded
 * fields joined by a separator. Device source texts come from a search of the registered devices.
 * Section names come from section pointers into the name list, and set-bit lists from bit
 * positions. The PadLeft helper underlies the two-digit form.
 */
#include "station/decode/FieldTexts.h"

#include <QStringBuilder>
#include <algorithm>

#include "station/decode/JournalRecord.h"

namespace station {
namespace {

// 7 gives "07"; 123 stays "123".
QString twoDigits(int value) { return PadLeft(QString::number(value), QStringLiteral("0"), 2); }

}  // namespace

QString PadLeft(const QString& text, const QString& fill, int width) {
  const qsizetype missing = width - text.size();
  if (missing <= 0) return text;
  // A fill longer than one character is repeated for each missing position: fill "ab", width 3,
  // text "x" gives "ababx".
  return fill.repeated(missing) + text;
}

QString FormatEventDate(std::uint8_t year, std::uint8_t month, std::uint8_t day, const QString& separator) {
  // The year goes in as its plain integer value, unlike the BCD day and month.
  return twoDigits(bcdValue(day)) % separator % twoDigits(bcdValue(month)) % separator % twoDigits(year);
}

QString FormatEventTime(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds, const QString& separator) {
  return twoDigits(bcdValue(hours)) % separator % twoDigits(bcdValue(minutes)) % separator %
         twoDigits(bcdValue(seconds));
}

QString DeviceSourceText(int number, const DownloadTables& tables) {
  // The descriptor's length counts two bytes per device; only the devices actually read are searched.
  const std::size_t described = static_cast<std::size_t>(std::max(tables.DeviceDescriptor.Length, 0)) / 2;
  const std::size_t count = std::min(described, tables.RegisteredDevices.size());
  const auto end = tables.RegisteredDevices.begin() + static_cast<std::ptrdiff_t>(count);
  const auto found = std::find_if(tables.RegisteredDevices.begin(), end,
                                  [number](const RegisteredDevice& device) { return device.Number == number; });
  if (found == end) return {};
  switch (found->Type) {
    case 7:
      return QStringLiteral("РПУ #") + QString::number(number);
    case 20:
      return QStringLiteral("GSM");
    case 21:
      return QStringLiteral("Тел.");
    default:
      return {};
  }
}

QString LookupSectionName(std::uint16_t section, const DownloadTables& tables) {
  const auto& pointers = tables.SectionPointers;
  // Section 0 takes the first pointer as it is; the pointers of sections 1, 2, ... count names from 1.
  const std::size_t pointerIndex = section == 0 ? 0 : section - 1u;
  if (pointerIndex >= pointers.size()) return {};
  // Section 3 uses pointer index 2 and name index pointers[2] - 1. Section 0 uses pointers[0]
  // unchanged.
  const long long nameIndex = section == 0 ? pointers[pointerIndex] : pointers[pointerIndex] - 1LL;
  if (nameIndex < 0 || nameIndex >= tables.SectionNames.size()) return {};

  QString name = tables.SectionNames[static_cast<qsizetype>(nameIndex)];
  for (QChar& c : name) {
    // Only the ASCII capitals A to Z are lowered; Cyrillic letters keep their case.
    if (c >= u'A' && c <= u'Z') c = c.toLower();
  }
  // The number is appended before blanks are removed, so its space goes too: name "разд a" for
  // section 4 becomes "раздa4".
  if (name.contains(QStringLiteral("разд"))) name += QStringLiteral(" ") + QString::number(section);
  name.remove(u' ');
  return name;
}

QString BitNumbers(int value) {
  QString out;
  // Only bits 0 to 7 are read: 0x82 gives "28", and bits above the low byte are ignored.
  for (int bit = 0; bit < 8; ++bit) {
    if (value & (1 << bit)) out += QString::number(bit + 1);
  }
  return out;
}

}  // namespace station
