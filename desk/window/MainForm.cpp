/*
 * The main window of the journal desk builds all its widgets in code and registers each one in
 * m_components under its component name. Reception is handed to a ReceptionController, which is
 * created after the widgets and before the handlers, because connectHandlers connects to its
 * receptionEnded signal. PageControl1Change decides which save, load and read controls are enabled
 * for the page in view. decodeJournalImage fills the journal grid from received bytes. Closing
 * asks about unsaved events, stops the worker and only then emits closed.
 */
#include "desk/window/MainForm.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "desk/decode/JournalImageDecoder.h"
#include "desk/window/AboutForm.h"
#include "desk/window/ArchiveSetForm.h"
#include "desk/window/DeskForms.h"
#include "platform/Shell.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/TextGridView.h"

namespace desk {
namespace {

using K = ComponentKind;

const QString kCaption =
    QStringLiteral("Программа \"Журнал событий\" для Зорган-540-НХМ (для версий ПО прибора 1_8 и выше, 3_2 и выше) ");
// Asked by FormClose when events have been read but not saved.
const QString kUnsavedQuestion = QStringLiteral(
    "На вкладке 'Содержимое журнала' есть несохраненные события. Продолжить процедуру выхода из "
    "программы с записью их на диск? ");
// All four file dialogs get this filter; the first entry, the event files, is the one selected
// when a dialog opens.
const QString kMesFilter = QStringLiteral("Файлы конфигурации (*.mes);;Все файлы (*)");
// The fixed client area in pixels; buildForm adds the menu bar's height to the height.
constexpr int kClientWidth = 792;
constexpr int kClientHeight = 532;
// The year lists start at 2006 and reach at least 2010: with today in 2024 they hold 2006 to 2024,
// 19 items, and with a clock set before 2010 they still end at 2010.
constexpr int kFirstYear = 2006;
constexpr int kLastListedYear = 2010;

// Pads single digits to two: numberedItems(1, 12) gives "01" to "09", then "10", "11", "12";
// numberedItems(1, 192) gives "99", "100" and so on unpadded. When first is greater than last the
// list is empty.
QStringList numberedItems(int first, int last) {
  QStringList items;
  for (int n = first; n <= last; ++n) items.append(n < 10 ? u'0' + QString::number(n) : QString::number(n));
  return items;
}

// The journal's event boxes: component name and caption, in the order the filter reads them.
struct EventBoxCaption {
  // The object name given to FormComponents, not the visible text.
  const char* name;
  QString caption;
};
// m_eventBoxes is filled in this order, so position k in m_eventBoxes is the box at position k
// here.
const std::array<EventBoxCaption, 15> kEventBoxes{{
    {"OnLine", QStringLiteral("взятие")},
    {"OffLine", QStringLiteral("снятие")},
    {"Alarm", QStringLiteral("тревога")},
    {"Fire", QStringLiteral("пожар")},
    {"DisrepairPower", QStringLiteral("неисправность питания")},
    {"Damage", QStringLiteral("вскрытие ")},
    {"RCBlock", QStringLiteral("блокировка РК")},
    {"NoConnect", QStringLiteral("нет связи")},
    {"DisrepairGeneral", QStringLiteral("неисправность общая (для РПД)")},
    {"RecoverPower", QStringLiteral("восстановление питания")},
    {"RecoverDamage", QStringLiteral("восстановление вскрытия")},
    {"RecoverRC", QStringLiteral("восстановление РК")},
    {"RecoverConnect", QStringLiteral("восстановление связи")},
    {"RecoverDisrepair", QStringLiteral("восстан. неисправн. (для РПД)")},
    {"Attention", QStringLiteral("внимание")},
}};

}  // namespace

// The order matters: the dialog requests and widgets come first, then the controller, then the
// handlers, and then the starting state of the controls.
TMainForm::TMainForm(DeskContext context, ReceptionDevices devices, QWidget* parent)
    : QMainWindow(parent), m_context(std::move(context)) {
  // Every file dialog of the desk offers the event files first.
  for (platform::FileDialogRequest* d : {&SaveDialog1, &SaveDialog2, &OpenDialog1, &OpenDialog2})
    d->filter = kMesFilter;
  SaveDialog1.defaultSuffix = SaveDialog2.defaultSuffix = QStringLiteral("mes");
  OpenDialog1.defaultSuffix = QStringLiteral("cfg");
  OpenDialog2.caption = QStringLiteral("Сохранить с синхронизацией");

  buildForm();
  // Created after every widget exists and before connectHandlers, which connects to this
  // controller's receptionEnded signal.
  m_reception = std::make_unique<ReceptionController>(*this, std::move(devices), this);
  connectHandlers();

  StartDir.clear();
  JournalSaved = false;
  JournalRead = false;
  // Row 0 holds the column headers; each row after it is numbered from 1, as "   1", "   2" and
  // on.
  m_journal->setRowTexts(0, journalHeaderTexts());
  for (int n = 1; n < m_journal->rows(); ++n) m_journal->setCell(0, n, QStringLiteral("   ") + QString::number(n));
  PortNumber->setCurrentIndex(0);
  Speed->setCurrentIndex(0);
  fillPeriodLists();
  disableFilterControls();
  // The report page, index 2, starts hidden; PageControl1Change still treats index 2 as the report
  // page.
  PageControl1->setTabVisible(2, false);
  SaveAsButton->setEnabled(false);
  CancelButton->setEnabled(false);
  PageControl1->setCurrentIndex(0);
  // The first addTab already made page 0 current before the handlers were connected, and
  // setCurrentIndex(0) emits nothing when the index does not change, so the enable rules are
  // applied by a direct call.
  PageControl1Change();
}

TMainForm::~TMainForm() {
  // The worker calls back into this window; it must be gone before the widgets are.
  m_reception.reset();
  // Balances the override cursor pushed by setBusyCursor, so no wait cursor outlives the window.
  if (m_busy) QApplication::restoreOverrideCursor();
}

// The windows are not owned here and stay null until this is called; the menu handlers test them
// before use.
void TMainForm::attachWindows(TAboutForm* about, TArchiveSetForm* settings) {
  m_about = about;
  m_settings = settings;
}

void TMainForm::buildForm() {
  setWindowTitle(kCaption);
  // A fixed frame: it can be minimised and closed, never maximised.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  // The grid columns and the fixed client area are measured for a small dialog font.
  QFont small = font();
  small.setPointSize(8);
  setFont(small);
  auto* central = new QWidget(this);
  setCentralWidget(central);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 2);
  layout->setSpacing(4);

