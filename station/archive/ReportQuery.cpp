#include "station/archive/ReportQuery.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <utility>

#include "platform/FailureTexts.h"
#include "platform/SharedTexts.h"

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
    case UnitCombo::Rpu:
      return criteria.rpuIndex;
    case UnitCombo::Rpd:
      return criteria.rpdIndex;
    case UnitCombo::None:
      break;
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

using Body = platform::TextGrid::Body;

// A report's rows as they are found: number, then the six event fields. Events, areas, sources
// and days repeat, so equal texts share one string.
class ReportRows {
 public:
  ReportRows(Connection& connection, int cols) : m_body(cols), m_texts(platform::SharedTexts::Encoding::Utf8, cols) {
    // Room for as many rows as the table has, taken at once: most reports take many of them, and
    // room never filled takes no memory.
    Statement count = connection.prepare("select count(*) from currentTable");
    if (count.step()) m_body.reserve(static_cast<int>(count.integer(0)));
  }

  int rows() const { return m_body.rows(); }
  // A row for the query's current record (after Code, the six fields) with the given number.
  void append(const Statement& query, int number) {
    QString* row = m_body.appendRow();
    row[0] = QString::number(number);
    for (int c = 1; c < std::min(m_body.cols(), kEventColumns + 1); ++c) {
      row[c] = m_texts.text(query.utf8(kFirstEventColumn + c - 1), c);
    }
  }
  void appendEmpty(int count = 1) {
    for (int i = 0; i < count; ++i) m_body.appendRow();
  }
  void truncate(int rows) { m_body.truncate(rows); }
  // The text of an event field (0 EvDate .. 5 EvSource), shared with the cells of its column.
  QString field(const Statement& query, int field) {
    return m_texts.text(query.utf8(kFirstEventColumn + field), field + 1);
  }
  // Puts the rows into the grid; they are gone from here.
  void into(platform::TextGrid& grid) { grid.setBody(std::exchange(m_body, Body(m_body.cols()))); }

 private:
  Body m_body;
  platform::SharedTexts m_texts;
};

// Appends the rows a filter selects, numbered on from the rows already there; returns how many.
int appendSelected(Connection& connection, const ReportFilter& filter, const ReportCriteria& criteria,
                   const FilterWords& words, ReportRows& rows) {
  Statement query = connection.prepare(filter.sql);
  for (const FilterParameter& p : filter.parameters) query.bind(p.name, parameterValue(p, criteria, words));
  const std::optional<int> unit = chosenUnit(filter, criteria);
  int found = 0;
  while (query.step()) {
    if (unit && !isUnit(rows.field(query, kSourceField), *unit)) continue;
    rows.append(query, rows.rows() + 1);
    ++found;
  }
  return found;
}

// Source and zone reports: one query, its rows numbered from 1.
ReportOutcome fillOnce(Connection& connection, const ReportFilter* filter, const ReportCriteria& criteria,
                       const FilterWords& words, platform::TextGrid& grid) {
  // No source box checked: there is no query to run.
  if (!filter) return ReportOutcome::NothingFound;
  ReportRows rows(connection, grid.cols());
  if (appendSelected(connection, *filter, criteria, words, rows) == 0) return ReportOutcome::NothingFound;
  rows.into(grid);
  return ReportOutcome::Shown;
}

// Event-type report: the checked boxes' rows one group after another, numbered on, one empty row
// at the end; a row two boxes select is listed in both groups. A failing box leaves the groups
// before it in the grid.
ReportOutcome fillEventChain(Connection& connection, const ReportFilterTable& table, const ReportCriteria& criteria,
                             const FilterWords& words, platform::TextGrid& grid) {
  ReportRows rows(connection, grid.cols());
  for (const ReportFilter& filter : table.events) {
    if (!criteria.checkedBoxes.contains(filter.box)) continue;
    const int before = rows.rows();
    try {
      appendSelected(connection, filter, criteria, words, rows);
    } catch (...) {
      rows.truncate(before);
      rows.appendEmpty();
      rows.into(grid);
      throw;
    }
  }
  const bool found = rows.rows() > 0;
  rows.appendEmpty();
  rows.into(grid);
  return found ? ReportOutcome::Shown : ReportOutcome::NothingFound;
}

// Every row of the table is read; those dated inside the period are kept, numbered from 1. A date
// that is none stops the report with the rows kept before it and the grid as long as the table.
ReportOutcome fillPeriod(Connection& connection, const ReportCriteria& criteria, platform::TextGrid& grid) {
  const QDate from = periodBound(criteria.from);
  const QDate to = periodBound(criteria.to);
  ReportRows rows(connection, grid.cols());
  Statement query = connection.prepare(kPeriodReportSql);
  // Days repeat: each text is read as a date once.
  QHash<QString, std::optional<QDate>> dates;
  int records = 0;
  while (query.step()) {
    ++records;
    const QString text = rows.field(query, kDateField);
    auto known = dates.constFind(text);
    if (known == dates.constEnd()) known = dates.insert(text, eventDate(text));
    if (!*known) {
      while (query.step()) ++records;
      rows.appendEmpty(records - rows.rows());
      rows.into(grid);
      throw ReportDateError(text);
    }
    if (from <= **known && **known <= to) rows.append(query, rows.rows() + 1);
  }
  rows.into(grid);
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
    : std::runtime_error(platform::failureText(platform::Failure::NotADate, {text}).toStdString()) {}

QString parameterValue(const FilterParameter& parameter, const ReportCriteria& criteria, const FilterWords& words) {
  const QString word = parameter.entry >= 0 && parameter.entry < static_cast<int>(words.size())
                           ? words[static_cast<std::size_t>(parameter.entry)]
                           : QString();
  const QString any = QStringLiteral("%");
  switch (parameter.rule) {
    case ValueRule::Word:
      return word;
    case ValueRule::WordPrefix:
      return word + any;
    case ValueRule::Literal:
      return QString::fromUtf8(parameter.literal);
    case ValueRule::WordUnit: {
      const int index = unitIndex(parameter.combo, criteria);
      return index > 0 ? word + any + QString::number(index) : word + any;
    }
    case ValueRule::NameContained:
      return any + criteria.name + any;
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
  // The event chain reads the whole table once per box: mapped pages are read without a copy.
  connection->exec("pragma mmap_size = 1073741824");
  // One snapshot of the table for all the queries of a report; it only reads.
  Transaction transaction(*connection, Transaction::Mode::Read);
  ReportOutcome outcome = ReportOutcome::NothingFound;
  switch (criteria.mode) {
    case ReportMode::BySystem:
      outcome = fillOnce(*connection, firstCheckedSource(table, criteria), criteria, words, grid);
      break;
    case ReportMode::ByZone:
      outcome = fillOnce(*connection, &table.zone, criteria, words, grid);
      break;
    case ReportMode::ByDate:
      outcome = fillPeriod(*connection, criteria, grid);
      break;
    case ReportMode::ByEvent:
      outcome = fillEventChain(*connection, table, criteria, words, grid);
      break;
    case ReportMode::None:
      break;
  }
  transaction.commit();
  return outcome;
}

}  // namespace station
