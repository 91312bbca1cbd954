/*
 * Builds the about dialog. Each label and the OK button are registered in m_components under a
 * fixed name and kind, then stacked in a single grid column. The title font is enlarged and bold,
 * and the version line comes from the main window. The first three labels are red. The dialog
 * keeps the size of its contents, and OK goes through the guarded connection to OKClick, which
 * accepts the dialog.
 */
#include "desk/window/AboutForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "desk/window/DeskForms.h"
#include "desk/window/MainForm.h"
#include "platform/ui/HandlerGuard.h"

namespace desk {

TAboutForm::TAboutForm(const TMainForm& main, platform::Dialogs& dialogs, QWidget* parent) : QDialog(parent) {
  using K = ComponentKind;
  setWindowTitle(QStringLiteral("О программе"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);

  auto* title = m_components.add(new QLabel(QStringLiteral("Zevrin-NXM"), this), "Label1", K::Label);
  QFont big = title->font();
  // The title doubles the label's default size, for example 9 points to 18.
  big.setPointSize(big.pointSize() * 2);
  big.setBold(true);
  title->setFont(big);
  auto* version = m_components.add(new QLabel(main.versionText(), this), "VersionLabel", K::Label);
  auto* firmware =
      m_components.add(new QLabel(QStringLiteral("(для ПО прибора 1_8 и выше, 3_2 и выше)"), this), "Label3", K::Label);
  auto* contact = m_components.add(
      new QLabel(QStringLiteral("По вопросам работоспособности программы обращаться по e-mail: "), this), "Label2",
      K::Label);
  auto* mail =
      m_components.add(new QLabel(QStringLiteral("journaldesk-support@example.org"), this), "Label4", K::Label);
  auto* ok = m_components.add(new QPushButton(QStringLiteral("OK"), this), "OK", K::Button);
  for (QWidget* w : std::initializer_list<QWidget*>{title, version, firmware}) setTextColor(w, Qt::red);
  // The address label can be selected with the mouse so its text can be copied.
  mail->setTextInteractionFlags(Qt::TextSelectableByMouse);

  layout->addWidget(title, 0, 0, Qt::AlignHCenter);
  layout->addWidget(version, 1, 0, Qt::AlignHCenter);
  layout->addWidget(firmware, 2, 0, Qt::AlignHCenter);
  layout->addWidget(contact, 3, 0);
  layout->addWidget(mail, 4, 0);
  layout->addWidget(ok, 5, 0, Qt::AlignHCenter);
  // The dialog takes the size its contents need and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  platform::connectGuarded(ok, &QPushButton::clicked, this, dialogs, [this](bool) { OKClick(); });
}

}  // namespace desk