  // Label1 holds the version text returned by versionText.
  Label1 = m_components.add(new QLabel(QStringLiteral("версия 2.0"), central), "Label1", K::Label);
  setTextColor(Label1, Qt::red);
  PageControl1 = m_components.add(new QTabWidget(central), "PageControl1", K::PageControl);
  // The journal page writes its model into m_journal and its view into StringGrid1; the report
  // page below does the same with m_report and StringGrid2.
  TabSheet1 = buildGridPage("TabSheet1", "StringGrid1", m_journal, StringGrid1);
  PageControl1->addTab(TabSheet1, QStringLiteral(" Содержимое журнала "));
  PageControl1->addTab(buildFilterPage(), QStringLiteral("  Фильтры   "));
  TabSheet3 = buildGridPage("TabSheet3", "StringGrid2", m_report, StringGrid2);
  PageControl1->addTab(TabSheet3, QStringLiteral("   Отчет   "));
  // Stretch factor 1 gives the tab widget all the spare height.
  layout->addWidget(PageControl1, 1);

  MainStatusBar = m_components.add(new QStatusBar(this), "MainStatusBar", K::StatusBar);
  MainStatusBar->setSizeGripEnabled(false);
  // The status bar's only panel: statusText and setStatusText read and write it.
  m_statusPanel = new QLabel(MainStatusBar);
  MainStatusBar->addWidget(m_statusPanel, 1);
  setStatusBar(MainStatusBar);
  pb1 = m_components.add(new QProgressBar(central), "pb1", K::ProgressBar);
  // A 0 to 100 range, so setProgress takes a percentage.
  pb1->setRange(0, 100);
  pb1->setValue(0);
  pb1->setTextVisible(false);
  pb1->setFixedHeight(16);

  // buildLinkPanel creates HelpBut, so it must run before HelpBut is placed in the bottom row
  // below.
  layout->addWidget(buildLinkPanel());
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(pb1, 1);
  bottom->addWidget(Label1);
  bottom->addWidget(HelpBut);
  layout->addLayout(bottom);

