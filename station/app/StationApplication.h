#pragma once

#include <memory>

#include "station/app/BootForm.h"
#include "station/app/SystemTypeWindow.h"

namespace station {

// The program's four windows, created hidden in this order: the boot window (the main
// window), then the Зорган-Q, Зорган-НХ and Зорган-НХ-М windows. They live for the whole run.
class StationApplication {
 public:
  explicit StationApplication(StationServices services);
  ~StationApplication();

  BootForm& bootForm() { return *m_boot; }
  SystemTypeWindow& MainFormQ() { return *m_q; }
  SystemTypeWindow& MainFormNX() { return *m_nx; }
  SystemTypeWindow& MainForm() { return *m_nxm; }

 private:
  std::unique_ptr<BootForm> m_boot;
  std::unique_ptr<SystemTypeWindow> m_q;
  std::unique_ptr<SystemTypeWindow> m_nx;
  std::unique_ptr<SystemTypeWindow> m_nxm;
};

}  // namespace station
