/*
 * Builds the filter tab and the report tab of the window and keeps the filter controls consistent.
 * Every control starts disabled. A click on one of the four mode boxes goes through BySystemClick,
 * which unchecks the other modes and enables or disables the control groups as one row of
 * kModeControls says. On windows whose variant does not switch group boxes, that row is first
 * adjusted by withFixedGroups. The source boxes exclude each other through their toggled handlers.
 * CreateReportButtonClick reads the widgets into a ReportCriteria, and RunReport fills
 * m_reportGrid from it. The window then shows the report tab or tells the user that no records
 * matched.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/HandlerGuard.h"
#include "platform/ui/TextGridView.h"
#include "station/app/SystemTypeWindow.h"

// The filter page of the system-type window and its report page: the boxes only edit the
// criteria; the report itself is the query's.
namespace station {
namespace {

// Each number is zero-padded to two digits: twoDigitRange(6, 9) gives "06", "07", "08", "09". When
// from is greater than to, the list is empty.
QStringList twoDigitRange(int from, int to) {
  QStringList out;
  for (int i = from; i <= to; ++i) out.append(QStringLiteral("%1").arg(i, 2, 10, QChar(u'0')));
  return out;
}

// Kept means the widget's enabled state is left exactly as it was.
enum class Usable { On, Off, Kept };

// What a mode does to each group of filter controls.
struct ModeControls {
  // The field order matches the column order of each kModeControls row.
  Usable systemGroup, sources, numberCombos, partGroup, names, dateGroup, dates, eventGroup, events;
};

// BySystem, ByZone, ByDate, ByEvent. The number combos keep their state in their own mode: each
// follows its source box.
constexpr ModeControls kModeControls[4] = {
    {Usable::On, Usable::On, Usable::Kept, Usable::Off, Usable::Off, Usable::Off, Usable::Off, Usable::Off,
     Usable::Off},
    {Usable::Off, Usable::Off, Usable::Off, Usable::On, Usable::On, Usable::Off, Usable::Off, Usable::Off, Usable::Off},
    {Usable::Off, Usable::Off, Usable::Off, Usable::Off, Usable::Off, Usable::On, Usable::On, Usable::Off, Usable::Off},
    {Usable::Off, Usable::Off, Usable::Off, Usable::Off, Usable::Off, Usable::Off, Usable::Off, Usable::On, Usable::On},
};

// The Зорган-НХ-М window leaves the source, name and event groups usable and switches the date
// group only in the source and period modes.
ModeControls withFixedGroups(ModeControls c, int mode) {
  // For example, ByZone (mode 1) becomes: part group kept, date group kept, names still On. The
  // group boxes then stay as they were, and only their inner controls switch.
  c.systemGroup = c.partGroup = c.eventGroup = Usable::Kept;
  c.dateGroup = mode == 0 ? Usable::Off : mode == 2 ? Usable::On : Usable::Kept;
  return c;
}

// Null widgets are skipped, so a list may name controls that this variant lacks.
template <typename Widgets>
void makeUsable(Usable usable, const Widgets& widgets) {
  if (usable == Usable::Kept) return;
  for (QWidget* w : widgets) {
    if (w) w->setEnabled(usable == Usable::On);
  }
}

using Controls = std::initializer_list<QWidget*>;

// The item whose text the combo shows, -1 for none: text typed over a chosen item replaces it on
// view, and the report must not go on reading the item that is no longer shown.
int itemOnView(const QComboBox* combo) { return combo->findText(combo->currentText(), Qt::MatchExactly); }

}  // namespace

// Each control is registered through m_form.add under its component name. The combos start
// editable or not as asked, with no item chosen and disabled, so no criterion is set until a mode
// enables them.
void SystemTypeWindow::buildFilterPage() {
  auto* page = m_form.add(ComponentKind::TabSheet, QStringLiteral("TabSheet2"),
                          new TabSheet(MainPageC, QStringLiteral("  Фильтры   ")));
  auto* layout = new QVBoxLayout(page);
  auto label = [&](const QString& name, const QString& text, QWidget* parent) {
    return m_form.add(ComponentKind::Label, name, new QLabel(text, parent));
  };
  auto checkBox = [&](const QString& name, const QString& text, QWidget* parent) {
    return m_form.add(ComponentKind::CheckBox, name, new QCheckBox(text, parent));
  };
  auto group = [&](const QString& name, const QString& text) {
    return m_form.add(ComponentKind::GroupBox, name, new QGroupBox(text, page));
  };
  // With setCurrentIndex(-1), a non-editable combo shows empty text, which is what reportCriteria
  // reads as an unset date part.
  auto combo = [&](const QString& name, const QStringList& items, bool editable, QWidget* parent) {
    auto* c = m_form.add(ComponentKind::ComboBox, name, new QComboBox(parent));
    c->setEditable(editable);
    c->addItems(items);
    c->setCurrentIndex(-1);
    c->setEnabled(false);
    return c;
  };

  auto* title = label(QStringLiteral("Label1"), QStringLiteral("Выбор критериев отбора для создания отчета"), page);
  QFont big = title->font();
  big.setPointSize(big.pointSize() + 3);
  big.setBold(true);
  title->setFont(big);
  title->setStyleSheet(QStringLiteral("color: red"));
  layout->addWidget(title);

  auto* columns = new QHBoxLayout;
  layout->addLayout(columns, 1);
  auto* left = new QVBoxLayout;
  columns->addLayout(left, 1);

  auto* modes = group(QStringLiteral("GroupBox1"), QStringLiteral("Отобразить в отчете:"));
  auto* modesLayout = new QGridLayout(modes);
  // The boxes fill a two-by-two grid by at / 2 and at % 2: ByDate (index 2) lands in row 1, column
  // 0.
  const std::pair<const char*, QString> modeBoxes[] = {{"BySystem", QStringLiteral("события системные")},
                                                       {"ByZone", m_variant.byZoneCaption},
                                                       {"ByDate", QStringLiteral("события за период")},
                                                       {"ByEvent", QStringLiteral("события по типу")}};
  QCheckBox* modeBox[4] = {};
  for (int at = 0; at < 4; ++at) {
    modeBox[at] = checkBox(QString::fromLatin1(modeBoxes[at].first), modeBoxes[at].second, modes);
    modesLayout->addWidget(modeBox[at], at / 2, at % 2);
  }
  BySystem = modeBox[0];
  ByZone = modeBox[1];
  ByDate = modeBox[2];
  ByEvent = modeBox[3];
  left->addWidget(modes);

  auto* system = GroupBoxSystem = group(QStringLiteral("GroupBoxSystem"), QStringLiteral("системные"));
  auto* systemLayout = new QGridLayout(system);
  auto source = [&](const QString& name, const QString& text) {
    auto* box = checkBox(name, text, system);
    box->setEnabled(false);
    return box;
  };
  systemLayout->addWidget(Pult = source(QStringLiteral("Pult"), QStringLiteral("пульт")), 0, 0);
  systemLayout->addWidget(Rpu = source(QStringLiteral("Rpu"), QStringLiteral("РПУ")), 1, 0);
  systemLayout->addWidget(Rpd = source(QStringLiteral("Rpd"), QStringLiteral("РПД")), 2, 0);
  systemLayout->addWidget(Gsm = source(QStringLiteral("Gsm"), QStringLiteral("GSM")), 3, 0);
  systemLayout->addWidget(unit734 = source(QStringLiteral("unit734"), QStringLiteral("734")), 4, 0);
  // "все" sits at index 0, so the item index of "РПУn" is n. With an rpdCount of 192, the RPD
  // combo holds 193 items.
  QStringList rpu{QStringLiteral("все")};
  for (int n = 1; n <= 4; ++n) rpu.append(QStringLiteral("РПУ%1").arg(n));
  QStringList rpd{QStringLiteral("все")};
  for (int n = 1; n <= m_variant.rpdCount; ++n) rpd.append(QStringLiteral("РПД%1").arg(n));
  systemLayout->addWidget(RpuCmB = combo(QStringLiteral("RpuCmB"), rpu, true, system), 1, 1);
  systemLayout->addWidget(RpdCmB = combo(QStringLiteral("RpdCmB"), rpd, true, system), 2, 1);
  // A typed text is no new unit: an item added behind "РПУ4" would be read as unit 5.
  for (QComboBox* units : {RpuCmB, RpdCmB}) units->setInsertPolicy(QComboBox::NoInsert);
  left->addWidget(system);

  auto* part = GroupBoxPart = group(QStringLiteral("GroupBoxPart"), m_variant.partGroupCaption);
  auto* partLayout = new QHBoxLayout(part);
  auto* nameLabel = label(m_variant.nameControlPrefix + QStringLiteral("Label"), m_variant.nameLabelCaption, part);
  auto* nameEdit =
      m_form.add(ComponentKind::Edit, m_variant.nameControlPrefix + QStringLiteral("Edit"), new QLineEdit(part));
  // Input is limited to twelve characters, and that is also the longest name reportCriteria can
  // pass on.
  nameEdit->setMaxLength(12);
  nameLabel->setEnabled(false);
  nameEdit->setEnabled(false);
  (m_variant.nameControlPrefix == QStringLiteral("ObjName") ? ObjNameLabel : PartNameLabel) = nameLabel;
  (m_variant.nameControlPrefix == QStringLiteral("ObjName") ? ObjNameEdit : PartNameEdit) = nameEdit;
  partLayout->addWidget(nameLabel);
  partLayout->addWidget(nameEdit, 1);
  left->addWidget(part);

  auto* date = GroupBoxDate = group(QStringLiteral("GroupBoxDate"), QStringLiteral("за период"));
  auto* dateLayout = new QGridLayout(date);
  auto* from = label(QStringLiteral("Label2"), QStringLiteral("от:"), date);
  auto* to = label(QStringLiteral("Label3"), QStringLiteral("по:"), date);
  for (QLabel* l : {from, to}) {
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
  }
  dateLayout->addWidget(from, 0, 0);
  dateLayout->addWidget(to, 2, 0);
  const std::pair<const char*, const char*> dateLabels[] = {{"Label4", "число"},  {"Label5", "месяц"},
                                                            {"Label9", "год"},    {"Label10", "число"},
                                                            {"Label11", "месяц"}, {"Label12", "год"}};
  // The labels of the first three entries go to row 0 and the rest to row 2, in columns 1, 3 and
  // 5. The combos below take columns 2, 4 and 6 between them, and the bevel spans all seven
  // columns in row 1.
  for (int i = 0; i < 6; ++i) {
    dateLayout->addWidget(
        label(QString::fromLatin1(dateLabels[i].first), QString::fromUtf8(dateLabels[i].second), date), i < 3 ? 0 : 2,
        1 + 2 * (i % 3));
  }
  auto* bevel = m_form.add(ComponentKind::Other, QStringLiteral("Bevel4"), new QFrame(date));
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  dateLayout->addWidget(bevel, 1, 0, 1, 7);
  const QStringList days = twoDigitRange(1, 31);
  const QStringList months = twoDigitRange(1, 12);
  // The years run to the current one: a list that stopped at its design year would leave no
  // way to ask for a recent period.
  const QStringList years = twoDigitRange(6, std::max(15, m_services.today.year() % 100));
  const std::pair<const char*, const QStringList*> dateCombos[] = {{"DateFrom", &days},  {"MonthFrom", &months},
                                                                   {"YearFrom", &years}, {"DateTo", &days},
                                                                   {"MonthTo", &months}, {"YearTo", &years}};
  QComboBox* dates[6] = {};
  for (int i = 0; i < 6; ++i) {
    dates[i] = combo(QString::fromLatin1(dateCombos[i].first), *dateCombos[i].second, false, date);
    dateLayout->addWidget(dates[i], i < 3 ? 0 : 2, 2 + 2 * (i % 3));
  }
  DateFrom = dates[0];
  MonthFrom = dates[1];
  YearFrom = dates[2];
  DateTo = dates[3];
  MonthTo = dates[4];
  YearTo = dates[5];
  left->addWidget(date);
  left->addStretch(1);

  auto* events = GroupBoxEvent = group(QStringLiteral("GroupBoxEvent"), QStringLiteral("по типу:"));
  auto* eventsLayout = new QVBoxLayout(events);
  eventsLayout->setSpacing(1);
  // The event boxes follow the variant's list in order, and m_eventBoxes keeps that same order for
  // makeUsable and reportCriteria.
  for (const auto& [name, text] : m_variant.eventBoxes) {
    auto* box = checkBox(name, text, events);
    box->setEnabled(false);
    eventsLayout->addWidget(box);
    m_eventBoxes.push_back(box);
  }
  eventsLayout->addStretch(1);
  columns->addWidget(events);

  CreateReportButton = m_form.add(ComponentKind::Button, QStringLiteral("CreateReportButton"),
                                  new QPushButton(QStringLiteral("Создать отчет"), page));
  // The button stays disabled until BySystemClick finds a mode box checked.
  CreateReportButton->setEnabled(false);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch(1);
  buttonRow->addWidget(CreateReportButton);
  layout->addLayout(buttonRow);
  // Connecting comes last, because the handlers refer to widgets that are only assigned above.
  connectFilterPage();
}

void SystemTypeWindow::buildReportPage() {
  auto* page = m_form.add(ComponentKind::TabSheet, QStringLiteral("TabSheet3"),
                          new TabSheet(MainPageC, QStringLiteral("   Отчет   ")));
  auto* layout = new QVBoxLayout(page);
  m_reportView = makeGridView(m_reportGrid, QStringLiteral("ReportStrGrid"), page);
  m_reportView->setRangeSelection(true);
  layout->addWidget(m_reportView);
}

void SystemTypeWindow::connectFilterPage() {
  // A mode box's handling runs for the user's click only, never when another mode unchecks it.
  for (QCheckBox* box : {BySystem, ByZone, ByDate, ByEvent}) {
    // clicked fires for the user's click but not for setChecked, so BySystemClick unchecking the
    // other modes does not re-enter itself.
    platform::connectGuarded(box, &QCheckBox::clicked, this, m_services.dialogs,
                             [this, box](bool) { BySystemClick(box); });
  }
  // A source box unchecked by another one runs its own handling too.
  const std::pair<QCheckBox*, void (SystemTypeWindow::*)()> sources[] = {{Pult, &SystemTypeWindow::PultClick},
                                                                         {Rpu, &SystemTypeWindow::RpuClick},
                                                                         {Rpd, &SystemTypeWindow::RpdClick},
                                                                         {Gsm, &SystemTypeWindow::GsmClick},
                                                                         {unit734, &SystemTypeWindow::unit734Click}};
  for (const auto& [box, handler] : sources) {
    // toggled also fires for setChecked. When Rpu is unchecked by another source, RpuClick still
    // runs and disables RpuCmB.
    platform::connectGuarded(box, &QCheckBox::toggled, this, m_services.dialogs,
                             [this, handler = handler](bool) { (this->*handler)(); });
  }
  platform::connectGuarded(CreateReportButton, &QPushButton::clicked, this, m_services.dialogs,
                           [this](bool) { CreateReportButtonClick(); });
}

// The mode index is the clicked box's position, 0 to 3, matching the rows of kModeControls. A box
// that is not a mode box changes nothing.
void SystemTypeWindow::BySystemClick(QCheckBox* clicked) {
  const std::array<QCheckBox*, 4> modes = {BySystem, ByZone, ByDate, ByEvent};
  const auto found = std::find(modes.begin(), modes.end(), clicked);
  if (found == modes.end()) return;
  const int mode = static_cast<int>(found - modes.begin());

  // Only the system and zone modes empty the report grid when they are clicked; the date and event
  // modes leave the last report on view.
  if (clicked == BySystem || clicked == ByZone) ClearReportGrid();
  // Unchecking the current mode leaves no mode checked and disables the report button.
  CreateReportButton->setEnabled(clicked->isChecked());
  for (QCheckBox* other : modes) {
    if (other != clicked) other->setChecked(false);
  }
  // Variants whose modes switch the group boxes take the row as it is; the others keep their group
  // boxes and switch only the date group in modes 0 and 2.
  const ModeControls c =
      m_variant.modesSwitchGroupBoxes ? kModeControls[mode] : withFixedGroups(kModeControls[mode], mode);
  makeUsable(c.systemGroup, Controls{GroupBoxSystem});
  makeUsable(c.sources, Controls{Pult, Rpu, Rpd, Gsm, unit734});
  makeUsable(c.numberCombos, Controls{RpuCmB, RpdCmB});
  makeUsable(c.partGroup, Controls{GroupBoxPart});
  makeUsable(c.names, Controls{nameLabel(), nameEdit()});
  makeUsable(c.dateGroup, Controls{GroupBoxDate});
  makeUsable(c.dates, dateCombos());
  makeUsable(c.eventGroup, Controls{GroupBoxEvent});
  makeUsable(c.events, m_eventBoxes);
  // Every change of mode discards a chosen period.
  for (QComboBox* d : {DateFrom, MonthFrom, YearFrom, DateTo, YearTo, MonthTo}) d->setCurrentIndex(-1);
}

// The source boxes exclude each other: checking one clears the other four, and unchecking one
// clears nothing.
void SystemTypeWindow::PultClick() {
  if (!Pult->isChecked()) return;
  for (QCheckBox* other : {Rpu, Rpd, Gsm, unit734}) other->setChecked(false);
}

// The combo follows the box before the early return, so unchecking Rpu also disables RpuCmB.
void SystemTypeWindow::RpuClick() {
  RpuCmB->setEnabled(Rpu->isChecked());
  if (!Rpu->isChecked()) return;
  for (QCheckBox* other : {Pult, Rpd, Gsm, unit734}) other->setChecked(false);
}

void SystemTypeWindow::RpdClick() {
  RpdCmB->setEnabled(Rpd->isChecked());
  if (!Rpd->isChecked()) return;
  for (QCheckBox* other : {Pult, Rpu, Gsm, unit734}) other->setChecked(false);
}

void SystemTypeWindow::GsmClick() {
  if (!Gsm->isChecked()) return;
  for (QCheckBox* other : {Pult, Rpd, Rpu, unit734}) other->setChecked(false);
}

void SystemTypeWindow::unit734Click() {
  if (!unit734->isChecked()) return;
  for (QCheckBox* other : {Pult, Rpd, Gsm, Rpu}) other->setChecked(false);
}

void SystemTypeWindow::ClearReportGrid() { m_reportGrid.clearBody(); }

// The first checked mode wins, in the order BySystem, ByZone, ByDate, ByEvent. With no mode
// checked, criteria.mode keeps ReportCriteria's default.
ReportCriteria SystemTypeWindow::reportCriteria() const {
  ReportCriteria criteria;
  const std::pair<QCheckBox*, ReportMode> modes[] = {{BySystem, ReportMode::BySystem},
                                                     {ByZone, ReportMode::ByZone},
                                                     {ByDate, ReportMode::ByDate},
                                                     {ByEvent, ReportMode::ByEvent}};
  for (const auto& [box, mode] : modes) {
    if (box->isChecked()) {
      criteria.mode = mode;
      break;
    }
  }
  for (QCheckBox* box : {Pult, Rpu, Rpd, Gsm, unit734}) {
    if (box->isChecked()) criteria.checkedBoxes.insert(box->objectName());
  }
  for (QCheckBox* box : m_eventBoxes) {
    if (box->isChecked()) criteria.checkedBoxes.insert(box->objectName());
  }
  // Index 0 means "все" and n means unit n. Text that matches no item gives -1, even when a unit
  // was chosen before it was typed over.
  criteria.rpuIndex = itemOnView(RpuCmB);
  criteria.rpdIndex = itemOnView(RpdCmB);
  criteria.name = nameEdit()->text();
  // An unset date combo contributes empty text for its part.
  criteria.from = {DateFrom->currentText(), MonthFrom->currentText(), YearFrom->currentText()};
  criteria.to = {DateTo->currentText(), MonthTo->currentText(), YearTo->currentText()};
  return criteria;
}

// A running download or an archive that is not ready stops the report before the old report is
// cleared.
void SystemTypeWindow::CreateReportButtonClick() {
  if (m_download.busy()) return;
  if (!m_archive.readyForReport(m_mainGrid)) return;
  ClearReportGrid();
  const ReportOutcome outcome =
      RunReport(m_db, reportFilterTable(m_variant.type), reportCriteria(), m_services.tables.filterWords, m_reportGrid);
  // Any outcome other than Shown keeps the filter tab on view and reports that no records matched.
  if (outcome == ReportOutcome::Shown) {
    MainPageC->setCurrentIndex(kReportPage);
  } else {
    m_services.dialogs.messageBox(QStringLiteral("Не найдено записей, соответствующих критерию отбора!"),
                                  QStringLiteral("Сообщение системы"), platform::style::kInformation);
  }
}

}  // namespace station
