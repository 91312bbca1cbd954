#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace platform {
class TextGrid;
}

namespace desk {

// The event-type boxes of the filter page, in the order the filter reads them.
enum class EventBox {
  OnLine,
  OffLine,
  Alarm,
  Fire,
  DisrepairPower,
  Damage,
  RCBlock,
  NoConnect,
  DisrepairGeneral,
  RecoverPower,
  RecoverDamage,
  RecoverRC,
  RecoverConnect,
  RecoverDisrepair,
  Attention,
};
inline constexpr std::size_t kEventBoxCount = 15;
inline constexpr std::size_t kZoneCount = 16;
inline constexpr std::size_t kRpuCount = 4;

// The choices of the six period lists, as positions counted from 0 (-1: no choice). Day and
// month are position + 1, the two-digit year is position + 6 ("2006" is the first item).
struct PeriodChoice {
  int dayFrom = 0, monthFrom = 0, yearFrom = 0;
  int dayTo = 0, monthTo = 0, yearTo = 0;
  bool operator==(const PeriodChoice&) const = default;
};

// What the filter page asks for. Criteria are joined by union: a row goes into the report when
// any ticked criterion holds for it.
struct EventFilter {
  bool bySystem = false;
  bool byZone = false;
  bool byDate = false;
  bool byEvent = false;

  bool pult = false;
  bool rpu = false;
  std::array<bool, kRpuCount> rpuN{};
  bool rpd = false;
  int rpdFrom = 0;  // list positions; the RPD number is position + 1
  int rpdTo = 1;
  bool gsm = false;

  std::array<bool, kZoneCount> zones{};
  PeriodChoice period;
  std::array<bool, kEventBoxCount> events{};

  bool operator==(const EventFilter&) const = default;

  // At least one of the four switches is ticked: only then can a search be run.
  bool AnyFilterChecked() const { return bySystem || byZone || byDate || byEvent; }
  // The upper bounds that a search uses: the RPD range and the period's "to" brought up to
  // their "from" where they lie below it. The page shows the corrected choices afterwards.
  EventFilter corrected() const;
  bool matches(const QStringList& row) const;
};

// The journal rows (1 and up) that the filter selects, each once, in journal order.
std::vector<int> FilterJournal(const EventFilter& filter, const platform::TextGrid& journal);

// Row 0 of the journal and report grids (column 3 starts with a Latin capital C).
QStringList journalHeaderTexts();

// Writes the selected rows into the report grid, numbered from 1. With nothing selected the
// report holds one row repeating the journal's row 0, by which an empty report is known. Row 0
// of the report gets the titles whatever the journal's row 0 holds.
void FillReport(const platform::TextGrid& journal, const std::vector<int>& rows, platform::TextGrid& report);
// Cell (1, 1) of a report that found nothing: the date title repeated.
inline const QString kEmptyReportMark = QStringLiteral("   Дата");
// The report holds no event that could be saved.
bool IsEmptyReport(const platform::TextGrid& report);

// "раздел №5" of "раздел №5 (кухня)"; an area without a room name comes back whole.
QString AreaSection(const QString& area);
// Day, month and two-digit year of a date cell "dd.mm.yy"; nothing unless both characters are
// decimal digits.
std::optional<int> CellDay(const QString& date);
std::optional<int> CellMonth(const QString& date);
std::optional<int> CellYear(const QString& date);

}  // namespace desk