  // Four list boxes, ListBox1 to ListBox4, are registered as components but kept hidden.
  for (int i = 0; i < 4; ++i) {
    m_listBoxes[static_cast<std::size_t>(i)] =
        m_components.add(new QListWidget(central), QStringLiteral("ListBox%1").arg(i + 1), K::ListBox);
    m_listBoxes[static_cast<std::size_t>(i)]->setVisible(false);
  }
  // The menu is built before the size is fixed, because its height is measured next.
  buildMenu();

  const int menuHeight = menuBar()->sizeHint().height();
  // A menu bar 20 pixels high gives a frame of 792 by 552.
  setFixedSize(kClientWidth, kClientHeight + menuHeight);
  // Without a primary screen the window keeps the position the system gives it.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

// The model and the view are returned through the reference arguments. The model is parented to
// the window and the view to the page, which the tab widget takes over in addTab.
QWidget* TMainForm::buildGridPage(const char* pageName, const char* gridName, platform::TextGrid*& model,
                                  platform::TextGridView*& view) {
  auto* page = m_components.add(new QWidget(PageControl1), pageName, K::TabSheet);
  model = new platform::TextGrid(7, 15, this);
  view = m_components.add(new platform::TextGridView(model, page), gridName, K::Grid);
  setJournalColumns(*view);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(view);
  return page;
}

// Layout of the grid: the caption spans row 0; the switches sit at row 1 and the system group at
// row 2 of column 0; zones and period sit in column 1; the event types span rows 1 and 2 of column
// 2.
QWidget* TMainForm::buildFilterPage() {
  TabSheet2 = m_components.add(new QWidget(PageControl1), "TabSheet2", K::TabSheet);
  auto* page = new QGridLayout(TabSheet2);
  page->setContentsMargins(6, 4, 6, 4);
  page->setVerticalSpacing(4);
  auto* label6 = m_components.add(
      new QLabel(QStringLiteral("Задайте критерии фильтра на события журнала. "), TabSheet2), "Label6", K::Label);
  page->addWidget(label6, 0, 0, 1, 3);

  auto* switches = m_components.add(new QGroupBox(TabSheet2), "GroupBox8", K::GroupBox);
  auto* switchLayout = new QVBoxLayout(switches);
  switchLayout->setSpacing(2);
  switchLayout->addWidget(
      m_components.add(new QLabel(QStringLiteral("Отобразить в отчете:"), switches), "Label8", K::Label));
  BySystem =
      m_components.add(new QCheckBox(QStringLiteral("события \"системные\""), switches), "BySystem", K::CheckBox);
  ByZone = m_components.add(new QCheckBox(QStringLiteral("события по разделам"), switches), "ByZone", K::CheckBox);
  ByDate = m_components.add(new QCheckBox(QStringLiteral("события за период"), switches), "ByDate", K::CheckBox);
  ByEvent = m_components.add(new QCheckBox(QStringLiteral("события по типу"), switches), "ByEvent", K::CheckBox);
  for (QCheckBox* b : {BySystem, ByZone, ByDate, ByEvent}) switchLayout->addWidget(b);
  // The groups grow with the event-type column beside them; their boxes stay at the top.
  switchLayout->addStretch();
  page->addWidget(switches, 1, 0);

  auto* system =
      m_components.add(new QGroupBox(QStringLiteral("\"системные\""), TabSheet2), "GroupBoxSystem", K::GroupBox);
  auto* systemLayout = new QGridLayout(system);
  systemLayout->setVerticalSpacing(2);
  Pult = m_components.add(new QCheckBox(QStringLiteral("пульт"), system), "Pult", K::CheckBox);
  Rpu = m_components.add(new QCheckBox(QStringLiteral("РПУ"), system), "Rpu", K::CheckBox);
  // Pult spans the first row; Rpu sits in column 0 of the next row, with its four numbered boxes
  // in columns 1 to 4.
  systemLayout->addWidget(Pult, 0, 0, 1, 5);
  systemLayout->addWidget(Rpu, 1, 0);
  for (int k = 0; k < 4; ++k) {
    RpuN[static_cast<std::size_t>(k)] = m_components.add(new QCheckBox(QString::number(k + 1), system),
                                                         QStringLiteral("Rpu%1").arg(k + 1), K::CheckBox);
    systemLayout->addWidget(RpuN[static_cast<std::size_t>(k)], 1, k + 1);
  }
  Rpd = m_components.add(new QCheckBox(QStringLiteral("РПД"), system), "Rpd", K::CheckBox);
  from = m_components.add(new QLabel(QStringLiteral("с"), system), "from", K::Label);
  Rpd1 = m_components.add(new QComboBox(system), "Rpd1", K::ComboBox);
  to = m_components.add(new QLabel(QStringLiteral("по "), system), "to", K::Label);
  Rpd2 = m_components.add(new QComboBox(system), "Rpd2", K::ComboBox);
  // Both lists hold "01" to "192", 192 items.
  for (QComboBox* list : {Rpd1, Rpd2}) list->addItems(numberedItems(1, 192));
  auto* rpdRow = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{Rpd, from, Rpd1, to, Rpd2}) rpdRow->addWidget(w);
  rpdRow->addStretch();
  systemLayout->addLayout(rpdRow, 2, 0, 1, 5);
  Gsm = m_components.add(new QCheckBox(QStringLiteral("GSM"), system), "Gsm", K::CheckBox);
  unit734 = m_components.add(new QCheckBox(QStringLiteral("734"), system), "unit734", K::CheckBox);
  unit734->setEnabled(false);
  systemLayout->addWidget(Gsm, 3, 0);
  systemLayout->addWidget(unit734, 3, 1, 1, 2);
  page->addWidget(system, 2, 0);

