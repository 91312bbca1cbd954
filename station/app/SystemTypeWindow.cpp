#include "station/app/SystemTypeWindow.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/HandlerGuard.h"
#include "platform/ui/TextGridView.h"
#include "platform/ui/TraceMemo.h"
#include "station/app/KeyPreview.h"
#include "station/decode/JournalDecoder.h"

namespace station {
namespace {

constexpr int kKeyF1 = Qt::Key_F1;
constexpr int kKeyF5 = Qt::Key_F5;
constexpr int kReportPage = 2;

QStringList twoDigitRange(int from, int to) {
  QStringList out;
  for (int i = from; i <= to; ++i) out.append(QStringLiteral("%1").arg(i, 2, 10, QChar(u'0')));
  return out;
}

// Sample journal records shown in the hidden download buffer until the first download.
std::vector<std::uint8_t> sampleRecords() {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 20; ++i) {
    const std::uint8_t record[16] = {static_cast<std::uint8_t>(i), 0x10, 1, 1, 0, 0, 0, 1, 0, 0,
                                     0x00, static_cast<std::uint8_t>(0x10 + i / 10 * 6 + i % 10), 0x12, 0x01, 0x06, 15};
    bytes.insert(bytes.end(), std::begin(record), std::end(record));
  }
  return bytes;
}

}  // namespace

SystemTypeWindow::SystemTypeWindow(SystemType type, StationServices services, QWidget* parent)
    : QDialog(parent),
      m_variant(SystemVariant::of(type)),
      m_services(services),
      m_form(this, m_variant.formName),
      m_db(ArchiveDb::pathIn(services.paths.folder)),
      m_archive(m_db, type, services.dialogs),
      m_download(type, *this, services.dialogs, services.deviceBus, services.sleeper, services.shell, services.tables,
                 services.paths.folder),
      m_export(services.dialogs, services.shell, QDir::tempPath()) {
  setWindowTitle(QStringLiteral("Программа 'Журнал событий'"));
  setModal(true);
  if (m_variant.type == SystemType::NX) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  } else {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
  }

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 0);
  outer->setSpacing(4);
  auto* top = new QHBoxLayout;
  outer->addLayout(top, 1);

  MainPageC = m_form.add(ComponentKind::Other, QStringLiteral("MainPageC"), new QTabWidget(this));
  top->addWidget(MainPageC, 1);
  buildJournalPage();
  buildFilterPage();
  buildReportPage();

  auto* bottom = new QHBoxLayout;
  MainStatusB = m_form.add(ComponentKind::Other, QStringLiteral("MainStatusB"), new QStatusBar(this));
  MainStatusB->setSizeGripEnabled(false);
  pb1 = m_form.add(ComponentKind::Other, QStringLiteral("pb1"), new QProgressBar(this));
  pb1->setRange(0, 100);
  pb1->setValue(0);
  pb1->setFixedWidth(220);
  bottom->addWidget(MainStatusB, 1);
  bottom->addWidget(pb1);

  auto* side = new QVBoxLayout;
  top->addLayout(side);
  buildSideColumn(side);
  outer->addLayout(bottom);

  new KeyPreview(this, [this](int key) { platform::runGuarded(m_services.dialogs, [&] { FormKeyDown(key); }); });

  // Set-up: the program's folder becomes the current folder, and "Reports" is made sure of
  // there. A new folder gets ordinary permissions: a read-only one would stop the database.
  QDir::setCurrent(m_services.paths.folder);
  m_workDir = QDir::currentPath();
  QDir(m_workDir).mkdir(QStringLiteral("Reports"));
  m_reportFile = std::make_unique<ReportFile>(m_variant.type, m_services.tables, m_services.dialogs,
                                              static_cast<ReportFileWindow&>(*this), m_workDir);
  resize(800, 600);
  MainPageC->setCurrentIndex(0);
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

SystemTypeWindow::~SystemTypeWindow() = default;

