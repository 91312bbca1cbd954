#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "station/link/LinkTypes.h"

// The report filters of the three system-type windows as data: which box switches a filter on,
// its SQL over currentTable and how each of its parameters is valued. Texts match ignoring letter
// case: "like" does so on every connection, "=" names COLLATE FOLDCASE (the file's columns
// declare no collation, so that other tools can read it).
namespace station {

// How a parameter's value is made from the filter words and the filter page's inputs.
enum class ValueRule : std::uint8_t {
  Word,          // the filter word as it is: the column must equal it
  WordPrefix,    // the filter word + "%": the column must begin with it
  Literal,       // the fixed pattern `literal`
  WordUnit,      // the filter word + "%", then the unit number chosen in the parameter's combo
  NameContained  // "%" + the text of the name edit + "%"
};

// The number combo a unit parameter reads.
enum class UnitCombo : std::uint8_t { None, Rpu, Rpd };

struct FilterParameter {
  const char* name;  // as the SQL names it, with the colon
  ValueRule rule;
  int entry = 0;  // FilterWords entry
  const char* literal = nullptr;
  UnitCombo combo = UnitCombo::None;
};

// One row of a window's filter table.
struct ReportFilter {
  QString box;      // component name of the check box that switches the filter on
  const char* sql;  // over currentTable; every value is a parameter
  std::vector<FilterParameter> parameters;
};

struct ReportFilterTable {
  std::vector<ReportFilter> sources;  // source report: the boxes in the order they are tested
  ReportFilter zone;                  // zone report: switched on by the mode box alone
  std::vector<ReportFilter> events;   // event-type report: top to bottom on the page
};

const ReportFilterTable& reportFilterTable(SystemType type);

// The period report reads every row and keeps those dated inside the period.
inline constexpr const char* kPeriodReportSql = "select * from currentTable order by Code";

}  // namespace station
