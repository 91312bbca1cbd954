/*
 * Builds the modal window that one system type works in, shaped by that type's SystemVariant. The
 * window holds a tab widget of journal, filter and report pages, a status bar with a percent
 * progress bar, and a side column of grouped buttons and link boxes. Every widget goes through
 * m_form in creation order, so the translation order follows the build order. The window serves
 * the download and the report file as their DownloadWindow and ReportFileWindow, and
 * JournalDownload decides whether the window may close. Each programmatic showing resets the
 * journal grid and both grids' titles.
 */
#include "station/app/SystemTypeWindow.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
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
#include "station/decode/DateTimeSeparators.h"

// The frame of the system-type window: its pages and side column, showing, keys and closing.
namespace station {
namespace {

constexpr int kKeyF1 = Qt::Key_F1;
constexpr int kKeyF5 = Qt::Key_F5;

// Sample journal records shown in the hidden download buffer until the first download.
std::vector<std::uint8_t> sampleRecords() {
  std::vector<std::uint8_t> bytes;
  // Builds twenty 16-byte records, 320 bytes in all. The first byte is the record's index and byte
  // 11 is worked out from it; for example, i = 13 gives 0x10 + 6 + 3 = 0x19.
  for (int i = 0; i < 20; ++i) {
    const std::uint8_t record[16] = {static_cast<std::uint8_t>(i),
                                     0x10,
                                     1,
                                     1,
                                     0,
                                     0,
                                     0,
                                     1,
                                     0,
                                     0,
                                     0x00,
                                     static_cast<std::uint8_t>(0x10 + i / 10 * 6 + i % 10),
                                     0x12,
                                     0x01,
                                     0x06,
                                     15};
    bytes.insert(bytes.end(), std::begin(record), std::end(record));
  }
  return bytes;
}

}  // namespace

// Members initialise in declaration order, so m_db exists before m_archive receives it, and
// m_download gets this window as its DownloadWindow. m_reportFile waits for the body, once the
// work folder is known.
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
  // Only the NX type gets a maximize button.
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

  // The tab widget must exist before the page builders run, because their TabSheets add themselves
  // to it. The call order fixes the tab indexes, with the journal page first.
  MainPageC = m_form.add(ComponentKind::Other, QStringLiteral("MainPageC"), new QTabWidget(this));
  top->addWidget(MainPageC, 1);
  buildJournalPage();
  buildFilterPage();
  buildReportPage();

  auto* bottom = new QHBoxLayout;
  // The status bar and progress bar enter m_form before the side column, even though they are laid
  // out below it.
  MainStatusB = m_form.add(ComponentKind::Other, QStringLiteral("MainStatusB"), new QStatusBar(this));
  MainStatusB->setSizeGripEnabled(false);
  pb1 = m_form.add(ComponentKind::Other, QStringLiteral("pb1"), new QProgressBar(this));
  // A range of 0 to 100 makes the value a percent.
  pb1->setRange(0, 100);
  pb1->setValue(0);
  pb1->setFixedWidth(220);
  bottom->addWidget(MainStatusB, 1);
  bottom->addWidget(pb1);

  auto* side = new QVBoxLayout;
  top->addLayout(side);
  buildSideColumn(side);
  outer->addLayout(bottom);

  // Keys reach FormKeyDown before the focused control and are still passed on.
  new KeyPreview(this, [this](int key) { platform::runGuarded(m_services.dialogs, [&] { FormKeyDown(key); }); });