platform::TextGridView* SystemTypeWindow::makeGridView(platform::TextGrid& grid, const QString& name, QWidget* parent) {
  auto* view = m_form.add(ComponentKind::Other, name, new platform::TextGridView(&grid, parent));
  // The design widths suit a smaller font than the desktop's; a date or a time must show whole.
  const int dateTime = view->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00")) + 12;
  view->setColumnWidths({35, std::max(47, dateTime), std::max(48, dateTime), 108, 145, 142, 105});
  view->setRowHeight(20);
  return view;
}

void SystemTypeWindow::buildJournalPage() {
  auto* page = m_form.add(ComponentKind::TabSheet, QStringLiteral("TabSheet1"), new TabSheet(MainPageC, QStringLiteral(" Содержимое журнала ")));
  auto* layout = new QVBoxLayout(page);
  m_mainView = makeGridView(m_mainGrid, QStringLiteral("MainStrGrid"), page);
  layout->addWidget(m_mainView, 1);
  auto* hidden = new QHBoxLayout;
  Memo1 = m_form.add(ComponentKind::Other, QStringLiteral("Memo1"), new platform::TraceMemo(QStringLiteral("Memo1"), page));
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  tmpListB = m_form.add(ComponentKind::ListBox, QStringLiteral("tmpListB"), new QListWidget(page));
  m_downloadBuffer = sampleRecords();
  fillDownloadBufferView();
  for (QWidget* w : {static_cast<QWidget*>(Memo1), static_cast<QWidget*>(tmpListB)}) {
    w->setFixedHeight(150);
    w->setVisible(false);
    hidden->addWidget(w);
  }
  layout->addLayout(hidden);
}

void SystemTypeWindow::buildFilterPage() {
  auto* page = m_form.add(ComponentKind::TabSheet, QStringLiteral("TabSheet2"), new TabSheet(MainPageC, QStringLiteral("  Фильтры   ")));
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
  auto* nameEdit = m_form.add(ComponentKind::Edit, m_variant.nameControlPrefix + QStringLiteral("Edit"), new QLineEdit(part));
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
  const std::pair<const char*, const char*> dateLabels[] = {{"Label4", "число"}, {"Label5", "месяц"}, {"Label9", "год"},
                                                            {"Label10", "число"}, {"Label11", "месяц"}, {"Label12", "год"}};
  for (int i = 0; i < 6; ++i) {
    dateLayout->addWidget(label(QString::fromLatin1(dateLabels[i].first), QString::fromUtf8(dateLabels[i].second), date),
                          i < 3 ? 0 : 2, 1 + 2 * (i % 3));
  }
  auto* bevel = m_form.add(ComponentKind::Other, QStringLiteral("Bevel4"), new QFrame(date));
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  dateLayout->addWidget(bevel, 1, 0, 1, 7);
  const QStringList days = twoDigitRange(1, 31);
  const QStringList months = twoDigitRange(1, 12);
  // The years run to the current one: a list that stopped at its design year would leave no
  // way to ask for a recent period.
  const QStringList years = twoDigitRange(6, std::max(15, QDate::currentDate().year() % 100));
  const std::pair<const char*, const QStringList*> dateCombos[] = {{"DateFrom", &days}, {"MonthFrom", &months}, {"YearFrom", &years},
                                                                  {"DateTo", &days},   {"MonthTo", &months},   {"YearTo", &years}};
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
  CreateReportButton->setEnabled(false);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch(1);
  buttonRow->addWidget(CreateReportButton);
  layout->addLayout(buttonRow);
  connectFilterPage();
}

void SystemTypeWindow::buildReportPage() {
  auto* page = m_form.add(ComponentKind::TabSheet, QStringLiteral("TabSheet3"), new TabSheet(MainPageC, QStringLiteral("   Отчет   ")));
  auto* layout = new QVBoxLayout(page);
  m_reportView = makeGridView(m_reportGrid, QStringLiteral("ReportStrGrid"), page);
  m_reportView->setRangeSelection(true);
  layout->addWidget(m_reportView);
}

