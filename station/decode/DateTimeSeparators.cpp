#include "station/decode/DateTimeSeparators.h"

#include <QLocale>
#include <algorithm>

namespace station {
namespace {

// A day-period marker (AP, ap, A, a) is a field of no date or time value: "AP h:mm" has its
// separator between the hours and the minutes.
bool isDayPeriod(QStringView run) {
  return std::all_of(run.begin(), run.end(), [](QChar c) { return QStringView(u"aApP").contains(c); });
}

// The first character between the first two fields (runs of letters outside quotes), leaving out
// invisible marks such as the direction marks some locales put around it; the fallback when
// nothing lies between them or the text between them is quoted or holds a digit.
QString separatorOf(QStringView format, const QString& fallback) {
  qsizetype fieldEnds[2] = {};
  qsizetype fieldBegins[2] = {};
  int fields = 0;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size() && fields < 2;) {
    if (format[i] == u'\'') quoted = !quoted;
    if (quoted || !format[i].isLetter()) {
      ++i;
      continue;
    }
    const qsizetype begin = i;
    while (i < format.size() && format[i].isLetter()) ++i;
    if (isDayPeriod(format.sliced(begin, i - begin))) continue;
    fieldBegins[fields] = begin;
    fieldEnds[fields] = i;
    ++fields;
  }
  if (fields < 2) return fallback;
  const QStringView between = format.sliced(fieldEnds[0], fieldBegins[1] - fieldEnds[0]);
  const bool literal =
      between.contains(u'\'') || std::any_of(between.begin(), between.end(), [](QChar c) { return c.isDigit(); });
  const auto visible =
      std::find_if(between.begin(), between.end(), [](QChar c) { return c.category() != QChar::Other_Format; });
  if (literal || visible == between.end()) return fallback;
  return QString(*visible);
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
