/*
 * Expands printf-like placeholders without printf. safeFormat walks the format once, copying plain
 * text and parsing flags and width. Each recognized conversion goes with the next argument to
 * render, and the result is then padded to the width.
 */
#include "platform/SafeFormat.h"

namespace platform {
namespace {

QString render(const FormatArg& arg, QChar conv) {
  if (const auto* text = std::get_if<QString>(&arg)) return *text;
  const long long n = std::get<long long>(arg);
  switch (conv.unicode()) {
    case 'x':
      // Numbers for x, X and u keep only their low 32 bits, so -1 renders as ffffffff; a text
      // argument is returned as is, whatever the conversion.
      return QString::number(static_cast<unsigned long long>(n) & 0xFFFFFFFFull, 16);
    case 'X':
      return QString::number(static_cast<unsigned long long>(n) & 0xFFFFFFFFull, 16).toUpper();
    case 'u':
      return QString::number(static_cast<unsigned long long>(n) & 0xFFFFFFFFull);
    case 's':
    default:
      return QString::number(n);
  }
}

}  // namespace

QString safeFormat(const QString& format, const std::vector<FormatArg>& args) {
  QString out;
  out.reserve(format.size() + 16);
  std::size_t next = 0;
  const qsizetype n = format.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = format[i];
    // A lone % at the very end of the format is copied as plain text.
    if (c != u'%' || i + 1 >= n) {
      out.append(c);
      ++i;
      continue;
    }
    if (format[i + 1] == u'%') {
      out.append(u'%');
      i += 2;
      continue;
    }
    // %[flags][width]conv
    qsizetype j = i + 1;
    bool leftAlign = false;
    bool zeroPad = false;
    while (j < n && (format[j] == u'-' || format[j] == u'0' || format[j] == u' ' || format[j] == u'+')) {
      if (format[j] == u'-') leftAlign = true;
      if (format[j] == u'0') zeroPad = true;
      ++j;
    }
    int width = 0;
    // Width stops growing once it reaches 1000, so with %12345d the next digit is not a known
    // conversion and the whole placeholder comes out as literal text.
    while (j < n && format[j].isDigit() && width < 1000) {
      width = width * 10 + format[j].digitValue();
      ++j;
    }
    const bool known = j < n && QStringLiteral("sdiuxX").contains(format[j]);
    if (!known || next >= args.size()) {
      // An unknown conversion copies only up to its letter, which the loop then copies as plain
      // text; a known one beyond the arguments is copied whole.
      out.append(format.mid(i, (known ? j + 1 : j) - i));
      i = known ? j + 1 : j;
      continue;
    }
    QString value = render(args[next++], format[j]);
    if (value.size() < width) {
      if (leftAlign) {
        value = value.leftJustified(width, u' ');
      } else if (zeroPad && format[j] != u's') {
        // Zero padding goes after a minus sign, so -42 with %05d gives -0042; the 0 flag is
        // ignored for %s.
        const bool negative = value.startsWith(u'-');
        value = (negative ? QStringLiteral("-") : QString()) +
                value.mid(negative ? 1 : 0).rightJustified(width - (negative ? 1 : 0), u'0');
      } else {
        value = value.rightJustified(width, u' ');
      }
    }
    out.append(value);
    i = j + 1;
  }
  return out;
}

}  // namespace platform
