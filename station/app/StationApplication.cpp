/*
 * Creates the boot window and the three system-type windows as its children, then gives the boot
 * window their choice order and the list of translatable forms.
 */
#include "station/app/StationApplication.h"

namespace station {

StationApplication::StationApplication(StationServices services)
    : m_boot(std::make_unique<BootForm>(services)),
      m_q(std::make_unique<SystemTypeWindow>(SystemType::Q, services, m_boot.get())),
      m_nx(std::make_unique<SystemTypeWindow>(SystemType::NX, services, m_boot.get())),
      m_nxm(std::make_unique<SystemTypeWindow>(SystemType::NXM, services, m_boot.get())) {
  // Arguments follow the choice items (НХ, НХ-М, Q), not the creation order.
  m_boot->setSystemWindows(m_nx.get(), m_nxm.get(), m_q.get());
  m_boot->setTranslatableForms({&m_boot->form(), &m_q->form(), &m_nx->form(), &m_nxm->form()});
}

StationApplication::~StationApplication() {
  // The system-type windows are children of the boot window: they go first.
  m_nxm.reset();
  m_nx.reset();
  m_q.reset();
}

}  // namespace station
