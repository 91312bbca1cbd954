#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace desk {

// Where the fields of a row line end in a column report: the line is padded with blanks up to
// each length in turn (a field already past its stop gets none); the sixth R is dropped.
using ColumnStops = std::array<int, 5>;

// `prefix` followed by the fields of `rowLine` placed at `stops`. Lengths count characters.
QString placeAtColumnStops(const QString& prefix, const QString& rowLine, const ColumnStops& stops);

// What the report was made from: the whole journal or the filter's selection.
enum class ReportSource { Journal, Selection };

// "7.   ", "42.  ", "512. ": five characters for 1 to 999.
QString ColumnReportNumber(int n);

// The plain-text table written beside every event file: heading naming `reportName`, hint,
// column titles, then one numbered line per event line.
QStringList ColumnReport(ReportSource source, const QString& reportName, const QStringList& eventLines);

// The event file's name with its extension replaced by ".doc" or ".txt". Should that be the
// event file's own name, the extension is added instead, so the report never replaces the
// events it reports.
QString ReportFileName(const QString& eventFileName, bool reportIsDoc);

}  // namespace desk
