#include "station/decode/DateTimeSeparators.h"

#include <QLocale>
#include <algorithm>

namespace station {
namespace {

// The first character between the first field and the next one; the fallback when nothing lies
// between them or the text between them is quoted or holds a digit.
QString separatorOf(QStringView format, const QString& fallback) {
  qsizetype i = 0;
  while (i < format.size() && !format[i].isLetter()) ++i;
  while (i < format.size() && format[i].isLetter()) ++i;
  const qsizetype start = i;
  while (i < format.size() && !format[i].isLetter()) ++i;
  const QStringView between = format.sliced(start, i - start);
  const bool literal =
      between.contains(u'\'') || std::any_of(between.begin(), between.end(), [](QChar c) { return c.isDigit(); });
  if (between.isEmpty() || literal) return fallback;
  return between.first(1).toString();
}

}  // namespace

DateTimeSeparators separatorsFromFormats(QStringView shortDateFormat, QStringView shortTimeFormat) {
  const DateTimeSeparators fallback;
  return {separatorOf(shortDateFormat, fallback.date), separatorOf(shortTimeFormat, fallback.time)};
}

DateTimeSeparators systemDateTimeSeparators() {
  const QLocale locale = QLocale::system();
  return separatorsFromFormats(locale.dateFormat(QLocale::ShortFormat), locale.timeFormat(QLocale::ShortFormat));
}

}  // namespace station
