/*
 * Builds and runs the first window, where the user picks one of three system types and then opens
 * that type's modal window. The constructor registers each control in m_form under its component
 * name, lays the controls out and connects their handlers. Keys reach FormKeyDown through a
 * KeyPreview before any control sees them. The first non-spontaneous show applies the language to
 * every form set through setTranslatableForms, and the continue button opens the window set
 * through setSystemWindows for the chosen item. Closing asks a yes/no question.
 */
#include "station/app/BootForm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

#include "platform/ui/HandlerGuard.h"
#include "station/app/KeyPreview.h"
#include "station/app/SystemTypeWindow.h"
#include "station/texts/Language.h"

namespace station {

BootForm::BootForm(StationServices services) : m_services(services), m_form(this, QStringLiteral("BootForm")) {
  setWindowTitle(QStringLiteral("Выбор типа системы для загрузки"));
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowOpacity(1.0);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(this->font().pointSize());
  setFont(font);

  auto* layout = new QVBoxLayout(this);
  SysTypeLabel = m_form.add(ComponentKind::Label, QStringLiteral("SysTypeLabel"),
                            new QLabel(QStringLiteral("Выберите тип системы, с которой желаете работать:"), this));
  SysTypeLabel->setWordWrap(true);
  QFont big = SysTypeLabel->font();
  big.setPixelSize(24);
  SysTypeLabel->setFont(big);
  layout->addWidget(SysTypeLabel);

  // Item order fixes the index that itemIndex returns and that BootButtonClick looks up in
  // m_windows: 0 НХ, 1 НХ-М, 2 Q.
  SysTypeRdG = m_form.add(
      ComponentKind::RadioGroup, QStringLiteral("SysTypeRdG"),
      new RadioGroup(QStringLiteral("Выбор типа системы:"),
                     {QStringLiteral("Зорган-НХ"), QStringLiteral("Зорган-НХ-М"), QStringLiteral("Зорган-Q")}, this));
  layout->addWidget(SysTypeRdG, 1);

  auto* buttons = new QHBoxLayout;
  BootButton = m_form.add(ComponentKind::Button, QStringLiteral("BootButton"),
                          new QPushButton(QStringLiteral("Продолжить >>"), this));
  // Stays disabled until SysTypeRdGClick runs, so a click on it normally finds an item chosen.
  BootButton->setEnabled(false);
  ExitButton =
      m_form.add(ComponentKind::Button, QStringLiteral("ExitButton"), new QPushButton(QStringLiteral("Выход"), this));
  Button1 = m_form.add(ComponentKind::Button, QStringLiteral("Button1"),
                       new QPushButton(QStringLiteral("GenTransTable"), this));
  Button1->setVisible(false);
  // Enter presses the focused button, as Space does: choosing a type gives "Продолжить >>" the focus.
  for (QPushButton* b : {BootButton, ExitButton, Button1}) b->setAutoDefault(true);
  buttons->addWidget(Button1);
  buttons->addStretch(1);
  buttons->addWidget(BootButton);
  buttons->addWidget(ExitButton);
  layout->addLayout(buttons);

  auto& dialogs = m_services.dialogs;
  platform::connectGuarded(SysTypeRdG, &RadioGroup::itemClicked, this, dialogs, [this](int) { SysTypeRdGClick(); });
  platform::connectGuarded(BootButton, &QPushButton::clicked, this, dialogs, [this](bool) { BootButtonClick(); });
  platform::connectGuarded(ExitButton, &QPushButton::clicked, this, dialogs, [this](bool) { close(); });
  platform::connectGuarded(Button1, &QPushButton::clicked, this, dialogs, [this](bool) { Button1Click(); });
  // The preview runs on every key pressed anywhere in this window and passes the key on, so the
  // controls still get it.
  new KeyPreview(this, [this](int key) { platform::runGuarded(m_services.dialogs, [&] { FormKeyDown(key); }); });

  // FormCreate: the outer size.
  resize(400, 300);
  // Centres the window on the available area: for a 1920×1080 area at the origin, its centre (959,
  // 539) less this rect's centre (199, 149) puts the top-left corner at (760, 390).
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

void BootForm::setSystemWindows(SystemTypeWindow* nx, SystemTypeWindow* nxm, SystemTypeWindow* q) {
  m_windows = {nx, nxm, q};
}

void BootForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The boot window is shown once per run; restoring it from the task bar is not a new showing.
  if (m_languageApplied || event->spontaneous()) return;
  m_languageApplied = true;
  platform::runGuarded(m_services.dialogs, [this] { FormShow(); });
}

// Reads m_forms, which setTranslatableForms must have filled before the first showing.
void BootForm::FormShow() { ApplyLanguage(m_services.paths, m_forms, m_services.tables); }

void BootForm::SysTypeRdGClick() {
  BootButton->setEnabled(true);
  BootButton->setFocus();
}

void BootForm::BootButtonClick() {
  const int index = SysTypeRdG->itemIndex();
  // checkedId gives -1 when no item is chosen. That case, an index past the three windows, or a
  // window that was never set each end here without showing a window.
  if (index < 0 || index > 2 || !m_windows[index]) return;
  SystemTypeWindow* window = m_windows[index];
  emit systemWindowShown(window);
  // exec runs the system window modally, so this handler returns only after that window has
  // closed.
  window->exec();
}

void BootForm::FormKeyDown(int key) {
  if (key == Qt::Key_F5) Button1->setVisible(Button1->isHidden());
}

bool BootForm::FormClose() {
  // Title and text come from the language tables by message number; only a Yes answer lets the
  // program end.
  const auto answer = m_services.dialogs.messageBox(
      m_services.tables.message(324), m_services.tables.message(218),
      platform::style::kYesNo | platform::style::kQuestion | platform::style::kDefaultSecond);
  return answer == platform::DialogAnswer::Yes;
}

void BootForm::closeEvent(QCloseEvent* event) {
  bool mayClose = false;
  platform::runGuarded(m_services.dialogs, [&] { mayClose = FormClose(); });
  if (mayClose) {
    event->accept();
  } else {
    event->ignore();
  }
}

void BootForm::Button1Click() {
  // Two text areas show the tables while the question is asked; they go whatever happens.
  auto header = std::make_unique<QPlainTextEdit>(this);
  auto strings = std::make_unique<QPlainTextEdit>(this);
  header->setGeometry(5, 5, 500, 200);
  strings->setGeometry(5, 205, 500, 200);
  // The tables are built from every form in m_forms. The two areas stack header lines and string
  // lines at y 5 and y 205, each 200 pixels high.
  const TransTables tables = buildTransTables(m_forms);
  header->setPlainText(tables.header.join(u'\n'));
  strings->setPlainText(tables.strings.join(u'\n'));
  header->show();
  strings->show();
  const auto answer = m_services.dialogs.messageBox(QStringLiteral("Do you want to save existing files?"),
                                                    QStringLiteral("System message"),
                                                    platform::style::kYesNo | platform::style::kQuestion);
  if (answer != platform::DialogAnswer::Yes) return;
  // writeTransTables reports a failure as a non-empty message, which is shown; an empty message
  // means there is nothing to show.
  const QString error = writeTransTables(transTableFiles(m_services.paths), tables);
  if (!error.isEmpty()) m_services.dialogs.showError(error);
}

}  // namespace station
