/*
 * Builds the plain-text column report from event row lines. The heading and column titles depend
 * on the report's source. Each line's R-ended fields are padded out to fixed stops behind a
 * five-character row number. The file also derives the report's file name from the event file's
 * name.
 */
#include "desk/files/ColumnReport.h"

#include "desk/files/EventFile.h"

namespace desk {
namespace {

constexpr ColumnStops kJournalStops{15, 25, 49, 74, 99};

const QString kJournalHeading = QStringLiteral("             Содержимое журнала из файла ");
const QString kSelectionHeading = QStringLiteral("             Выборка журнала из файла ");
const QString kHint =
    QStringLiteral("<Для удобства просмотра журнала в параметрах страницы выбрать АЛЬБОМНАЯ ориентация >");
const QString kJournalColumns = QStringLiteral(
    "№       Дата      Время      Cобытие              Область события       Детализация события      Источник события "
    "   ");
const QString kSelectionColumns = QStringLiteral(
    "№       Дата    Время        Cобытие              Область события       Детализация события      Источник события "
    "   ");
const QString kGap = QStringLiteral("  ");

}  // namespace

// Copies characters and drops each R, padding the line up to the next stop. For example, "1.   "
// plus "01.02.07" is 13 characters, so the first R adds two blanks to reach 15. Once the stops run
// out, further R's are dropped unpadded, while text after them is still copied.
QString placeAtColumnStops(const QString& prefix, const QString& rowLine, const ColumnStops& stops) {
  QString line = prefix;
  std::size_t ends = 0;
  for (const QChar c : rowLine) {
    if (c != kFieldEnd) {
      line += c;
      continue;
    }
    if (ends < stops.size() && line.size() < stops[ends]) line += QString(stops[ends] - line.size(), u' ');
    ++ends;
  }
  return line;
}

// A two-digit number, and any number longer than three digits, gets ".  ". So 42 gives "42.  ".
QString ColumnReportNumber(int n) {
  const QString digits = QString::number(n);
  const QString after = digits.size() == 3   ? QStringLiteral(". ")
                        : digits.size() == 1 ? QStringLiteral(".   ")
                                             : QStringLiteral(".  ");
  return digits + after;
}

// Both sources use the same stops. The rows are numbered from 1 in the order of eventLines.
QStringList ColumnReport(ReportSource source, const QString& reportName, const QStringList& eventLines) {
  const bool journal = source == ReportSource::Journal;
  QStringList lines{(journal ? kJournalHeading : kSelectionHeading) + reportName, kHint, kGap,
                    journal ? kJournalColumns : kSelectionColumns, kGap};
  for (int n = 1; n <= eventLines.size(); ++n) {
    lines.append(placeAtColumnStops(ColumnReportNumber(n), eventLines[n - 1], kJournalStops));
  }
  return lines;
}

// A dot counts only when it lies after the last slash, so a dotted directory name keeps its dot.
// When neither is found, both are -1 and the whole name is the stem. For example, "a/b.TXT"
// without doc gives "a/b.txt", which equals it case-insensitively, so "a/b.TXT.txt" comes back.
QString ReportFileName(const QString& eventFileName, bool reportIsDoc) {
  const QString extension = reportIsDoc ? QStringLiteral(".doc") : QStringLiteral(".txt");
  const qsizetype dot = eventFileName.lastIndexOf(u'.');
  const qsizetype slash = eventFileName.lastIndexOf(u'/');
  const QString stem = dot > slash ? eventFileName.left(dot) : eventFileName;
  const QString name = stem + extension;
  return name.compare(eventFileName, Qt::CaseInsensitive) == 0 ? eventFileName + extension : name;
}

}  // namespace desk