void SystemTypeWindow::buildSideColumn(QVBoxLayout* side) {
  auto group = [&](const QString& name, const QString& text) {
    auto* g = m_form.add(ComponentKind::GroupBox, name, new QGroupBox(text, this));
    g->setFixedWidth(150);
    side->addWidget(g);
    auto* l = new QVBoxLayout(g);
    l->setSpacing(4);
    return std::pair{g, l};
  };
  auto button = [&](const std::pair<QGroupBox*, QVBoxLayout*>& g, const QString& name, const QString& text) {
    auto* b = m_form.add(ComponentKind::Button, name, new QPushButton(text, g.first));
    g.second->addWidget(b);
    return b;
  };
  auto checkBox = [&](const std::pair<QGroupBox*, QVBoxLayout*>& g, const QString& name, const QString& text) {
    auto* b = m_form.add(ComponentKind::CheckBox, name, new QCheckBox(text, g.first));
    g.second->addWidget(b);
    return b;
  };

  const auto comm = group(QStringLiteral("CommGrB"), QStringLiteral("Порт связи:"));
  USBChB = checkBox(comm, QStringLiteral("USBChB"), QStringLiteral("USB AM/BM"));
  USBChB->setChecked(true);
  USBChB->setEnabled(m_variant.usbBoxEnabled);
  if (m_variant.hasComLinks) {
    COMChB = checkBox(comm, QStringLiteral("COMChB"), QStringLiteral("COM"));
    USB629ChB = checkBox(comm, QStringLiteral("USB629ChB"), QStringLiteral("USB K-629"));
    // A box changed by the program runs its handling as a click would.
    for (QCheckBox* box : {COMChB, USBChB, USB629ChB}) {
      platform::connectGuarded(box, &QCheckBox::toggled, this, m_services.dialogs, [this, box](bool) { COMChBClick(box); });
    }
  }

  const auto journal = group(QStringLiteral("JournalGrB"), QStringLiteral("Журнал:"));
  GetJournalButton = button(journal, QStringLiteral("GetJournalButton"), QStringLiteral("Считать"));
  platform::connectGuarded(GetJournalButton, &QPushButton::clicked, this, m_services.dialogs, [this](bool) { GetJournalButtonClick(); });
  // A scenario button left in the form resource, out of sight and without a handler.
  button(journal, QStringLiteral("SceneButton"), QStringLiteral("Упр.сцен"))->setVisible(false);

  const auto file = group(QStringLiteral("FileGrB"), QStringLiteral("Файл:"));
  SaveButton = button(file, QStringLiteral("SaveButton"), QStringLiteral("Сохранить"));
  OpenButton = button(file, QStringLiteral("OpenButton"), QStringLiteral("Открыть"));
  Button2 = button(file, QStringLiteral("Button2"), m_variant.button2Text);
  Button2->setVisible(m_variant.button2InFileGroup);
  if (m_variant.hasButton3) Button3 = button(file, QStringLiteral("Button3"), QStringLiteral("Экспорт в Excel"));
  platform::connectGuarded(SaveButton, &QPushButton::clicked, this, m_services.dialogs, [this](bool) { SaveButtonClick(); });
  platform::connectGuarded(OpenButton, &QPushButton::clicked, this, m_services.dialogs, [this](bool) { OpenButtonClick(); });
  // The other windows' Button2 is a hidden debugging button that does nothing.
  QPushButton* exportButton = m_variant.button2InFileGroup ? Button2 : Button3;
  platform::connectGuarded(exportButton, &QPushButton::clicked, this, m_services.dialogs, [this](bool) { ExportButtonClick(); });

  const auto help = group(QStringLiteral("HelpGrB"), QString());
  HelpButton = button(help, QStringLiteral("HelpButton"), QStringLiteral("Помощь - F1"));
  platform::connectGuarded(HelpButton, &QPushButton::clicked, this, m_services.dialogs, [this](bool) { HelpButtonClick(); });

  const auto arc = group(QStringLiteral("ArcGrB"), QStringLiteral("Архив:"));
  ArcSaveButton = button(arc, QStringLiteral("ArcSaveButton"), QStringLiteral("Сохранить"));
  ArcSaveButton->setEnabled(false);
  ArcLoadButton = button(arc, QStringLiteral("ArcLoadButton"), QStringLiteral("Открыть"));
  platform::connectGuarded(ArcSaveButton, &QPushButton::clicked, this, m_services.dialogs, [this](bool) { ArcSaveButtonClick(); });
  platform::connectGuarded(ArcLoadButton, &QPushButton::clicked, this, m_services.dialogs, [this](bool) { ArcLoadButtonClick(); });
  side->addStretch(1);
}