  auto* zones = m_components.add(new QGroupBox(QStringLiteral("по разделам"), TabSheet2), "GroupBox3", K::GroupBox);
  auto* zoneLayout = new QGridLayout(zones);
  zoneLayout->setVerticalSpacing(2);
  ZoneAll = m_components.add(new QCheckBox(QStringLiteral("все разделы "), zones), "ZoneAll", K::CheckBox);
  zoneLayout->addWidget(ZoneAll, 0, 0, 1, 4);
  // Zone k+1 goes to row 1 + k / 4 and column k % 4: Zone6 (k = 5) lands in row 2, column 1, under
  // ZoneAll.
  for (int k = 0; k < 16; ++k) {
    ZoneN[static_cast<std::size_t>(k)] = m_components.add(new QCheckBox(QString::number(k + 1), zones),
                                                          QStringLiteral("Zone%1").arg(k + 1), K::CheckBox);
    zoneLayout->addWidget(ZoneN[static_cast<std::size_t>(k)], 1 + k / 4, k % 4);
  }
  page->addWidget(zones, 1, 1);

  auto* period = m_components.add(new QGroupBox(QStringLiteral("за период"), TabSheet2), "GroupBox4", K::GroupBox);
  auto* periodLayout = new QGridLayout(period);
  periodLayout->setVerticalSpacing(2);
  const std::array<std::pair<const char*, QString>, 5> periodLabels{{{"Label9", QStringLiteral("число")},
                                                                     {"Label10", QStringLiteral("месяц")},
                                                                     {"Label11", QStringLiteral("год")},
                                                                     {"Label12", QStringLiteral("от:")},
                                                                     {"Label13", QStringLiteral("по:")}}};
  for (std::size_t i = 0; i < periodLabels.size(); ++i) {
    auto* label = m_components.add(new QLabel(periodLabels[i].second, period), periodLabels[i].first, K::Label);
    // "число", "месяц" and "год" head columns 1 to 3 of row 0; "от:" (i = 3) and "по:" (i = 4) go
    // to rows 1 and 2 of column 0.
    if (i < 3) {
      periodLayout->addWidget(label, 0, static_cast<int>(i) + 1);
    } else {
      periodLayout->addWidget(label, static_cast<int>(i) - 2, 0);
    }
  }
  DateFrom = m_components.add(new QComboBox(period), "DateFrom", K::ComboBox);
  MonthFrom = m_components.add(new QComboBox(period), "MonthFrom", K::ComboBox);
  YearFrom = m_components.add(new QComboBox(period), "YearFrom", K::ComboBox);
  DateTo = m_components.add(new QComboBox(period), "DateTo", K::ComboBox);
  MonthTo = m_components.add(new QComboBox(period), "MonthTo", K::ComboBox);
  YearTo = m_components.add(new QComboBox(period), "YearTo", K::ComboBox);
  const std::array<QComboBox*, 6> periodLists{DateFrom, MonthFrom, YearFrom, DateTo, MonthTo, YearTo};
  for (std::size_t i = 0; i < periodLists.size(); ++i) {
    // The "from" lists fill row 1 and the "to" lists fill row 2, each in columns 1 to 3: YearTo (i
    // = 5) lands in row 2, column 3.
    periodLayout->addWidget(periodLists[i], 1 + static_cast<int>(i) / 3, 1 + static_cast<int>(i) % 3);
  }
  // The empty row 3 takes the spare height, so the lists stay at the top.
  periodLayout->setRowStretch(3, 1);
  page->addWidget(period, 2, 1);

