#include "station/archive/ReportQuery.h"

#include <QRegularExpression>

namespace station {

using platform::sqlite::Connection;
using platform::sqlite::Statement;
using platform::sqlite::Transaction;

namespace {

// currentTable's columns after Code, in the order of the schema: what "select *" returns.
constexpr int kFirstEventColumn = 1;
constexpr int kEventColumns = 6;
constexpr int kDateField = 0;
constexpr int kSourceField = 5;
constexpr int kCenturyStart = 2000;

int unitIndex(UnitCombo combo, const ReportCriteria& criteria) {
  switch (combo) {
    case UnitCombo::Rpu: return criteria.rpuIndex;
    case UnitCombo::Rpd: return criteria.rpdIndex;
    case UnitCombo::None: break;
  }
  return 0;
}

// The unit number a filter selects alone; nothing for all units ("все", or no item chosen).
std::optional<int> chosenUnit(const ReportFilter& filter, const ReportCriteria& criteria) {
  for (const FilterParameter& p : filter.parameters) {
    if (p.rule != ValueRule::WordUnit) continue;
    const int index = unitIndex(p.combo, criteria);
    if (index > 0) return index;
  }
  return std::nullopt;
}

// The pattern "word%<n>" also takes units whose number merely ends in n (РПД12 for РПД2): the
// number at the end of the source text must be n itself.
bool isUnit(const QString& source, int unit) {
  qsizetype start = source.size();
  while (start > 0 && source.at(start - 1).isDigit()) --start;
  const QStringView digits = QStringView(source).mid(start);
  bool ok = false;
  return !digits.isEmpty() && digits.size() <= 9 && digits.toInt(&ok) == unit && ok;
}

using EventFieldsList = std::vector<EventFields>;

EventFieldsList select(Connection& connection, const ReportFilter& filter, const ReportCriteria& criteria,
                       const FilterWords& words) {
  Statement query = connection.prepare(filter.sql);
  for (const FilterParameter& p : filter.parameters) query.bind(p.name, parameterValue(p, criteria, words));
  const std::optional<int> unit = chosenUnit(filter, criteria);
  EventFieldsList rows;
  while (query.step()) {
    EventFields fields;
    for (int c = 0; c < kEventColumns; ++c) fields.append(query.text(kFirstEventColumn + c));
    if (unit && !isUnit(fields.at(kSourceField), *unit)) continue;
    rows.push_back(std::move(fields));
  }
  return rows;
}

void writeRow(platform::TextGrid& grid, int row, int number, const EventFields& fields) {
  grid.setRowTexts(row, QStringList{QString::number(number)} + fields);
}

// Source and zone reports: one query, its rows numbered from 1.
ReportOutcome fillOnce(Connection& connection, const ReportFilter* filter, const ReportCriteria& criteria,
                       const FilterWords& words, platform::TextGrid& grid) {
  // No source box checked: there is no query to run.
  if (!filter) return ReportOutcome::NothingFound;
  const EventFieldsList rows = select(connection, *filter, criteria, words);
  if (rows.empty()) return ReportOutcome::NothingFound;
  grid.setRows(static_cast<int>(rows.size()) + 1);
  for (std::size_t i = 0; i < rows.size(); ++i) writeRow(grid, static_cast<int>(i) + 1, static_cast<int>(i) + 1, rows[i]);
  return ReportOutcome::Shown;
}

// Event-type report: the checked boxes' rows one group after another, numbered on, one empty row
// at the end; a row two boxes select is listed in both groups.
ReportOutcome fillEventChain(Connection& connection, const ReportFilterTable& table, const ReportCriteria& criteria,
                             const FilterWords& words, platform::TextGrid& grid) {
  int written = 0;
  for (const ReportFilter& filter : table.events) {
    if (!criteria.checkedBoxes.contains(filter.box)) continue;
    const EventFieldsList rows = select(connection, filter, criteria, words);
    const int before = grid.rows();
    grid.setRows(before + static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int row = before - 1 + static_cast<int>(i);
      writeRow(grid, row, row, rows[i]);
    }
    written += static_cast<int>(rows.size());
  }
  return written > 0 ? ReportOutcome::Shown : ReportOutcome::NothingFound;
}

ReportOutcome fillPeriod(Connection& connection, const ReportCriteria& criteria, platform::TextGrid& grid) {
  const QDate from = periodBound(criteria.from);
  const QDate to = periodBound(criteria.to);
  Statement query = connection.prepare(kPeriodReportSql);
  EventFieldsList rows;
  while (query.step()) {
    EventFields fields;
    for (int c = 0; c < kEventColumns; ++c) fields.append(query.text(kFirstEventColumn + c));
    rows.push_back(std::move(fields));
  }
  grid.setRows(static_cast<int>(rows.size()) + 1);
  int taken = 0;
  for (const EventFields& fields : rows) {
    const QString& text = fields.at(kDateField);
    const std::optional<QDate> date = eventDate(text);
    if (!date) throw ReportDateError(text);
    if (from <= *date && *date <= to) {
      ++taken;
      writeRow(grid, taken, taken, fields);
    }
  }
  grid.setRows(taken + 1);
  return ReportOutcome::Shown;
}

const ReportFilter* firstCheckedSource(const ReportFilterTable& table, const ReportCriteria& criteria) {
  for (const ReportFilter& filter : table.sources) {
    if (criteria.checkedBoxes.contains(filter.box)) return &filter;
  }
  return nullptr;
}

}  // namespace

ReportDateError::ReportDateError(const QString& text)
    : std::runtime_error(QStringLiteral("'%1' is not a valid date").arg(text).toStdString()) {}

QString parameterValue(const FilterParameter& parameter, const ReportCriteria& criteria, const FilterWords& words) {
  const QString word = parameter.entry >= 0 && parameter.entry < static_cast<int>(words.size())
                           ? words[static_cast<std::size_t>(parameter.entry)]
                           : QString();
  const QString any = QStringLiteral("%");
  switch (parameter.rule) {
    case ValueRule::Word: return word;
    case ValueRule::WordPrefix: return word + any;
    case ValueRule::Literal: return QString::fromUtf8(parameter.literal);
    case ValueRule::WordUnit: {
      const int index = unitIndex(parameter.combo, criteria);
      return index > 0 ? word + any + QString::number(index) : word + any;
    }
    case ValueRule::NameContained: return any + criteria.name + any;
  }
  return word;
}

std::optional<QDate> eventDate(const QString& text) {
  static const QRegularExpression shape(QStringLiteral("^\\s*(\\d{1,3})\\D(\\d{1,3})\\D(\\d{1,3})\\s*$"));
  const QRegularExpressionMatch m = shape.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const QDate date(kCenturyStart + m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
  if (!date.isValid()) return std::nullopt;
  return date;
}

QDate periodBound(const ReportDay& day) {
  const QString text = day.day + u'.' + day.month + u'.' + day.year;
  const std::optional<QDate> date = eventDate(text);
  if (!date) throw ReportDateError(text);
  return *date;
}

ReportOutcome RunReport(const ArchiveDb& db, const ReportFilterTable& table, const ReportCriteria& criteria,
                        const FilterWords& words, platform::TextGrid& grid) {
  grid.clearBody();
  grid.setRows(2);
  if (criteria.mode == ReportMode::None) return ReportOutcome::NothingFound;
  auto connection = db.connect();
  // One snapshot of the table for all the queries of a report; it only reads.
  Transaction transaction(*connection, Transaction::Mode::Read);
  ReportOutcome outcome = ReportOutcome::NothingFound;
  switch (criteria.mode) {
    case ReportMode::BySystem:
      outcome = fillOnce(*connection, firstCheckedSource(table, criteria), criteria, words, grid);
      break;
    case ReportMode::ByZone: outcome = fillOnce(*connection, &table.zone, criteria, words, grid); break;
    case ReportMode::ByDate: outcome = fillPeriod(*connection, criteria, grid); break;
    case ReportMode::ByEvent: outcome = fillEventChain(*connection, table, criteria, words, grid); break;
    case ReportMode::None: break;
  }
  transaction.commit();
  return outcome;
}

}  // namespace station
