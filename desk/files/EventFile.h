#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/TextFile.h"

namespace desk {

// One journal row as a line of an event file: the cells of columns 1 to 6 (date, time, event,
// area, detail, source), each followed by a Latin capital R. No text the panel's rows can hold
// contains that letter, so it separates the fields.
inline constexpr QChar kFieldEnd = u'R';
inline constexpr int kRowLineFields = 6;

// `fields` are the six cells; missing ones are written empty.
QString RowLine(const QStringList& fields);
// The six fields of a line, text after the sixth R ignored; nothing when the line does not
// hold exactly six fields.
std::optional<QStringList> RowLineFields(const QString& line);

// The test an event line must pass: an R as the 9th character (after a date) or as the 2nd
// (a lost-events marker).
bool IsMesFile(const QString& line);

// English month name for 1 to 12, empty otherwise: part of the default file names.
QString MonthName(int month);

// The line put between two sets of events that share no event: the date field is a single blank
// and `period` is the last field, for example "5-8 дн.    !!!".
QString LostEventsMarker(const QString& period);
bool isLostEventsMarker(const QString& line);

// An event file (.mes): a count line, then that many row lines. Code page 1251, CR LF.
class EventFile {
 public:
  enum class Error {
    None,
    Unreadable,    // the file cannot be read at all
    NotEventFile,  // no event line, or the first one fails IsMesFile and holds no date the decoder writes
    BadCount,      // the count line is not a decimal number of 0 or more
    Truncated,     // fewer event lines than the count says
    BadLine,       // an event line without exactly six fields
  };
  struct ReadResult {
    Error error = Error::None;
    QString detail;  // Unreadable: the file's name and the system's reason, for the user; else the offending line
    QStringList eventLines;
  };

  // The checks an event file passes before any of its lines are shown or merged. Lines after
  // the counted ones are not part of the journal and are ignored.
  static ReadResult parse(const QStringList& fileLines);
  static ReadResult load(const QString& path);

  // The count line followed by the event lines.
  static QStringList fileLines(const QStringList& eventLines);
  // Replaces the file whole or leaves it as it was.
  static platform::WriteResult save(const QString& path, const QStringList& eventLines);
};

}  // namespace desk