  auto* events = m_components.add(new QGroupBox(QStringLiteral("по типу:"), TabSheet2), "GroupBox9", K::GroupBox);
  auto* eventLayout = new QVBoxLayout(events);
  eventLayout->setSpacing(1);
  for (const EventBoxCaption& box : kEventBoxes) {
    m_eventBoxes.push_back(m_components.add(new QCheckBox(box.caption, events), box.name, K::CheckBox));
    eventLayout->addWidget(m_eventBoxes.back());
  }
  RunSearch = m_components.add(new QPushButton(QStringLiteral("Выполнить"), events), "RunSearch", K::Button);
  eventLayout->addWidget(RunSearch);
  // Spans rows 1 and 2 of column 2, beside both filter columns.
  page->addWidget(events, 1, 2, 2, 1);
  // The empty row 3 takes the page's spare height.
  page->setRowStretch(3, 1);
  return TabSheet2;
}

QWidget* TMainForm::buildLinkPanel() {
  // Parented to the central widget, so this must run after setCentralWidget.
  auto* panel = new QWidget(centralWidget());
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);

  auto* port = m_components.add(new QGroupBox(QStringLiteral("Порт связи:"), panel), "GroupBox1", K::GroupBox);
  auto* portLayout = new QGridLayout(port);
  RadioButton1 = m_components.add(new QRadioButton(QStringLiteral("Com - порт"), port), "RadioButton1", K::RadioButton);
  RadioButton2 = m_components.add(new QRadioButton(QStringLiteral("USB - порт"), port), "RadioButton2", K::RadioButton);
  setTextColor(RadioButton2, Qt::red);
  PortNumber = m_components.add(new QComboBox(port), "PortNumber", K::ComboBox);
  // Index 0 is "com 1", so portNumberIndex is one less than the port number.
  for (int n = 1; n <= 10; ++n) PortNumber->addItem(QStringLiteral("com %1").arg(n));
  auto* label7 = m_components.add(new QLabel(QStringLiteral("ЗВ Зорган-629"), port), "Label7", K::Label);
  setTextColor(label7, Qt::red);
  // USB is the starting choice, so the port list stays disabled until RadioButton1 is clicked.
  RadioButton2->setChecked(true);
  PortNumber->setEnabled(false);
  portLayout->addWidget(RadioButton1, 0, 0);
  portLayout->addWidget(PortNumber, 0, 1);
  portLayout->addWidget(RadioButton2, 1, 0);
  portLayout->addWidget(label7, 1, 1);
  row->addWidget(port);

  auto* speed = m_components.add(new QGroupBox(QStringLiteral("Скорость данных:"), panel), "GroupBox2", K::GroupBox);
  auto* speedLayout = new QVBoxLayout(speed);
  Speed = m_components.add(new QComboBox(speed), "Speed", K::ComboBox);
  // speedIndex returns 0 for 1200 baud and 1 for 4800 baud.
  Speed->addItems({QStringLiteral("1200 бод"), QStringLiteral("4800 бод")});
  speedLayout->addWidget(Speed);
  speedLayout->addStretch();
  row->addWidget(speed);
  row->addSpacing(8);

  auto button = [&](const char* name, const QString& text, const QString& hint) {
    auto* b = m_components.add(new QPushButton(text, panel), name, K::Button);
    b->setToolTip(hint);
    // The minimum width keeps the grid layout from squeezing a button below its text.
    b->setMinimumWidth(b->sizeHint().width());
    return b;
  };
  CancelButton = button("CancelButton", QStringLiteral("Остановить"),
                        QStringLiteral("остановка приема журнала событий от прибора З-540"));
  ReadButton =
      button("ReadButton", QStringLiteral("Считать журнал"), QStringLiteral("прием журнала событий от прибора З-540 "));
  SaveButton =
      button("SaveButton", QStringLiteral("Сохранить все "),
             QStringLiteral("запись всего журнала событий в *.mes файл с одновременной записью в (*.doc/*.txt) файл "));
  LoadButton =
      button("LoadButton", QStringLiteral("Открыть файл"), QStringLiteral("открытие журнала событий из *.mes файла "));
  SaveSyncBut = button(
      "SaveSyncBut", QStringLiteral("Сохранить с синхр."),
      QStringLiteral("добавление событий в хронол. порядке в архивный файл Archive_Message-NXM.mes ( *.doc/*.txt)  "));
  SaveAsButton = button(
      "SaveAsButton", QStringLiteral("Сохранить выбран. "),
      QStringLiteral("запись выборки из журнала событий в *.mes файл с одновременной записью в (*.doc/*.txt) файл "));
  HelpBut = button("HelpBut", QStringLiteral("Help"), QStringLiteral("Вызов справки"));

  auto* buttons = new QGridLayout;
  buttons->addWidget(ReadButton, 0, 0);
  buttons->addWidget(CancelButton, 1, 0);
  buttons->addWidget(SaveButton, 0, 1);
  buttons->addWidget(SaveAsButton, 1, 1);
  buttons->addWidget(LoadButton, 0, 2);
  buttons->addWidget(SaveSyncBut, 1, 2);
  row->addLayout(buttons, 1);
  return panel;
}

