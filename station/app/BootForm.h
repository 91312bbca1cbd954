#pragma once

#include <QWidget>
#include <array>

#include "station/app/FormResource.h"
#include "station/app/StationServices.h"

class QLabel;
class QPushButton;

namespace station {

class SystemTypeWindow;

// The first window: the choice of the system type. It is the program's main window; closing it
// (after a question) ends the program.
class BootForm : public QWidget {
  Q_OBJECT
 public:
  explicit BootForm(StationServices services);

  // The system-type windows by the items of the choice: 0 НХ, 1 НХ-М, 2 Q.
  void setSystemWindows(SystemTypeWindow* nx, SystemTypeWindow* nxm, SystemTypeWindow* q);
  // Every window of the program in creation order, for the language walk.
  void setTranslatableForms(std::vector<TranslatableForm*> forms) { m_forms = std::move(forms); }

  FormResource& form() { return m_form; }
  QLabel* SysTypeLabel = nullptr;
  RadioGroup* SysTypeRdG = nullptr;
  QPushButton* BootButton = nullptr;
  QPushButton* ExitButton = nullptr;
  QPushButton* Button1 = nullptr;

  void FormShow();
  void SysTypeRdGClick();
  void BootButtonClick();
  void FormKeyDown(int key);
  void Button1Click();
  // The exit question; true when the program may end.
  bool FormClose();

 signals:
  void systemWindowShown(SystemTypeWindow* window);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  StationServices m_services;
  FormResource m_form;
  std::array<SystemTypeWindow*, 3> m_windows{};
  std::vector<TranslatableForm*> m_forms;
  bool m_languageApplied = false;
};

}  // namespace station
