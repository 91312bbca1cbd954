/*
 * Selects journal rows for a report. A row passes when any ticked criterion holds: system, zone,
 * period or event type. Each criterion reads cells by column index through QStringList::value, so
 * a missing cell reads as empty. The selected row numbers then go to FillReport, which copies and
 * renumbers them into the report grid. A search is meant to run on corrected(), so that reversed
 * bounds do not silently match nothing.
 */
#include "desk/filter/EventFilter.h"

#include <tuple>

#include "platform/TextGrid.h"

namespace desk {
namespace {

// Column 0 holds the row number and column 2 the time; the filter reads neither.
enum Column { kDate = 1, kEvent = 3, kArea = 4, kDetail = 5, kSource = 6 };

struct EventBoxTexts {
  Column column;
  QStringList texts;
};

// The cell each event box reads and the texts it accepts, in EventBox order.
const std::array<EventBoxTexts, kEventBoxCount>& eventBoxTexts() {
  // Built once. eventMatches indexes it by position, so its order must follow EventBox. A box
  // matches only when the cell equals one of its texts exactly.
  static const std::array<EventBoxTexts, kEventBoxCount> table{{
      {kEvent, {QStringLiteral("Взят"), QStringLiteral("Взят #"), QStringLiteral("Взят автоматически")}},
      {kEvent, {QStringLiteral("Снят")}},
      {kDetail, {QStringLiteral("Тревога:")}},
      {kDetail, {QStringLiteral("Пожар:")}},
      {kDetail, {QStringLiteral("Неисправность питания:")}},
      {kDetail, {QStringLiteral("Вскрытие:")}},
      {kDetail, {QStringLiteral("Блокировка радиоканала")}},
      {kDetail, {QStringLiteral("Нет связи:")}},
      {kDetail, {QStringLiteral("Неисправность общая:")}},
      {kDetail, {QStringLiteral("Восстановление питания:")}},
      {kDetail, {QStringLiteral("Восстановление вскрытия:")}},
      {kDetail, {QStringLiteral("Восстановление радиоканала:")}},
      {kDetail, {QStringLiteral("Восстановление связи:")}},
      {kDetail, {QStringLiteral("Восстановление неисправности:")}},
      {kDetail, {QStringLiteral("Внимание:")}},
  }};
  return table;
}

bool isDecimalDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Both characters must exist and be digits. A three-digit day such as "105.11.07" puts a dot at
// position 3, so that row has no month and takes no part in a period.
std::optional<int> twoDigits(const QString& text, qsizetype at) {
  if (text.size() < at + 2 || !isDecimalDigit(text[at]) || !isDecimalDigit(text[at + 1])) return std::nullopt;
  return (text[at].unicode() - u'0') * 10 + (text[at + 1].unicode() - u'0');
}

// The RPD loop is inclusive on both ends. With rpdTo below rpdFrom it runs zero times, which
// corrected() prevents.
bool systemMatches(const EventFilter& f, const QString& area, const QString& source) {
  if (f.pult && (area == QStringLiteral("пульт") || source == QStringLiteral("пульт"))) return true;
  if (f.rpu) {
    for (std::size_t k = 0; k < kRpuCount; ++k) {
      if (f.rpuN[k] && source == QStringLiteral("РПУ №") + QString::number(k + 1)) return true;
    }
  }
  if (f.rpd) {
    for (int n = f.rpdFrom + 1; n <= f.rpdTo + 1; ++n) {
      if (source == QStringLiteral("РПД №") + QString::number(n)) return true;
    }
  }
  return f.gsm && source == QStringLiteral("GSM");
}

// Equality is required, so "раздел №1" never matches "раздел №10". A section left with one
// trailing blank also matches.
bool zoneMatches(const EventFilter& f, const QString& area) {
  const QString section = AreaSection(area);
  for (std::size_t k = 0; k < kZoneCount; ++k) {
    if (!f.zones[k]) continue;
    const QString name = QStringLiteral("раздел №") + QString::number(k + 1);
    if (section == name || section == name + u' ') return true;
  }
  return false;
}

// The tuples compare year, then month, then day, with both bounds inclusive. For example, from
// positions (4, 0, 1) gives (7, 1, 5), and the cell "05.01.07" gives the same tuple, so it
// matches. Days up to 31 pass in any month.
bool periodMatches(const PeriodChoice& p, const QString& date) {
  // Marker lines carry a single blank as their date, and a cell without digits where a date
  // has them is no date: neither takes part.
  const std::optional<int> d = CellDay(date), m = CellMonth(date), y = CellYear(date);
  if (!d || !m || !y || *d < 1 || *d > 31 || *m < 1 || *m > 12) return false;
  const auto from = std::make_tuple(p.yearFrom + 6, p.monthFrom + 1, p.dayFrom + 1);
  const auto to = std::make_tuple(p.yearTo + 6, p.monthTo + 1, p.dayTo + 1);
  const auto at = std::make_tuple(*y, *m, *d);
  return from <= at && at <= to;
}

bool eventMatches(const EventFilter& f, const QStringList& row) {
  for (std::size_t i = 0; i < kEventBoxCount; ++i) {
    if (f.events[i] && eventBoxTexts()[i].texts.contains(row.value(eventBoxTexts()[i].column))) return true;
  }
  return false;
}

}  // namespace

// The month is raised only within one year, and the day only within one year and month. For
// example, 10.05.07 to 01.03.07 becomes 10.05.07 to 10.05.07.
EventFilter EventFilter::corrected() const {
  EventFilter f = *this;
  if (f.bySystem && f.rpd && f.rpdTo < f.rpdFrom) f.rpdTo = f.rpdFrom;
  if (f.byDate) {
    PeriodChoice& p = f.period;
    if (p.yearTo < p.yearFrom) p.yearTo = p.yearFrom;
    const bool sameYear = p.yearTo == p.yearFrom;
    if (p.monthTo < p.monthFrom && sameYear) p.monthTo = p.monthFrom;
    if (p.dayTo < p.dayFrom && p.monthTo == p.monthFrom && sameYear) p.dayTo = p.dayFrom;
  }
  return f;
}

// With no switch ticked, no row matches.
bool EventFilter::matches(const QStringList& row) const {
  return (bySystem && systemMatches(*this, row.value(kArea), row.value(kSource))) ||
         (byZone && zoneMatches(*this, row.value(kArea))) || (byDate && periodMatches(period, row.value(kDate))) ||
         (byEvent && eventMatches(*this, row));
}

// Row 0 is the title row and is skipped.
std::vector<int> FilterJournal(const EventFilter& filter, const platform::TextGrid& journal) {
  std::vector<int> rows;
  for (int r = 1; r < journal.rows(); ++r) {
    if (filter.matches(journal.rowTexts(r))) rows.push_back(r);
  }
  return rows;
}

QStringList journalHeaderTexts() {
  return {QStringLiteral("   №"),
          QStringLiteral("   Дата"),
          QStringLiteral("  Время"),
          QStringLiteral("         Cобытие"),
          QStringLiteral("       Область события"),
          QStringLiteral("  Детализация события"),
          QStringLiteral(" Источник события")};
}

// With nothing selected, journal row 0 is copied. If that row holds the titles, cell (1, 1)
// becomes the date title that IsEmptyReport looks for. Column 0 always gets the new number, with "
// 1" for the first row.
void FillReport(const platform::TextGrid& journal, const std::vector<int>& rows, platform::TextGrid& report) {
  const std::vector<int> shown = rows.empty() ? std::vector<int>{0} : rows;
  report.setRowTexts(0, journalHeaderTexts());
  platform::TextGrid::Body body(report.cols());
  body.reserve(static_cast<int>(shown.size()));
  for (std::size_t i = 0; i < shown.size(); ++i) {
    QStringList texts = journal.rowTexts(shown[i]);
    texts[0] = QStringLiteral("   ") + QString::number(i + 1);
    body.appendRow(texts);
  }
  report.setBody(std::move(body));
}

// The date cell of the first report row: empty, or the date title copied from the journal's row 0.
bool IsEmptyReport(const platform::TextGrid& report) {
  const QString first = report.cell(1, 1);
  return first.isEmpty() || first == kEmptyReportMark;
}

// Areas shorter than nine characters or not starting with "раздел" give an empty string. One
// character before the bracket (the blank) is cut as well.
QString AreaSection(const QString& area) {
  if (area.size() < 9 || !area.startsWith(QStringLiteral("раздел"))) return {};
  const qsizetype bracket = area.indexOf(u'(');
  if (bracket < 0) return area;
  return area.left(bracket > 0 ? bracket - 1 : 0);
}

// Fixed positions 0, 3 and 6 of "dd.mm.yy". Any shifted part makes the later reads fail.
std::optional<int> CellDay(const QString& date) { return twoDigits(date, 0); }
std::optional<int> CellMonth(const QString& date) { return twoDigits(date, 3); }
std::optional<int> CellYear(const QString& date) { return twoDigits(date, 6); }

}  // namespace desk