void TMainForm::buildMenu() {
  // The menu bar itself, each submenu and each separator are registered too, with kind MenuItem
  // for everything below the bar.
  QMenuBar* bar = m_components.add(menuBar(), "MainMenu1", K::Menu);
  auto item = [&](QMenu* menu, const char* name, const QString& text) {
    return m_components.add(menu->addAction(text), name, K::MenuItem);
  };
  QMenu* file = m_components.add(bar->addMenu(QStringLiteral("Файл")), "N1", K::MenuItem);
  Open = item(file, "Open", QStringLiteral("Открыть ..."));
  Save = item(file, "Save", QStringLiteral("Сохранить все ..."));
  SaveChosen = item(file, "SaveChosen", QStringLiteral("Сохранить выбранное ..."));
  SaveChosen->setEnabled(false);
  SaveSync = item(file, "SaveSync", QStringLiteral("Сохранить с синхронизацией ..."));
  m_components.add(file->addSeparator(), "N2", K::MenuItem);
  Exit = item(file, "Exit", QStringLiteral("Выход"));

  QMenu* service = m_components.add(bar->addMenu(QStringLiteral("Сервис")), "N3", K::MenuItem);
  ArchiveSet = item(service, "ArchiveSet", QStringLiteral("Настройки ..."));
  QMenu* language = m_components.add(service->addMenu(QStringLiteral("Язык")), "N4", K::MenuItem);
  RusLang = item(language, "RusLang", QStringLiteral("Русский"));
  EnglLang = item(language, "EnglLang", QStringLiteral("Английский"));
  TatarLang = item(language, "TatarLang", QStringLiteral("Татарский"));
  // A QActionGroup is exclusive by default, so checking one language unchecks the other two.
  auto* group = new QActionGroup(this);
  for (QAction* a : {RusLang, EnglLang, TatarLang}) {
    a->setCheckable(true);
    group->addAction(a);
  }
  RusLang->setChecked(true);
  TatarLang->setVisible(false);

  QMenu* help = m_components.add(bar->addMenu(QStringLiteral("Помощь")), "N5", K::MenuItem);
  N7 = item(help, "N7", QStringLiteral("Вызов Help"));
  m_components.add(help->addSeparator(), "N6", K::MenuItem);
  About = item(help, "About", QStringLiteral("О программе ..."));
}