void SystemTypeWindow::downloadBufferChanged() {
  // Tens of thousands of items: the list box is filled only while someone looks at it (F5).
  tmpListB->clear();
  if (!tmpListB->isHidden()) fillDownloadBufferView();
}

void SystemTypeWindow::fillDownloadBufferView() {
  tmpListB->clear();
  QStringList items;
  items.reserve(static_cast<qsizetype>(m_downloadBuffer.size()));
  for (std::uint8_t b : m_downloadBuffer) items.append(QString::number(b));
  tmpListB->addItems(items);
}

void SystemTypeWindow::setTitles(platform::TextGrid& grid) {
  grid.setCell(0, 0, QStringLiteral("   №"));
  for (int c = 1; c <= 6; ++c) grid.setCell(c, 0, m_services.tables.message(241 + c));
}

void SystemTypeWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) platform::runGuarded(m_services.dialogs, [this] { FormShow(); });
}

void SystemTypeWindow::FormShow() {
  // The grid no longer holds the download the archive save was enabled for.
  disableArcSaveButton();
  m_mainGrid.clearBody();
  setTitles(m_mainGrid);
  setTitles(m_reportGrid);
}

void SystemTypeWindow::FormKeyDown(int key) {
  if (key == kKeyF5) {
    const bool show = Memo1->isHidden();
    Memo1->setVisible(show);
    tmpListB->setVisible(show);
    if (show) downloadBufferChanged();
    if (m_variant.f5TogglesButton2) Button2->setVisible(Button2->isHidden());
  }
  if (key == kKeyF1) HelpButtonClick();
}

void SystemTypeWindow::HelpButtonClick() { m_services.shell.openDocument(QString::fromLatin1(kHelpFile)); }

void SystemTypeWindow::COMChBClick(QCheckBox* clicked) {
  if (!clicked->isChecked()) return;  // all three may end unchecked
  for (QCheckBox* other : {COMChB, USBChB, USB629ChB}) {
    if (other && other != clicked) other->setChecked(false);
  }
}

void SystemTypeWindow::connectFilterPage() {
  // A mode box's handling runs for the user's click only, never when another mode unchecks it.
  for (QCheckBox* box : {BySystem, ByZone, ByDate, ByEvent}) {
    platform::connectGuarded(box, &QCheckBox::clicked, this, m_services.dialogs, [this, box](bool) { BySystemClick(box); });
  }
  // A source box unchecked by another one runs its own handling too.
  const std::pair<QCheckBox*, void (SystemTypeWindow::*)()> sources[] = {{Pult, &SystemTypeWindow::PultClick},
                                                                         {Rpu, &SystemTypeWindow::RpuClick},
                                                                         {Rpd, &SystemTypeWindow::RpdClick},
                                                                         {Gsm, &SystemTypeWindow::GsmClick},
                                                                         {unit734, &SystemTypeWindow::unit734Click}};
  for (const auto& [box, handler] : sources) {
    platform::connectGuarded(box, &QCheckBox::toggled, this, m_services.dialogs, [this, handler](bool) { (this->*handler)(); });
  }
  platform::connectGuarded(CreateReportButton, &QPushButton::clicked, this, m_services.dialogs,
                           [this](bool) { CreateReportButtonClick(); });
}

