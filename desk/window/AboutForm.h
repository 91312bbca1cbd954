/*
 * Declares the about dialog. It exposes its registered components and closes with an accepted
 * result through OKClick.
 */
#pragma once

#include <QDialog>

#include "desk/window/FormComponents.h"

namespace platform {
class Dialogs;
}

namespace desk {

class TMainForm;

class TAboutForm : public QDialog {
  Q_OBJECT
 public:
  // Shows the main window's version text.
  TAboutForm(const TMainForm& main, platform::Dialogs& dialogs, QWidget* parent = nullptr);

  const FormComponents& components() const { return m_components; }
  void OKClick() { accept(); }

 private:
  FormComponents m_components;
};

}  // namespace desk