void TMainForm::connectHandlers() {
  platform::Dialogs& d = m_context.dialogs;
  using platform::connectGuarded;
  // Every handler goes through connectGuarded with the context's dialogs and this window as the
  // context object.
  connectGuarded(PageControl1, &QTabWidget::currentChanged, this, d, [this](int) { PageControl1Change(); });
  connectGuarded(RadioButton1, &QRadioButton::clicked, this, d, [this](bool) { RadioButton1Click(); });
  connectGuarded(RadioButton2, &QRadioButton::clicked, this, d, [this](bool) { RadioButton2Click(); });
  connectGuarded(HelpBut, &QPushButton::clicked, this, d, [this](bool) { HelpButClick(); });
  connectGuarded(ReadButton, &QPushButton::clicked, this, d, [this](bool) { ReadButtonClick(); });
  connectGuarded(CancelButton, &QPushButton::clicked, this, d, [this](bool) { CancelButtonClick(); });
  // Exit goes through close(), and so through closeEvent and its unsaved-events question.
  connectGuarded(Exit, &QAction::triggered, this, d, [this](bool) { close(); });
  connectGuarded(ArchiveSet, &QAction::triggered, this, d, [this](bool) {
    // exec shows the settings window modally; nothing opens before attachWindows has been called.
    if (m_settings) m_settings->exec();
  });
  connectGuarded(RusLang, &QAction::triggered, this, d, [this](bool) { RusLangClick(); });
  connectGuarded(EnglLang, &QAction::triggered, this, d, [this](bool) { EnglLangClick(); });
  connectGuarded(N7, &QAction::triggered, this, d, [this](bool) { HelpButClick(); });
  connectGuarded(About, &QAction::triggered, this, d, [this](bool) {
    if (m_about) m_about->exec();
  });
  connectFileHandlers();
  connectFilterHandlers();
  // Whatever way a reception ends, the pages can be switched again.
  connectGuarded(m_reception.get(), &ReceptionController::receptionEnded, this, d,
                 [this] { setPageControlEnabled(true); });
}

void TMainForm::fillPeriodLists() {
  // Every list starts at today: on the 15th the day lists select index 14, "15", and in 2024 the
  // year lists select index 18, "2024". A year before 2006 leaves the year lists with no
  // selection. The day lists always hold 31 days, whatever the month.
  const QDate today = m_context.today;
  for (QComboBox* list : {DateFrom, DateTo}) {
    list->addItems(numberedItems(1, 31));
    list->setCurrentIndex(today.day() - 1);
  }
  for (QComboBox* list : {MonthFrom, MonthTo}) {
    list->addItems(numberedItems(1, 12));
    list->setCurrentIndex(today.month() - 1);
  }
  // The years run on to the current one, so today can always be chosen; a list position
  // stays year - 2006 as the filter reads it.
  const int lastYear = std::max(kLastListedYear, today.year());
  for (QComboBox* list : {YearFrom, YearTo}) {
    list->addItems(numberedItems(kFirstYear, lastYear));
    list->setCurrentIndex(today.year() >= kFirstYear ? today.year() - kFirstYear : -1);
  }
  // The period lists start disabled and are not part of disableFilterControls.
  for (QComboBox* list : {DateFrom, DateTo, MonthFrom, MonthTo, YearFrom, YearTo}) list->setEnabled(false);
}

void TMainForm::disableFilterControls() {
  std::vector<QWidget*> controls{ZoneAll, RunSearch, Pult, Rpu, Rpd, Gsm, Rpd1, Rpd2, to, from};
  controls.insert(controls.end(), ZoneN.begin(), ZoneN.end());
  controls.insert(controls.end(), m_eventBoxes.begin(), m_eventBoxes.end());
  controls.insert(controls.end(), RpuN.begin(), RpuN.end());
  for (QWidget* w : controls) w->setEnabled(false);
  // Rpd1 starts at "01" and Rpd2 at "02".
  Rpd1->setCurrentIndex(0);
  Rpd2->setCurrentIndex(1);
}

void TMainForm::PageControl1Change() {
  // Page 1, the filters, is neither the journal nor the report page, so every save and load
  // control goes off there.
  const int page = PageControl1->currentIndex();
  const bool journal = page == 0;
  const bool report = page == 2;
  SaveButton->setEnabled(journal);
  LoadButton->setEnabled(journal);
  SaveSyncBut->setEnabled(journal);
  SaveAsButton->setEnabled(report);
  // After a cancel the pages can be switched while the worker still ends: no second reception.
  if (!journal && !m_reception->receiving()) ReadButton->setEnabled(true);
  Open->setEnabled(journal);
  Save->setEnabled(journal);
  SaveSync->setEnabled(journal);
  SaveChosen->setEnabled(report);
}

void TMainForm::RadioButton1Click() { PortNumber->setEnabled(true); }
void TMainForm::RadioButton2Click() { PortNumber->setEnabled(false); }
void TMainForm::HelpButClick() { openHelpFile(m_context); }

void TMainForm::RusLangClick() {
  // The action group already unchecks the others; both calls leave Russian as the only checked
  // language.
  EnglLang->setChecked(false);
  RusLang->setChecked(true);
}

