#include "desk/link/ReceptionController.h"

#include <QDebug>
#include <QMetaObject>

#include "desk/link/JournalReceiver.h"
#include "desk/link/ReceptionTexts.h"
#include "platform/Dialogs.h"
#include "platform/Sleeper.h"
#include "platform/TextGrid.h"
#include "platform/serial/SerialLinks.h"

namespace desk {

namespace {

constexpr int kComSettleMs = 300;
constexpr int kAdapterTimeoutMs = 100;
constexpr platform::SerialTimeouts kComTimeouts{1000, 100, 10, 100, 10};

int baudRateFor(int speedIndex) { return speedIndex == 0 ? 1200 : 4800; }

void reportLinkFault(const QString& cause) { qWarning().noquote() << "JournalDesk:" << cause; }

// Every cell outside column 0 and the title row emptied, then the title row and one empty row.
void emptyGrid(platform::TextGrid& grid) {
  for (int row = 1; row < grid.rows(); ++row)
    for (int col = 1; col < grid.cols(); ++col) grid.setCell(col, row, QString());
  grid.setRows(2);
}

}  // namespace

// What a worker hands back to the window thread when it ends.
struct ReceptionController::WorkerEnd {
  ReceptionOutcome outcome;
  std::unique_ptr<platform::UsbSerialAdapter> adapter;
};

ReceptionDevices ReceptionDevices::systemDevices() {
  ReceptionDevices devices;
  devices.makeSerialPort = &platform::makeTermiosSerialPort;
  devices.comDevicePath = &platform::comDevicePath;
  devices.makeAdapter = &platform::makeFtdiAdapter;
  devices.sleeper = std::make_shared<platform::ThreadSleeper>();
  return devices;
}

ReceptionController::ReceptionController(ReceptionWindow& window, ReceptionDevices devices, QObject* parent)
    : QObject(parent), m_window(window), m_devices(std::move(devices)) {
  if (!m_devices.comDevicePath) m_devices.comDevicePath = &platform::comDevicePath;
  if (!m_devices.sleeper) m_devices.sleeper = std::make_shared<platform::ThreadSleeper>();
}

ReceptionController::~ReceptionController() { stopAndWait(); }

bool ReceptionController::receiving() const { return m_receiving; }

void ReceptionController::stopAndWait() {
  if (m_worker.joinable()) {
    m_worker.request_stop();
    m_worker.join();
  }
  if (m_receiving) {
    // Whatever the worker queued belongs to a reception that no longer exists.
    ++m_generation;
    m_receiving = false;
  }
}

void ReceptionController::ReadButtonClick() {
  if (m_receiving) return;
  m_window.setJournalRead(true);
  // A new journal has not been saved, whatever happened to the one before it.
  m_window.setJournalSaved(false);
  m_window.showJournalPage();
  m_window.setPageControlEnabled(false);
  m_window.setBusyCursor(true);
  m_window.setPortNumberEnabled(false);
  m_window.setSpeedEnabled(false);
  emptyGrid(m_window.journalGrid());
  emptyGrid(m_window.reportGrid());

  m_receiving = true;
  m_claim = Open;
  const unsigned generation = ++m_generation;
  m_window.setProgress(0);
  m_window.setReadButtonEnabled(false);
  m_window.setCancelButtonEnabled(true);
  m_window.setStatusText(texts::kReceiving);

  auto sleeper = m_devices.sleeper;
  auto hooks = workerHooks(generation);

  if (m_window.comPortChosen()) {
    m_worker = std::jthread([this, generation, sleeper, hooks, port = OpenComPort()](std::stop_token stop) {
      auto link = platform::makeComLink(*port);
      link.purge();
      auto end = std::make_shared<WorkerEnd>();
      end->outcome = receiveJournal(link, *sleeper, stop, hooks);
      link.purge();
      port->close();
      postEnd(generation, std::move(end));
    });
    return;
  }

  OpenUsbPort();
  m_worker =
      std::jthread([this, generation, sleeper, hooks, adapter = std::move(m_adapter)](std::stop_token stop) mutable {
        auto end = std::make_shared<WorkerEnd>();
        {
          auto link = platform::makeAdapterLink(*adapter);
          link.purge();
          end->outcome = receiveJournal(link, *sleeper, stop, hooks);
          link.purge();
        }
        end->adapter = std::move(adapter);
        postEnd(generation, std::move(end));
      });
}

std::unique_ptr<platform::SerialPort> ReceptionController::OpenComPort() {
  auto port = m_devices.makeSerialPort();
  // A port that does not open is not reported on the window: its reads fail and the reception
  // ends silent. The cause goes where the user or an administrator can find it.
  if (!port->open(m_devices.comDevicePath(m_window.portNumberIndex() + 1))) {
    reportLinkFault(port->lastError());
    return port;
  }
  // The modem lines are a courtesy to cables that need them: a line without them (a three-wire
  // cable, a pseudo-terminal) still carries the journal.
  port->setDtr(true);
  port->setRts(true);
  platform::LineSettings line = port->lineSettings();
  line.baudRate = baudRateFor(m_window.speedIndex());
  line.dataBits = 8;
  line.parity = platform::Parity::None;
  line.stopBits = platform::StopBits::One;
  // A line left at another speed would only show noise until the hunt gave up: a set-up that
  // did not take ends the reception at once, as a port that did not open does.
  if (!port->setTimeouts(kComTimeouts) || !port->setLineSettings(line)) {
    reportLinkFault(port->lastError());
    port->close();
    return port;
  }
  m_devices.sleeper->sleep(kComSettleMs);
  return port;
}

void ReceptionController::OpenUsbPort() {
  const int baudRate = baudRateFor(m_window.speedIndex());
  if (m_adapter && m_adapter->isOpen()) {
    // The speed chosen now, not the one of the first reception.
    if (m_adapter->setBaudRate(baudRate)) return;
    // Unplugged and plugged in again since: the handle is dead, the adapter is opened afresh.
    reportLinkFault(m_adapter->lastError());
    m_adapter->close();
  }
  // A set-up call that fails on a fresh handle gets one more opening; then the reception runs on
  // a closed adapter and ends silent.
  for (int attempt = 0; attempt < 2; ++attempt) {
    m_adapter = m_devices.makeAdapter();
    if (!m_adapter->open(0)) {
      reportLinkFault(m_adapter->lastError());
      return;
    }
    if (m_adapter->setBaudRate(baudRate) && m_adapter->reset() && m_adapter->setDataCharacteristics8N1() &&
        m_adapter->setTimeouts(kAdapterTimeoutMs, kAdapterTimeoutMs)) {
      return;
    }
    reportLinkFault(m_adapter->lastError());
    m_adapter->close();
  }
}

void ReceptionController::CancelButtonClick() {
  if (!m_receiving) return;
  // Once the worker has reached its ending (the panel may already count the journal as
  // delivered) a cancel comes too late: what was received is kept.
  int open = Open;
  if (!m_claim.compare_exchange_strong(open, Cancelled)) return;
  m_window.setProgress(0);
  m_window.setPortNumberEnabled(true);
  m_window.setSpeedEnabled(true);
  m_window.setPageControlEnabled(true);
  // Only asks: the worker sees it after its current read and closes its own port.
  m_worker.request_stop();
  m_window.setStatusText(texts::kCancelledStatus);
  m_window.setCancelButtonEnabled(false);
  m_window.setBusyCursor(false);
}

ReceptionHooks ReceptionController::workerHooks(unsigned generation) {
  ReceptionHooks hooks;
  hooks.progress = [this, generation](int percent) { postProgress(generation, percent); };
  hooks.endingReached = [this, generation](ReceptionEnding) {
    int open = Open;
    if (!m_claim.compare_exchange_strong(open, Ending)) return false;
    QMetaObject::invokeMethod(
        this, [this, generation] { endingReached(generation); }, Qt::QueuedConnection);
    return true;
  };
  return hooks;
}

void ReceptionController::postProgress(unsigned generation, int percent) {
  QMetaObject::invokeMethod(
      this, [this, generation, percent] { showProgress(generation, percent); }, Qt::QueuedConnection);
}

void ReceptionController::postEnd(unsigned generation, std::shared_ptr<WorkerEnd> end) {
  QMetaObject::invokeMethod(
      this, [this, generation, end] { finishReception(generation, *end); }, Qt::QueuedConnection);
}

void ReceptionController::showProgress(unsigned generation, int percent) {
  if (generation == m_generation && m_claim != Cancelled) m_window.setProgress(percent);
}

void ReceptionController::endingReached(unsigned generation) {
  // Before the ending's wait, so that no cancel is offered for a journal already delivered.
  if (generation == m_generation) m_window.setCancelButtonEnabled(false);
}

void ReceptionController::finishReception(unsigned generation, WorkerEnd& end) {
  if (generation != m_generation) return;
  if (m_worker.joinable()) m_worker.join();
  m_receiving = false;

  // An adapter that failed a read is opened afresh by the next reception.
  if (end.adapter && !end.outcome.readFailed)
    m_adapter = std::move(end.adapter);
  else if (end.adapter)
    end.adapter->close();

  ReceptionOutcome& outcome = end.outcome;
  if (m_claim == Cancelled || outcome.ending == ReceptionEnding::Cancelled) {
    m_window.setReadButtonEnabled(true);
    emit receptionEnded();
    return;
  }

  m_window.setReadButtonEnabled(true);
  m_window.setCancelButtonEnabled(false);
  // At every ending, not only the complete one: the user must reach the pages again.
  m_window.setPageControlEnabled(true);
  m_window.setProgress(0);
  m_window.setPortNumberEnabled(true);
  m_window.setSpeedEnabled(true);
  m_window.setBusyCursor(false);

  if (outcome.ending == ReceptionEnding::Complete) {
    m_window.setStatusText(texts::completeStatus(outcome.eventCount));
    m_window.dialogs().messageBox(texts::completeMessage(outcome.eventCount), texts::kMessageCaption,
                                  platform::style::kOk);
  } else {
    m_window.setStatusText(texts::kSilentStatus);
    m_window.dialogs().messageBox(texts::kSilentMessage, texts::kMessageCaption, platform::style::kOk);
    if (outcome.ending == ReceptionEnding::Silent) {
      emit receptionEnded();
      return;
    }
    m_window.setStatusText(texts::kPartialStatus);
  }
  m_window.decodeJournalImage(std::move(outcome.journal));
  emit receptionEnded();
}

}  // namespace desk
