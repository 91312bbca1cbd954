/*
 * Each "By" box enables or disables its own subordinate boxes and lists, gives them a starting
 * choice and rechecks whether the search may run. currentFilter reads every control into an
 * EventFilter. RunSearchClick corrects that filter, writes the corrected upper bounds back to
 * their lists, fills the report grid from the journal and brings up the report page. The handlers
 * are linked through toggled, so one handler ticking a box runs that box's handler too, and the
 * order of ticks inside a handler matters.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "desk/window/MainForm.h"
#include "platform/ui/HandlerGuard.h"

// The filter page of the main window: its boxes only edit the criteria; the search itself is
// the filter value's.
namespace desk {
namespace {

// Works for std::array and std::vector alike: every box is given the same tick and the same
// enabled state.
template <typename Boxes>
void setAll(const Boxes& boxes, bool ticked, bool enabled) {
  for (QCheckBox* box : boxes) {
    box->setChecked(ticked);
    box->setEnabled(enabled);
  }
}

}  // namespace

void TMainForm::connectFilterHandlers() {
  platform::Dialogs& d = m_context.dialogs;
  using platform::connectGuarded;
  // A box ticked or cleared by a handler runs its own handler too, as a click would.
  const std::array<std::pair<QCheckBox*, void (TMainForm::*)(bool)>, 7> boxes{{
      {ByZone, &TMainForm::ByZoneClick},
      {ZoneAll, &TMainForm::ZoneAllClick},
      {ByDate, &TMainForm::ByDateClick},
      {ByEvent, &TMainForm::ByEventClick},
      {BySystem, &TMainForm::BySystemClick},
      {Rpu, &TMainForm::RpuClick},
      {Rpd, &TMainForm::RpdClick},
  }};
  for (const auto& [box, handler] : boxes) {
    // The member pointer is copied into the lambda, because the local array is gone once this
    // returns.
    connectGuarded(box, &QCheckBox::toggled, this, d,
                   [this, handler = handler](bool ticked) { (this->*handler)(ticked); });
  }
  connectGuarded(RunSearch, &QPushButton::clicked, this, d, [this](bool) { RunSearchClick(); });
}

// The search button follows AnyFilterChecked of the criteria as shown, so it greys out as soon as
// no criterion allows a search.
void TMainForm::setSwitchesEnabledRunSearch() { RunSearch->setEnabled(currentFilter().AnyFilterChecked()); }

void TMainForm::ByZoneClick(bool ticked) {
  setSwitchesEnabledRunSearch();
  // A zone search starts with only section 1 ticked and every section box enabled.
  if (ticked) {
    ZoneAll->setEnabled(true);
    ZoneAll->setChecked(false);
    setAll(ZoneN, false, true);
    // Section 1 is ticked last, so it stays ticked even when clearing ZoneAll above ran
    // ZoneAllClick.
    ZoneN[0]->setChecked(true);
  } else {
    // ZoneAll first: clearing it ticks section 1, which is cleared after it.
    setAll(std::array<QCheckBox*, 1>{ZoneAll}, false, false);
    setAll(ZoneN, false, false);
  }
}

void TMainForm::ZoneAllClick(bool ticked) {
  for (QCheckBox* box : ZoneN) box->setChecked(ticked);
  // Clearing ZoneAll keeps section 1 ticked, so a zone search never starts with no section chosen.
  if (!ticked) ZoneN[0]->setChecked(true);
}

void TMainForm::ByDateClick(bool) {
  setSwitchesEnabledRunSearch();
  // Reads the box rather than the argument; both hold the same value when the toggle arrives.
  for (QComboBox* list : {DateFrom, MonthFrom, YearFrom, DateTo, MonthTo, YearTo})
    list->setEnabled(ByDate->isChecked());
}

void TMainForm::ByEventClick(bool ticked) {
  setSwitchesEnabledRunSearch();
  if (ticked) {
    for (QCheckBox* box : m_eventBoxes) box->setEnabled(true);
    // The OnLine box is the default event once events are enabled.
    m_eventBoxes[static_cast<std::size_t>(EventBox::OnLine)]->setChecked(true);
  } else {
    setAll(m_eventBoxes, false, false);
  }
}

void TMainForm::BySystemClick(bool ticked) {
  setSwitchesEnabledRunSearch();
  if (ticked) {
    for (QCheckBox* box : {Pult, Rpu, Rpd, Gsm}) box->setEnabled(true);
    // Rpu, Rpd and Gsm are only enabled, not ticked, so Pult is the default system.
    Pult->setChecked(true);
  } else {
    // Clearing Rpu or Rpd while ticked runs RpuClick or RpdClick, which disables their own
    // controls as well.
    setAll(std::array<QCheckBox*, 4>{Pult, Rpu, Rpd, Gsm}, false, false);
  }
}

void TMainForm::RpuClick(bool ticked) {
  // All subordinate boxes are cleared; they are enabled only while Rpu is ticked, and then the
  // first one is ticked.
  setAll(RpuN, false, ticked);
  if (ticked) RpuN[0]->setChecked(true);
}

void TMainForm::RpdClick(bool ticked) {
  // The two range lists and their labels follow the Rpd box.
  for (QWidget* w : std::initializer_list<QWidget*>{Rpd1, Rpd2, from, to}) w->setEnabled(ticked);
}

EventFilter TMainForm::currentFilter() const {
  EventFilter f;
  f.bySystem = BySystem->isChecked();
  f.byZone = ByZone->isChecked();
  f.byDate = ByDate->isChecked();
  f.byEvent = ByEvent->isChecked();
  f.pult = Pult->isChecked();
  f.rpu = Rpu->isChecked();
  for (std::size_t k = 0; k < kRpuCount; ++k) f.rpuN[k] = RpuN[k]->isChecked();
  f.rpd = Rpd->isChecked();
  // List positions are stored, not the texts they show.
  f.rpdFrom = Rpd1->currentIndex();
  f.rpdTo = Rpd2->currentIndex();
  f.gsm = Gsm->isChecked();
  for (std::size_t k = 0; k < kZoneCount; ++k) f.zones[k] = ZoneN[k]->isChecked();
  // The period holds list positions: day, month and year for the start, then the same for the end.
  f.period = {DateFrom->currentIndex(), MonthFrom->currentIndex(), YearFrom->currentIndex(),
              DateTo->currentIndex(),   MonthTo->currentIndex(),   YearTo->currentIndex()};
  for (std::size_t i = 0; i < kEventBoxCount; ++i) f.events[i] = m_eventBoxes[i]->isChecked();
  return f;
}

void TMainForm::showCorrections(const EventFilter& filter) {
  Rpd2->setCurrentIndex(filter.rpdTo);
  DateTo->setCurrentIndex(filter.period.dayTo);
  MonthTo->setCurrentIndex(filter.period.monthTo);
  YearTo->setCurrentIndex(filter.period.yearTo);
}

void TMainForm::RunSearchClick() {
  setBusyCursor(true);
  setStatusText(QStringLiteral("Идет поиск событий с заданными параметрами..."));
  // The corrected filter is both shown and searched with, so the page shows the bounds that were
  // really used.
  const EventFilter filter = currentFilter().corrected();
  showCorrections(filter);
  FillReport(*m_journal, FilterJournal(filter, *m_journal), *m_report);
  // Tab 2 is the report page, shown here even when it was hidden before.
  PageControl1->setTabVisible(2, true);
  PageControl1->setCurrentIndex(2);
  SaveAsButton->setEnabled(true);
  SaveButton->setEnabled(false);
  LoadButton->setEnabled(false);
  // Run after the buttons are set, so buttons and menu follow the new page.
  PageControl1Change();
  setBusyCursor(false);
  // Only the repeated titles mean nothing was found; a hit may have an empty date.
  const int found = m_report->cell(1, 1) == kEmptyReportMark ? 0 : m_report->rows() - 1;
  setStatusText(QStringLiteral("После фильтрации найдено ") + QString::number(found) + QStringLiteral(" событий"));
}

}  // namespace desk