void TMainForm::EnglLangClick() {
  // Only Russian exists yet: the choice goes back to it.
  RusLang->setChecked(true);
  m_context.dialogs.messageBox(QStringLiteral(" Sorry, not in use yet!"), kApplicationTitle, platform::style::kOk);
}

// Thin accessors over the link panel, the buttons, the progress bar and the status panel.
QString TMainForm::statusText() const { return m_statusPanel->text(); }
QString TMainForm::versionText() const { return Label1->text(); }

bool TMainForm::comPortChosen() const { return RadioButton1->isChecked(); }
int TMainForm::portNumberIndex() const { return PortNumber->currentIndex(); }
int TMainForm::speedIndex() const { return Speed->currentIndex(); }
void TMainForm::setReadButtonEnabled(bool enabled) { ReadButton->setEnabled(enabled); }
void TMainForm::setCancelButtonEnabled(bool enabled) { CancelButton->setEnabled(enabled); }
void TMainForm::setPageControlEnabled(bool enabled) { PageControl1->setEnabled(enabled); }
void TMainForm::setPortNumberEnabled(bool enabled) { PortNumber->setEnabled(enabled); }
void TMainForm::setSpeedEnabled(bool enabled) { Speed->setEnabled(enabled); }
void TMainForm::setProgress(int percent) { pb1->setValue(percent); }
void TMainForm::setStatusText(const QString& text) { m_statusPanel->setText(text); }

// The direct call is needed because setCurrentIndex emits no change signal when page 0 is already
// current.
void TMainForm::showJournalPage() {
  PageControl1->setCurrentIndex(0);
  PageControl1Change();
}

void TMainForm::setBusyCursor(bool busy) {
  // m_busy keeps the override cursor's pushes and pops paired: two busy calls in a row push only
  // once, and the destructor pops what is left.
  if (busy == m_busy) return;
  m_busy = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
    // Redraws at once, so the window does not keep stale parts from the busy period.
    repaint();
  }
}

void TMainForm::decodeJournalImage(ReceivedJournal journal) {
  // Only the first bytesReceived bytes of the image are decoded.
  const DecodedJournal decoded = DecodeJournalImage(journal.image, journal.bytesReceived);
  // No decoded rows leaves the grid and JournalSaved as they were.
  if (decoded.rows.empty()) return;
  // The new body has the model's column count and one row per decoded row, and it replaces the old
  // body in a single setBody call.
  platform::TextGrid::Body body(m_journal->cols());
  body.reserve(static_cast<int>(decoded.rows.size()));
  for (const auto& row : decoded.rows) body.appendRow(row.texts());
  m_journal->setBody(std::move(body));
  // New events on the journal page have not been saved, whatever was saved before them.
  JournalSaved = false;
  if (decoded.nonStandard) {
    m_context.dialogs.messageBox(kNonStandardJournalMessage, kApplicationTitle, platform::style::kOk);
    setStatusText(kNonStandardJournalStatus);
  }
}

void TMainForm::ReadButtonClick() { m_reception->ReadButtonClick(); }
void TMainForm::CancelButtonClick() { m_reception->CancelButtonClick(); }

bool TMainForm::FormClose() {
  // The question comes only when the first data cell holds something, the journal was read and it
  // is unsaved. Answer No closes without saving.
  if (!m_journal->cell(1, 1).isEmpty() && JournalRead && !JournalSaved) {
    const platform::DialogAnswer answer =
        m_context.dialogs.messageBox(kUnsavedQuestion, QStringLiteral("Attention"), platform::style::kYesNo);
    // A cancelled save closes all the same; a failed one keeps the window, and its events, open.
    if (answer == platform::DialogAnswer::Yes) return SaveButtonClick() != SaveOutcome::Failed;
  }
  return true;
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // mayClose starts true, so the window closes unless FormClose itself returns false.
  bool mayClose = true;
  platform::runGuarded(m_context.dialogs, [&] { mayClose = FormClose(); });
  if (!mayClose) {
    event->ignore();
    return;
  }
  // The worker is stopped and awaited before the close is accepted, so it cannot call back into a
  // closing window. The closed signal is emitted last, and runJournalDesk connects it to quit
  // through a queued connection.
  m_reception->stopAndWait();
  event->accept();
  emit closed();
}

}  // namespace desk
