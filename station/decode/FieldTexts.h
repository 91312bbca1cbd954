#pragma once

#include <QString>
#include <cstdint>

#include "station/link/LinkTypes.h"

// The texts that the journal decoders make of single record fields.
namespace station {

// The text with `width` - length copies of `fill` put before it; a longer text is never cut.
QString PadLeft(const QString& text, const QString& fill, int width);

// Day (BCD), month (BCD) and year (a plain integer, not BCD), each at least two digits, as
// day, separator, month, separator, year: 31.12.08.
QString FormatEventDate(std::uint8_t year, std::uint8_t month, std::uint8_t day, const QString& separator);

// Hours, minutes and seconds (all BCD), each at least two digits: 23:59:07.
QString FormatEventTime(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds, const QString& separator);

// The source text of a registered device: "РПУ #<number>" (type 7), "GSM" (20), "Тел." (21);
// empty for another type or a number no device read from the device table carries. The first
// device with the number decides.
QString DeviceSourceText(int number, const DownloadTables& tables);

// The area text of a section: its name with Latin capitals made small, " <section>" appended when
// the name contains "разд", all blanks removed. Empty when the section has no pointer, its pointer
// names no name, or section 0 finds no pointer table.
QString LookupSectionName(std::uint16_t section, const DownloadTables& tables);

// The one-based numbers of the set bits of the low byte, lowest first, without separators:
// 0x05 gives "13", 0 the empty text.
QString BitNumbers(int value);

}  // namespace station