namespace {

enum class Usable { On, Off, Kept };

// What a mode does to each group of filter controls.
struct ModeControls {
  Usable systemGroup, sources, numberCombos, partGroup, names, dateGroup, dates, eventGroup, events;
};

// BySystem, ByZone, ByDate, ByEvent. The number combos keep their state in their own mode: each
// follows its source box.
constexpr ModeControls kModeControls[4] = {
    {Usable::On, Usable::On, Usable::Kept, Usable::Off, Usable::Off, Usable::Off, Usable::Off, Usable::Off, Usable::Off},
    {Usable::Off, Usable::Off, Usable::Off, Usable::On, Usable::On, Usable::Off, Usable::Off, Usable::Off, Usable::Off},
    {Usable::Off, Usable::Off, Usable::Off, Usable::Off, Usable::Off, Usable::On, Usable::On, Usable::Off, Usable::Off},
    {Usable::Off, Usable::Off, Usable::Off, Usable::Off, Usable::Off, Usable::Off, Usable::Off, Usable::On, Usable::On},
};

// The Зорган-НХ-М window leaves the source, name and event groups usable and switches the date
// group only in the source and period modes.
ModeControls withFixedGroups(ModeControls c, int mode) {
  c.systemGroup = c.partGroup = c.eventGroup = Usable::Kept;
  c.dateGroup = mode == 0 ? Usable::Off : mode == 2 ? Usable::On : Usable::Kept;
  return c;
}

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

void SystemTypeWindow::BySystemClick(QCheckBox* clicked) {
  const std::array<QCheckBox*, 4> modes = {BySystem, ByZone, ByDate, ByEvent};
  const auto found = std::find(modes.begin(), modes.end(), clicked);
  if (found == modes.end()) return;
  const int mode = static_cast<int>(found - modes.begin());

  if (clicked == BySystem || clicked == ByZone) ClearReportGrid();
  CreateReportButton->setEnabled(clicked->isChecked());
  for (QCheckBox* other : modes) {
    if (other != clicked) other->setChecked(false);
  }
  const ModeControls c = m_variant.modesSwitchGroupBoxes ? kModeControls[mode] : withFixedGroups(kModeControls[mode], mode);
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

void SystemTypeWindow::PultClick() {
  if (!Pult->isChecked()) return;
  for (QCheckBox* other : {Rpu, Rpd, Gsm, unit734}) other->setChecked(false);
}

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

ReportCriteria SystemTypeWindow::reportCriteria() const {
  ReportCriteria criteria;
  const std::pair<QCheckBox*, ReportMode> modes[] = {
      {BySystem, ReportMode::BySystem}, {ByZone, ReportMode::ByZone}, {ByDate, ReportMode::ByDate}, {ByEvent, ReportMode::ByEvent}};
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
  criteria.rpuIndex = itemOnView(RpuCmB);
  criteria.rpdIndex = itemOnView(RpdCmB);
  criteria.name = nameEdit()->text();
  criteria.from = {DateFrom->currentText(), MonthFrom->currentText(), YearFrom->currentText()};
  criteria.to = {DateTo->currentText(), MonthTo->currentText(), YearTo->currentText()};
  return criteria;
}

void SystemTypeWindow::CreateReportButtonClick() {
  if (m_download.busy()) return;
  ClearReportGrid();
  const ReportOutcome outcome = RunReport(m_db, reportFilterTable(m_variant.type), reportCriteria(),
                                          m_services.tables.filterWords, m_reportGrid);
  if (outcome == ReportOutcome::Shown) {
    MainPageC->setCurrentIndex(kReportPage);
  } else {
    m_services.dialogs.messageBox(QStringLiteral("Не найдено записей, соответствующих критерию отбора!"),
                                  QStringLiteral("Сообщение системы"), platform::style::kInformation);
  }
}

void SystemTypeWindow::SaveButtonClick() {
  // The journal grid is being refilled: a file of it would hold half a download.
  if (m_download.busy()) return;
  m_reportFile->SaveButtonClick(m_mainGrid);
}

void SystemTypeWindow::OpenButtonClick() {
  if (m_download.busy()) return;
  m_reportFile->OpenButtonClick(m_mainGrid);
}

void SystemTypeWindow::ExportButtonClick() {
  if (m_download.busy()) return;
  // The grid of the page on view; the filter page has none.
  const int page = MainPageC->currentIndex();
  if (page != 0 && page != kReportPage) return;
  platform::TextGridView* view = page == 0 ? m_mainView : m_reportView;
  const platform::TextGrid& grid = page == 0 ? m_mainGrid : m_reportGrid;
  std::vector<int> widths;
  for (int c = 0; c < grid.cols(); ++c) widths.push_back(view->columnWidth(c));
  m_export.exportGrid(grid, widths);
}

void SystemTypeWindow::setTrace(QString lines) { Memo1->setPlainText(std::move(lines)); }

void SystemTypeWindow::showJournalPage() { MainPageC->setCurrentIndex(0); }

void SystemTypeWindow::GetJournalButtonClick() { m_download.GetJournalButtonClick(); }

void SystemTypeWindow::ArcSaveButtonClick() {
  if (m_download.busy()) return;
  m_archive.ArcSaveButtonClick(m_mainGrid);
  ArcSaveButton->setEnabled(m_archive.saveEnabled());
}

void SystemTypeWindow::ArcLoadButtonClick() {
  if (m_download.busy()) return;
  if (m_archive.ArcLoadButtonClick(m_mainGrid)) ArcSaveButton->setEnabled(false);
}

bool SystemTypeWindow::FormClose() { return m_download.FormClose(); }

void SystemTypeWindow::reject() {
  // Escape, the close box (through QDialog's close handling) and the program's own closing come
  // here; a running download keeps the window open.
  bool mayClose = false;
  platform::runGuarded(m_services.dialogs, [&] { mayClose = FormClose(); });
  if (mayClose) QDialog::reject();
}

void SystemTypeWindow::clearJournalGrid() { m_mainGrid.clearBody(); }

void SystemTypeWindow::setProgress(int percent) { pb1->setValue(std::clamp(percent, 0, 100)); }

void SystemTypeWindow::setStatusText(const QString& text) { MainStatusB->showMessage(text); }

void SystemTypeWindow::appendTrace(const QString& line) { Memo1->appendPlainText(line); }

void SystemTypeWindow::downloadBufferCleared() {
  m_downloadBuffer.clear();
  downloadBufferChanged();
}

void SystemTypeWindow::downloadBufferAppended(std::span<const std::uint8_t> bytes) {
  m_downloadBuffer.insert(m_downloadBuffer.end(), bytes.begin(), bytes.end());
  if (!tmpListB->isHidden()) {
    for (std::uint8_t b : bytes) tmpListB->addItem(QString::number(b));
  }
}

void SystemTypeWindow::processPendingMessages() { QCoreApplication::processEvents(); }

void SystemTypeWindow::decodeJournal(const std::vector<std::uint8_t>& journal, const DownloadTables& tables) {
  m_downloadBuffer = journal;  // the decoder leaves it in shown order
  QWindowSteps steps;
  steps.traceLine = [this](const QString& line) { appendTrace(line); };
  steps.runPendingMessages = [] { QCoreApplication::processEvents(); };
  const auto rows = DecodeJournal(m_variant.type, m_downloadBuffer, tables, m_services.tables.messageTexts,
                                  systemDateTimeSeparators(), steps);
  WriteEventRows(m_mainGrid, rows);
  downloadBufferChanged();
}

void SystemTypeWindow::enableArcSaveButton(std::uint16_t journalVector, int journalRecords) {
  m_archive.enableSave(journalVector, journalRecords);
  ArcSaveButton->setEnabled(true);
}

void SystemTypeWindow::disableArcSaveButton() {
  m_archive.disableSave();
  ArcSaveButton->setEnabled(false);
}

void SystemTypeWindow::refreshCurrentTable() { m_archive.refreshCurrentTable(m_mainGrid); }

bool SystemTypeWindow::comLinkChecked() const { return COMChB && COMChB->isChecked(); }

bool SystemTypeWindow::k629LinkChecked() const { return USB629ChB && USB629ChB->isChecked(); }

void SystemTypeWindow::closeWindow() { reject(); }

}  // namespace station
