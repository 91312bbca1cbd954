/*
 * Holds the general settings dialog for the archive: how many days of events to keep, and whether
 * the report is .doc or .txt. The constructor builds and registers the widgets and connects their
 * handlers. It then reads the settings file from the start folder and copies its days and report
 * type into the main form. FormClose loads these into the controls. ConfirmClick takes the
 * controls' values back into the main form and writes them to the file. done resets the controls
 * from the main form on every close, so a cancelled edit is not kept.
 */
#include "desk/window/ArchiveSetForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "desk/window/DeskForms.h"
#include "desk/window/MainForm.h"
#include "desk/window/UpDown.h"
#include "platform/FailureTexts.h"
#include "platform/ui/HandlerGuard.h"

namespace desk {
namespace {

const QString kTooManyDays = QStringLiteral("Количество дней не должно превышать 366!");
const QString kTooFewDays = QStringLiteral("Количество дней не должно быть меньше 1!");

}  // namespace

TArchiveSetForm::TArchiveSetForm(TMainForm& main, DeskContext context, QWidget* parent)
    : QDialog(parent), m_main(main), m_context(std::move(context)), m_file(m_context.startFolder + u'/') {
  using K = ComponentKind;
  setWindowTitle(QStringLiteral("Общие настройки"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* group =
      m_components.add(new QGroupBox(QStringLiteral("Для сохранения архива событий:"), this), "GroupBox1", K::GroupBox);
  auto* daysLabel =
      m_components.add(new QLabel(QStringLiteral("При синхронизации журнала сохранять события за последние "), group),
                       "Label1", K::Label);
  ArchiveLength = m_components.add(new QLineEdit(QStringLiteral("366"), group), "ArchiveLength", K::Edit);
  UpDownArchLeng =
      m_components.add(new UpDown(SettingsFile::kMinDays, SettingsFile::kMaxDays, SettingsFile::kMaxDays, group),
                       "UpDownArchLeng", K::UpDown);
  UpDownArchLeng->associate(ArchiveLength);
  auto* unitLabel = m_components.add(new QLabel(QStringLiteral("дней"), group), "Label2", K::Label);
  auto* typeLabel = m_components.add(
      new QLabel(QStringLiteral("Выбрать тип архивного файла для печати и просмотра"), group), "Label3", K::Label);
  ExtValue = m_components.add(new QComboBox(group), "ExtValue", K::ComboBox);
  // Index 0 stands for .doc and index 1 for .txt. ConfirmClick, FormClose and the file value all
  // use this mapping.
  ExtValue->addItems({QStringLiteral("*.doc"), QStringLiteral("*.txt ")});
  auto* nameLabel = m_components.add(new QLabel(QStringLiteral("Название архивного файла"), group), "Label4", K::Label);
  auto* archiveName = m_components.add(new QLineEdit(QStringLiteral("Archive_Message-NXM"), group), "Edit1", K::Edit);
  // The archive name cannot be edited; its width fits the text plus 16 pixels.
  archiveName->setEnabled(false);
  archiveName->setMinimumWidth(archiveName->fontMetrics().horizontalAdvance(archiveName->text()) + 16);
  Confirm = m_components.add(new QPushButton(QStringLiteral("OK"), this), "Confirm", K::Button);
  CancelBut = m_components.add(new QPushButton(QStringLiteral("Отмена "), this), "CancelBut", K::Button);
  HelpBut = m_components.add(new QPushButton(QStringLiteral("Помощь"), this), "HelpBut", K::Button);

  ArchiveLength->setFixedWidth(44);
  auto* days = new QHBoxLayout;
  days->setSpacing(0);
  days->addWidget(ArchiveLength);
  days->addWidget(UpDownArchLeng);
  days->addSpacing(6);
  days->addWidget(unitLabel);
  days->addStretch();
  auto* groupLayout = new QGridLayout(group);
  groupLayout->addWidget(daysLabel, 0, 0);
  groupLayout->addLayout(days, 0, 1);
  groupLayout->addWidget(typeLabel, 1, 0);
  groupLayout->addWidget(ExtValue, 1, 1);
  groupLayout->addWidget(nameLabel, 2, 0);
  groupLayout->addWidget(archiveName, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {Confirm, CancelBut, HelpBut}) {
    // With autoDefault off, no button becomes the default on focus, so Return in the day edit
    // presses none of them.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  platform::Dialogs& d = m_context.dialogs;
  platform::connectGuarded(Confirm, &QPushButton::clicked, this, d, [this](bool) { ConfirmClick(); });
  platform::connectGuarded(CancelBut, &QPushButton::clicked, this, d, [this](bool) { CancelButClick(); });
  platform::connectGuarded(HelpBut, &QPushButton::clicked, this, d, [this](bool) { HelpButClick(); });
  platform::connectGuarded(ArchiveLength, &QLineEdit::editingFinished, this, d, [this] { ArchiveLengthExit(); });

  // The main form learns the start folder before the file is read.
  m_main.StartDir = m_context.startFolder + u'/';
  m_file.read();
  // The defaults are taken so the program starts; the user learns why, before OK writes them.
  if (const QString problem = m_file.problem(); !problem.isEmpty()) m_context.dialogs.showError(problem);
  // Takes the file's values, or its defaults when it reported a problem.
  m_main.ArchiveDays = m_file.days();
  m_main.ReportIsDoc = m_file.reportIsDoc();
  // Loads the values just taken into the up-down control and the type box.
  FormClose();
}

void TArchiveSetForm::ConfirmClick() {
  m_main.ArchiveDays = UpDownArchLeng->position();
  m_main.ReportIsDoc = ExtValue->currentIndex() == 0;
  // The report type is written as 0 for .doc and 1 for .txt, the same as the combo index.
  const platform::WriteResult written = m_file.write(m_main.ArchiveDays, m_main.ReportIsDoc ? 0 : 1);
  // The new values hold for this run even when they could not be kept; the window stays open.
  if (!written.ok) throw std::runtime_error(written.message().toStdString());
  accept();
}

void TArchiveSetForm::CancelButClick() { reject(); }

void TArchiveSetForm::HelpButClick() { openHelpFile(m_context); }

void TArchiveSetForm::ArchiveLengthExit() {
  if (m_checkingDays) return;  // the message box takes the focus away from the edit
  bool ok = false;
  // Surrounding spaces are dropped, so " 30 " reads as 30. Any non-integer text throws the
  // NotAnInteger failure text.
  const int days = ArchiveLength->text().trimmed().toInt(&ok);
  if (!ok)
    throw std::runtime_error(
        platform::failureText(platform::Failure::NotAnInteger, {ArchiveLength->text()}).toStdString());
  // Values inside the SettingsFile limits need no message, and the handler returns at once.
  const QString* message = days > SettingsFile::kMaxDays   ? &kTooManyDays
                           : days < SettingsFile::kMinDays ? &kTooFewDays
                                                           : nullptr;
  if (!message) return;
  m_checkingDays = true;
  m_context.dialogs.messageBox(*message, kApplicationTitle, platform::style::kOk);
  m_checkingDays = false;
  // Out-of-range input is clamped to the limit it crossed: above kMaxDays gives kMaxDays, below
  // kMinDays gives kMinDays.
  UpDownArchLeng->setPosition(days > SettingsFile::kMaxDays ? SettingsFile::kMaxDays : SettingsFile::kMinDays);
}

// Shows the main form's stored values. It runs at construction and on every close, so the dialog
// reopens with what is stored.
void TArchiveSetForm::FormClose() {
  UpDownArchLeng->setPosition(m_main.ArchiveDays);
  ExtValue->setCurrentIndex(m_main.ReportIsDoc ? 0 : 1);
}

// Accept and reject both pass through here. After ConfirmClick the main form already holds the new
// values, so they stay; after Cancel, the edits are replaced by the stored ones.
void TArchiveSetForm::done(int result) {
  FormClose();
  QDialog::done(result);
}

}  // namespace desk
