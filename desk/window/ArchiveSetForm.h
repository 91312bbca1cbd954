#pragma once

#include <QDialog>

#include "desk/window/DeskContext.h"
#include "desk/window/FormComponents.h"
#include "desk/window/SettingsFile.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace desk {

class TMainForm;
class UpDown;

// "Общие настройки": the days kept by the synchronisation and the type of the column reports,
// kept in "Settings.set" in the start folder.
class TArchiveSetForm : public QDialog {
  Q_OBJECT
 public:
  // Reads "Settings.set" from the start folder into the main window's settings.
  TArchiveSetForm(TMainForm& main, DeskContext context, QWidget* parent = nullptr);

  const FormComponents& components() const { return m_components; }

  void ConfirmClick();
  void CancelButClick();
  void HelpButClick();
  // Brings a days value typed outside 1 to 366 to the nearest bound, with a message.
  void ArchiveLengthExit();

  void done(int result) override;

 private:
  // The controls show the settings in effect again.
  void FormClose();

  TMainForm& m_main;
  DeskContext m_context;
  SettingsFile m_file;
  FormComponents m_components;
  QLineEdit* ArchiveLength = nullptr;
  UpDown* UpDownArchLeng = nullptr;
  QComboBox* ExtValue = nullptr;
  QPushButton* Confirm = nullptr;
  QPushButton* CancelBut = nullptr;
  QPushButton* HelpBut = nullptr;
  bool m_checkingDays = false;
};

}  // namespace desk
