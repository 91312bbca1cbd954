/*
 * Merges the journal tab's event lines with the archive event file's lines into one oldest-first
 * list, and trims and formats the result. eventSpan finds the first and last real event lines of
 * each list, skipping lost-events markers, and ParseRowTime reads their time stamps. mergeEvents
 * then compares the two spans. It looks for boundary lines that occur in the other list and for
 * the order of their stamps. From that it overlaps the lists, joins them with a gap marker, or
 * refuses with one of the M texts. retainNewestDates and archiveReport then cut the merged list
 * and lay it out as the report.
 */
#include "desk/sync/ArchiveSync.h"

#include "desk/files/ColumnReport.h"
#include "desk/files/EventFile.h"

namespace desk {
namespace {

// Every refusal text is built from these shared pieces, so each message starts with the same
// refusal clause.
const QString kRefused = QStringLiteral("Архивный файл не обновлен, т.к. ");
const QString kTab = QStringLiteral("на вкладке 'Содержимое журнала'");
const QString kLost = QStringLiteral("в область потеренных событий");

// The refusals; the texts are the program's own, slips included.
const QString M1 = kRefused + "все события из указанного файла содержатся " + kTab + ".";
const QString M2 = kRefused + "все события " + kTab + " содержатся в указанном файле.";
const QString M3 =
    kRefused + "верхняя граница событий " + kTab + " попадает в область потеренных данных указанного файла.";
const QString M4 =
    kRefused + "верхняя граница событий указанного файла попадает в область потеренных данных " + kTab + ".";
const QString M5 = kRefused + "верхняя граница событий " + kTab + " попала " + kLost + " указанного файла.";
const QString M6 = kRefused + "верхняя граница событий указанного файла попала " + kLost + " " + kTab + ".";
const QString M7 = kRefused + "все события  " + kTab + " содержатся в указанном файле.";
const QString M8 = kRefused + "нижняя граница событий " + kTab + " попала " + kLost + " указанного файла.";
const QString M9 = kRefused + "нижняя граница событий указанного файла попала " + kLost + " " + kTab + ".";
const QString M10 = kRefused + "верхняя граница событий " + kTab + " " + kLost + " указанного файла.";
const QString M11 = kRefused + "нижняя граница событий " + kTab + " " + kLost + " указанного файла.";
const QString M12 = kRefused + "нижняя граница указанного файла попадает " + kLost + " " + kTab + ".";
const QString M13 =
    kRefused + "и верхняя и нижняя границы событий " + kTab + " попадают " + kLost + "  указанного файла.";
const QString M14 = kRefused + "и верхняя и нижняя границы указанного файла попадают " + kLost + " " + kTab + ".";
const QString M15 = kRefused + "верхняя граница указанного файла попадает " + kLost + " " + kTab + ".";

// Column positions handed to placeAtColumnStops for every event line of the archive report.
constexpr ColumnStops kArchiveStops{18, 28, 52, 77, 102};

// Positions of the two characters of each component, from 0: year, month, day, hours,
// minutes, seconds.
constexpr std::array<int, 6> kTimePlaces{6, 3, 0, 9, 12, 15};

// 1-based position of the first line equal to x; 0 when none is.
int positionIn(const QStringList& lines, const QString& x) { return static_cast<int>(lines.indexOf(x)) + 1; }

// A refusal carries only its message; its event list stays empty.
MergeResult refused(const QString& message) { return {MergeResult::Kind::Refused, message, {}}; }

// Older lines, then one marker for the gap, then newer lines. With older ending on day 5 and newer
// starting on day 8 of the same month, the marker reads "5-8 дн.".
MergeResult joined(const QStringList& older, const RowTime& olderLast, const QStringList& newer,
                   const RowTime& newerFirst) {
  QStringList events = older;
  events.append(gapMarker(timeGapBetween(olderLast, newerFirst)));
  events += newer;
  return {MergeResult::Kind::Joined, {}, events};
}

// Used when no boundary line of either span occurs in the other list, so only the stamps decide.
// For a tab from day 1 to day 5 and a file from day 10 to day 12, the file starts after the tab
// ends, and the tab is joined before the file.
MergeResult noCommonLine(const QStringList& tab, const EventSpan& t, const QStringList& file, const EventSpan& f) {
  if (RowsInOrder(f.firstTime, t.firstTime)) {
    // Equal stamps count as in order, so touching spans still join; the marker then shows seconds
    // with both values equal.
    if (RowsInOrder(f.lastTime, t.firstTime)) return joined(file, f.lastTime, tab, t.firstTime);
    return refused(RowsInOrder(f.lastTime, t.lastTime) ? M12 : M13);
  }
  if (RowsInOrder(f.firstTime, t.lastTime)) return refused(RowsInOrder(f.lastTime, t.lastTime) ? M14 : M15);
  return joined(tab, t.lastTime, file, f.firstTime);
}

}  // namespace

QString ArchiveReportName(bool reportIsDoc) { return ReportFileName(kArchiveFileName, reportIsDoc); }

std::optional<RowTime> ParseRowTime(const QString& line) {
  // A three-digit part (a damaged panel record) shifts everything after it: no time stamp
  // can be read at the fixed places then.
  const QStringList fields = line.split(kFieldEnd);
  // This check applies only when the line has more than two fields; shorter lines go straight to
  // the place checks.
  if (fields.size() > 2 && (fields[0].size() > 8 || fields[1].size() > 8)) return std::nullopt;
  RowTime time{};
  // The year is read first, so the array orders stamps by time. For the date "05.03.24" and the
  // time "14:07:09" the result is {24, 3, 5, 14, 7, 9}.
  for (std::size_t i = 0; i < kTimePlaces.size(); ++i) {
    const int at = kTimePlaces[i];
    // A line too short to hold a place yields nothing, rather than an out-of-range read.
    if (line.size() < at + 2) return std::nullopt;
    const QChar hi = line[at], lo = line[at + 1];
    if (hi < u'0' || hi > u'9' || lo < u'0' || lo > u'9') return std::nullopt;
    // Two digit characters give the value: '0' then '7' gives 7.
    time[i] = (hi.unicode() - u'0') * 10 + (lo.unicode() - u'0');
  }
  return time;
}

// std::array's <= compares element by element, year first, so this is whole-stamp chronological
// order.
bool RowsInOrder(const RowTime& x, const RowTime& y) { return x <= y; }

// Stops at the first differing component, and at index 5 at the latest. For {24,3,5,…} and
// {24,3,8,…} the result is index 2, a 5 and b 8.
TimeGap timeGapBetween(const RowTime& a, const RowTime& b) {
  std::size_t i = 0;
  while (i < 5 && a[i] == b[i]) ++i;
  return {static_cast<int>(i), a[i], b[i]};
}

// The unit text is picked by the component index, 0 "лет" to 5 "сек.". The "a-b unit    !!!" text
// is then passed to LostEventsMarker.
QString gapMarker(const TimeGap& gap) {
  static const std::array<QString, 6> units{QStringLiteral("лет"),  QStringLiteral("мес."), QStringLiteral("дн."),
                                            QStringLiteral("час."), QStringLiteral("мин."), QStringLiteral("сек.")};
  return LostEventsMarker(QString::number(gap.a) + u'-' + QString::number(gap.b) + u' ' +
                          units[static_cast<std::size_t>(gap.index)] + QStringLiteral("    !!!"));
}

// An empty list, or one holding only markers, gives NoEvents. A boundary line without a readable
// stamp gives BadTime. On success the error field also holds NoEvents, so callers must test span,
// not error.
SpanResult eventSpan(const QStringList& lines) {
  qsizetype first = 0;
  while (first < lines.size() && isLostEventsMarker(lines[first])) ++first;
  qsizetype last = lines.size() - 1;
  while (last >= first && isLostEventsMarker(lines[last])) --last;
  if (first > last) return {std::nullopt, SpanError::NoEvents};
  const std::optional<RowTime> firstTime = ParseRowTime(lines[first]);
  const std::optional<RowTime> lastTime = ParseRowTime(lines[last]);
  if (!firstTime || !lastTime) return {std::nullopt, SpanError::BadTime};
  return {EventSpan{lines[first], lines[last], *firstTime, *lastTime}, SpanError::NoEvents};
}

// Lines are matched by exact text, and indexOf takes the first equal line. j and k are the 1-based
// places of the tab's last and first lines in the file, and 0 when absent.
MergeResult mergeEvents(const QStringList& tab, const EventSpan& t, const QStringList& file, const EventSpan& f) {
  const bool fnOnTab = tab.contains(f.last);
  const bool f1OnTab = tab.contains(f.first);
  const int j = positionIn(file, t.last);
  const int k = positionIn(file, t.first);
  const bool f1AfterT1 = !RowsInOrder(f.firstTime, t.firstTime);
  const bool tnAfterFn = !RowsInOrder(t.lastTime, f.lastTime);

  // Both ends of the file occur on the tab, so the tab already holds all of the file.
  if (fnOnTab && f1OnTab) return refused(M1);
  if (fnOnTab) {
    if (j && k) return refused(M2);
    if (j) return refused(f1AfterT1 ? M4 : M3);
    // The file overlaps the tab from its older side. For file A B C D and tab C D E F, k is 3, and
    // the two file lines before C come first: A B C D E F.
    if (k) return {MergeResult::Kind::Merged, {}, file.mid(0, k - 1) + tab};
    return refused(f1AfterT1 ? M6 : M5);
  }
  if (f1OnTab) {
    if (j && k) return refused(M7);
    // The file overlaps the tab from its newer side. For tab A B C and file B C D E, j is 2, and
    // the file lines after C are appended: A B C D E.
    if (j) return f1AfterT1 ? MergeResult{MergeResult::Kind::Merged, {}, tab + file.mid(j)} : refused(M5);
    return refused(tnAfterFn ? M9 : M8);
  }
  if (j && k) return refused(M7);
  if (j) return refused(f1AfterT1 ? M6 : M10);
  if (k) return refused(tnAfterFn ? M9 : M11);
  return noCommonLine(tab, t, file, f);
}

// Walks from the newest line back and counts each new run of equal date text. Reaching days + 1
// marks the first line too old. With days 2 and dates 01 01 02 03 03, the second 01 line is that
// line, and the lines after it are kept: 02 03 03. With fewer dates than that, the whole list is
// kept.
QStringList retainNewestDates(const QStringList& events, int days) {
  int dates = 0;
  QString previous;
  for (qsizetype i = events.size() - 1; i >= 0; --i) {
    if (isLostEventsMarker(events[i])) continue;
    const QString date = events[i].left(8);
    if (dates > 0 && date == previous) continue;
    previous = date;
    if (++dates == days + 1) return events.mid(i + 1);
  }
  return events;
}

// Five heading lines precede the events, so event n is line n + 5 of the report.
QStringList archiveReport(const QString& reportName, const QStringList& events) {
  QStringList lines{
      QStringLiteral("             Содержимое журнала из файла ") + reportName +
          QStringLiteral(" - полный архив событий"),
      QStringLiteral(
          "<Для удобства просмотра журнала в параметрах страницы программы Word выбрать АЛЬБОМНАЯ ориентация >"),
      QStringLiteral("  "),
      QStringLiteral(
          "№         Дата      Время      Cобытие            Область события       Детализация события         "
          "Источник события    "),
      QStringLiteral("  ")};
  for (int i = 1; i <= events.size(); ++i) {
    // The number is padded to eight characters: 12 gives "12)" followed by five spaces.
    const QString prefix = (QString::number(i) + u')').leftJustified(8, u' ');
    lines.append(placeAtColumnStops(prefix, events[i - 1], kArchiveStops));
  }
  return lines;
}

}  // namespace desk
