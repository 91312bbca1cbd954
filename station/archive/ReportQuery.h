#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <optional>
#include <stdexcept>

#include "platform/TextGrid.h"
#include "station/archive/ArchiveDb.h"
#include "station/archive/ReportFilters.h"
#include "station/texts/LanguageTables.h"

namespace station {

enum class ReportMode { None, BySystem, ByZone, ByDate, ByEvent };

// A day as the date combos give it: two-digit texts of day, month and year of the century.
struct ReportDay {
  QString day;
  QString month;
  QString year;
};

// A report as the filter page describes it, evaluated without the page: the page's controls only
// edit it.
struct ReportCriteria {
  ReportMode mode = ReportMode::None;
  QSet<QString> checkedBoxes;  // component names of the checked source and event boxes
  int rpuIndex = -1;           // item of RpuCmB: 0 "все", k unit k, -1 none chosen
  int rpdIndex = -1;           // item of RpdCmB, the same way
  QString name;                // the name edit's text, as typed
  ReportDay from;
  ReportDay to;
};

// A date of the period report that is not a date; the run stops there.
class ReportDateError : public std::runtime_error {
 public:
  explicit ReportDateError(const QString& text);
};

// The value a parameter is given for a report.
QString parameterValue(const FilterParameter& parameter, const ReportCriteria& criteria, const FilterWords& words);

// An event date "dd.mm.yy" as the decoders write it (any one separator, a year of the century
// counted from 2000); nothing when it is no date.
std::optional<QDate> eventDate(const QString& text);
// A period bound from its three texts; throws ReportDateError when they make no date.
QDate periodBound(const ReportDay& day);

enum class ReportOutcome {
  Shown,        // the report page is to be shown
  NothingFound  // the no-record message is to be shown; the grid has its title row and one empty row
};

// Builds a report of the window's filter table from currentTable into the report grid (seven
// columns: number, then EvDate, EvTime, Event, EvRange, EvDetail, EvSource). The grid's body is
// emptied and its row count made 2 first; the title row is never written. Source and zone reports
// run one query and number its rows from 1; the event-type report runs the query of every checked
// event box in table order, numbering on, and leaves one empty row at the end; the period report
// keeps the rows dated from `from` to `to`, both inclusive, and is always shown. A unit number
// chosen in RpuCmB or RpdCmB selects that unit alone; no item chosen selects all units. Reads in
// one transaction and never writes the database. Throws platform::sqlite::Error for a database
// failure and ReportDateError for a date that is none; rows written before stay in the grid.
ReportOutcome RunReport(const ArchiveDb& db, const ReportFilterTable& table, const ReportCriteria& criteria,
                        const FilterWords& words, platform::TextGrid& grid);

}  // namespace station
