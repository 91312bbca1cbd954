#include "desk/files/EventFile.h"

#include <QRegularExpression>
#include <array>

namespace desk {
namespace {

// The decoder shows a date part of 100 or more, from a damaged panel record, with three digits,
// which moves the R that IsMesFile looks for. The program reads back what it wrote, so such a
// first line is as much an event line as any other.
bool hasDecodedDate(const QString& line) {
  static const QRegularExpression date(QStringLiteral("^[0-9]{2,3}\\.[0-9]{2,3}\\.[0-9]{2,3}R"));
  return date.match(line).hasMatch();
}

}  // namespace

QString RowLine(const QStringList& fields) {
  QString line;
  for (int i = 0; i < kRowLineFields; ++i) {
    if (i < fields.size()) line += fields[i];
    line += kFieldEnd;
  }
  return line;
}

std::optional<QStringList> RowLineFields(const QString& line) {
  QStringList fields = line.split(kFieldEnd);
  // split leaves the text after the last R as one more part.
  if (fields.size() != kRowLineFields + 1) return std::nullopt;
  fields.removeLast();
  return fields;
}

bool IsMesFile(const QString& line) {
  return (line.size() >= 9 && line[8] == kFieldEnd) || (line.size() >= 2 && line[1] == kFieldEnd);
}

QString MonthName(int month) {
  static const std::array<const char*, 12> names{"January", "February", "March",     "April",   "May",      "June",
                                                 "July",    "August",   "September", "October", "November", "December"};
  if (month < 1 || month > 12) return {};
  return QString::fromLatin1(names[static_cast<std::size_t>(month - 1)]);
}

QString LostEventsMarker(const QString& period) {
  return RowLine({QStringLiteral(" "), QStringLiteral("!!!"), QStringLiteral("ВОЗМОЖНА"),
                  QStringLiteral("ПОТЕРЯ СОБЫТИЙ"), QStringLiteral("ЗА ПЕРИОД"), period});
}

bool isLostEventsMarker(const QString& line) { return line.startsWith(QStringLiteral(" R")); }

EventFile::ReadResult EventFile::parse(const QStringList& fileLines) {
  if (fileLines.size() < 2 || !(IsMesFile(fileLines[1]) || hasDecodedDate(fileLines[1])))
    return {Error::NotEventFile, {}, {}};
  bool ok = false;
  const int count = fileLines[0].trimmed().toInt(&ok);
  if (!ok || count < 0) return {Error::BadCount, fileLines[0], {}};
  if (count > fileLines.size() - 1) return {Error::Truncated, fileLines[0], {}};
  QStringList events = fileLines.mid(1, count);
  for (const QString& line : events) {
    if (!RowLineFields(line)) return {Error::BadLine, line, {}};
  }
  return {Error::None, {}, std::move(events)};
}

EventFile::ReadResult EventFile::load(const QString& path) {
  const platform::ReadResult read = platform::readTextFile(path);
  if (!read.lines) return {Error::Unreadable, read.message(), {}};
  return parse(*read.lines);
}

QStringList EventFile::fileLines(const QStringList& eventLines) {
  QStringList lines{QString::number(eventLines.size())};
  lines += eventLines;
  return lines;
}

platform::WriteResult EventFile::save(const QString& path, const QStringList& eventLines) {
  return platform::writeTextLines(path, fileLines(eventLines));
}

}  // namespace desk