  // Set-up: the program's folder becomes the current folder, and "Reports" is made sure of
  // there. A new folder gets ordinary permissions: a read-only one would stop the database.
  QDir::setCurrent(m_services.paths.folder);
  // Read back rather than copied, so m_workDir is the folder that is actually current even if
  // setCurrent failed.
  m_workDir = QDir::currentPath();
  // mkdir returns false when Reports already exists; the result is not needed.
  QDir(m_workDir).mkdir(QStringLiteral("Reports"));
  // The cast selects the ReportFileWindow side of this window, which is reachable here because a
  // private base is visible inside its own class.
  m_reportFile = std::make_unique<ReportFile>(m_variant.type, m_services.tables, m_services.dialogs,
                                              static_cast<ReportFileWindow&>(*this), m_workDir);
  resize(800, 600);
  // Opens on the journal page.
  MainPageC->setCurrentIndex(0);
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

SystemTypeWindow::~SystemTypeWindow() = default;

platform::TextGridView* SystemTypeWindow::makeGridView(platform::TextGrid& grid, const QString& name, QWidget* parent) {
  auto* view = m_form.add(ComponentKind::Other, name, new platform::TextGridView(&grid, parent));
  // The column masks follow the system separators: with '.' and ':' they read "00.00.00" and
  // "00:00:00".
  const DateTimeSeparators separators = systemDateTimeSeparators();
  const QString twoDigits = QStringLiteral("00");
  view->setColumns(
      platform::eventJournalColumns(twoDigits + separators.date + twoDigits + separators.date + twoDigits,
                                    twoDigits + separators.time + twoDigits + separators.time + twoDigits));
  view->setRowHeight(20);
  return view;
}

// Memo1 and tmpListB sit in a row below the grid, 150 pixels high and hidden until F5 is pressed.
void SystemTypeWindow::buildJournalPage() {
  auto* page = m_form.add(ComponentKind::TabSheet, QStringLiteral("TabSheet1"),
                          new TabSheet(MainPageC, QStringLiteral(" Содержимое журнала ")));
  auto* layout = new QVBoxLayout(page);
  m_mainView = makeGridView(m_mainGrid, QStringLiteral("MainStrGrid"), page);
  layout->addWidget(m_mainView, 1);
  auto* hidden = new QHBoxLayout;
  Memo1 =
      m_form.add(ComponentKind::Other, QStringLiteral("Memo1"), new platform::TraceMemo(QStringLiteral("Memo1"), page));
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  tmpListB = m_form.add(ComponentKind::ListBox, QStringLiteral("tmpListB"), new QListWidget(page));
  // The list starts with the sample records, so it has content before any download.
  m_downloadBuffer = sampleRecords();
  fillDownloadBufferView();
  for (QWidget* w : {static_cast<QWidget*>(Memo1), static_cast<QWidget*>(tmpListB)}) {
    w->setFixedHeight(150);
    w->setVisible(false);
    hidden->addWidget(w);
  }
  layout->addLayout(hidden);
}

void SystemTypeWindow::buildSideColumn(QVBoxLayout* side) {
  // Each group is 150 pixels wide and stacked in the side column; the lambdas register every box
  // and button in m_form as they create it.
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
  // The USB box starts checked, and only the variant decides whether the user may change it.
  USBChB->setEnabled(m_variant.usbBoxEnabled);
  // Without COM links, COMChB and USB629ChB stay null and no box is connected, so USBChB has no
  // handler either.
  if (m_variant.hasComLinks) {
    COMChB = checkBox(comm, QStringLiteral("COMChB"), QStringLiteral("COM"));
    USB629ChB = checkBox(comm, QStringLiteral("USB629ChB"), QStringLiteral("USB K-629"));
    // A box changed by the program runs its handling as a click would.
    for (QCheckBox* box : {COMChB, USBChB, USB629ChB}) {
      platform::connectGuarded(box, &QCheckBox::toggled, this, m_services.dialogs,
                               [this, box](bool) { COMChBClick(box); });
    }
  }

  const auto journal = group(QStringLiteral("JournalGrB"), QStringLiteral("Журнал:"));
  GetJournalButton = button(journal, QStringLiteral("GetJournalButton"), QStringLiteral("Считать"));
  platform::connectGuarded(GetJournalButton, &QPushButton::clicked, this, m_services.dialogs,
                           [this](bool) { GetJournalButtonClick(); });
  // A scenario button left in the form resource, out of sight and without a handler.
  button(journal, QStringLiteral("SceneButton"), QStringLiteral("Упр.сцен"))->setVisible(false);

  const auto file = group(QStringLiteral("FileGrB"), QStringLiteral("Файл:"));
  SaveButton = button(file, QStringLiteral("SaveButton"), QStringLiteral("Сохранить"));
  OpenButton = button(file, QStringLiteral("OpenButton"), QStringLiteral("Открыть"));
  Button2 = button(file, QStringLiteral("Button2"), m_variant.button2Text);
  Button2->setVisible(m_variant.button2InFileGroup);
  // Button3 exists only when the variant has it; otherwise it stays null.
  if (m_variant.hasButton3) Button3 = button(file, QStringLiteral("Button3"), QStringLiteral("Экспорт в Excel"));
  platform::connectGuarded(SaveButton, &QPushButton::clicked, this, m_services.dialogs,
                           [this](bool) { SaveButtonClick(); });
  platform::connectGuarded(OpenButton, &QPushButton::clicked, this, m_services.dialogs,
                           [this](bool) { OpenButtonClick(); });
  // The other windows' Button2 is a hidden debugging button that does nothing.
  QPushButton* exportButton = m_variant.button2InFileGroup ? Button2 : Button3;
  platform::connectGuarded(exportButton, &QPushButton::clicked, this, m_services.dialogs,
                           [this](bool) { ExportButtonClick(); });

  const auto help = group(QStringLiteral("HelpGrB"), QString());
  HelpButton = button(help, QStringLiteral("HelpButton"), QStringLiteral("Помощь - F1"));
  platform::connectGuarded(HelpButton, &QPushButton::clicked, this, m_services.dialogs,
                           [this](bool) { HelpButtonClick(); });

  const auto arc = group(QStringLiteral("ArcGrB"), QStringLiteral("Архив:"));
  ArcSaveButton = button(arc, QStringLiteral("ArcSaveButton"), QStringLiteral("Сохранить"));
  // Disabled until enableArcSaveButton runs; FormShow disables it again on each showing.
  ArcSaveButton->setEnabled(false);
  ArcLoadButton = button(arc, QStringLiteral("ArcLoadButton"), QStringLiteral("Открыть"));
  platform::connectGuarded(ArcSaveButton, &QPushButton::clicked, this, m_services.dialogs,
                           [this](bool) { ArcSaveButtonClick(); });
  platform::connectGuarded(ArcLoadButton, &QPushButton::clicked, this, m_services.dialogs,
                           [this](bool) { ArcLoadButtonClick(); });
  // The stretch keeps the groups at the top of the column.
  side->addStretch(1);
}

void SystemTypeWindow::setTitles(platform::TextGrid& grid) {
  // Cell (0, 0) gets a fixed mark, and cells (1..6, 0) take messages 241 + c, which are 242 to 247
  // in turn.
  grid.setCell(0, 0, QStringLiteral("   №"));
  for (int c = 1; c <= 6; ++c) grid.setCell(c, 0, m_services.tables.message(241 + c));
}

void SystemTypeWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Unlike the boot window, every programmatic show runs FormShow, which happens each time
  // BootButtonClick calls exec; a restore by the window system does not.
  if (event->spontaneous()) return;
  platform::runGuarded(m_services.dialogs, [this] { FormShow(); });
  // While the user looks at the window, the archive is checked for the first write of the run.
  m_db.checkAhead();
}

