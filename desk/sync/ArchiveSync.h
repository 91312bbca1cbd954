#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace desk {

// The archive event file and its report, in the folder the program was started in.
inline const QString kArchiveFileName = QStringLiteral("Archive_Message-NXM.mes");
// "Archive_Message-NXM.doc" or ".txt".
QString ArchiveReportName(bool reportIsDoc);

// The time stamp of a row line: year (two digits), month, day, hours, minutes, seconds.
using RowTime = std::array<int, 6>;
// Read from fixed places of the line (date "dd.mm.yy", then the time "hh:mm:ss"); nothing
// when a place holds no decimal digit, as in a lost-events marker, or when the date or the time
// is longer than that.
std::optional<RowTime> ParseRowTime(const QString& line);
// x is not later than y; equal stamps are in order.
bool RowsInOrder(const RowTime& x, const RowTime& y);

// The first component (0 year .. 5 seconds) in which a and b differ, with a's and b's values
// of it; seconds when the first five agree.
struct TimeGap {
  int index = 5;
  int a = 0;
  int b = 0;
};
TimeGap timeGapBetween(const RowTime& a, const RowTime& b);
// The marker line for the gap: "… ЗА ПЕРИОДR5-8 дн.    !!!R".
QString gapMarker(const TimeGap& gap);

// Where a set of events begins and ends in time: its first and last lines that are events,
// not lost-events markers.
struct EventSpan {
  QString first;
  QString last;
  RowTime firstTime{};
  RowTime lastTime{};
};
enum class SpanError { NoEvents, BadTime };
struct SpanResult {
  std::optional<EventSpan> span;
  SpanError error = SpanError::NoEvents;
};
SpanResult eventSpan(const QStringList& lines);

// The journal tab's lines merged with an event file's, oldest first.
struct MergeResult {
  enum class Kind { Refused, Merged, Joined };
  Kind kind = Kind::Refused;
  QString refusal;     // Refused: the message to show
  QStringList events;  // Merged, Joined: the event lines, a marker line across the gap of a join
};
// Both spans are in order (first not later than last).
MergeResult mergeEvents(const QStringList& tab, const EventSpan& tabSpan, const QStringList& file,
                        const EventSpan& fileSpan);

// The lines of the newest `days` dates; a date is a run of consecutive lines with the same date
// text, markers not counted. A marker right after the cut stays as the first line.
QStringList retainNewestDates(const QStringList& events, int days);

// The column report of the archive, numbered "1)" and up.
QStringList archiveReport(const QString& reportName, const QStringList& events);

}  // namespace desk
