#pragma once

#include <QString>
#include <QStringView>

namespace station {

// The separators of the event date and time texts, from the user's regional settings.
struct DateTimeSeparators {
  QString date = QStringLiteral(".");
  QString time = QStringLiteral(":");
};

// The separator of a date or time format: the first visible character between its first two
// fields, a day-period marker (AP) not counting as a field. When nothing lies between them, or
// what lies between is quoted text or holds a digit, the separator stays "." (date) or ":" (time).
DateTimeSeparators separatorsFromFormats(QStringView shortDateFormat, QStringView shortTimeFormat);

// The separators of the system locale's short date and time formats.
DateTimeSeparators systemDateTimeSeparators();

}  // namespace station