void SystemTypeWindow::FormShow() {
  // The grid no longer holds the download the archive save was enabled for.
  disableArcSaveButton();
  // Titles are written after the clear and re-read from the tables on each showing.
  clearJournalGrid();
  setTitles(m_mainGrid);
  setTitles(m_reportGrid);
}

void SystemTypeWindow::FormKeyDown(int key) {
  if (key == kKeyF5) {
    // Memo1's state decides for both hidden widgets, so they toggle together even if one was
    // changed elsewhere.
    const bool show = Memo1->isHidden();
    Memo1->setVisible(show);
    tmpListB->setVisible(show);
    // Showing refreshes the list from the buffer, which may have changed while it was hidden.
    if (show) downloadBufferChanged();
    if (m_variant.f5TogglesButton2) Button2->setVisible(Button2->isHidden());
  }
  // F1 runs the same handler as HelpButton.
  if (key == kKeyF1) HelpButtonClick();
}

void SystemTypeWindow::HelpButtonClick() { m_services.shell.openDocument(QString::fromLatin1(kHelpFile)); }

void SystemTypeWindow::COMChBClick(QCheckBox* clicked) {
  if (!clicked->isChecked()) return;  // all three may end unchecked
  // setChecked(false) on another box emits toggled and re-enters this handler, which returns at
  // its first line. For example, checking COM while USB is on unchecks USB once.
  for (QCheckBox* other : {COMChB, USBChB, USB629ChB}) {
    if (other && other != clicked) other->setChecked(false);
  }
}

bool SystemTypeWindow::FormClose() { return m_download.FormClose(); }

void SystemTypeWindow::keyPressEvent(QKeyEvent* event) {
  // The window has no default button and no cancel key: Enter in a control would run a button
  // the user did not choose, and a stray Escape would hide the journal on screen. A focused
  // button still takes Enter and Space itself.
  QWidget::keyPressEvent(event);
}

void SystemTypeWindow::reject() {
  // The close box (through QDialog's close handling) and the program's own closing come here; a
  // running download keeps the window open.
  bool mayClose = false;
  platform::runGuarded(m_services.dialogs, [&] { mayClose = FormClose(); });
  // QDialog::reject hides the window and ends exec, which returns control to BootButtonClick;
  // otherwise the window stays as it was.
  if (mayClose) QDialog::reject();
}

}  // namespace station
