#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "desk/link/JournalReceiver.h"
#include "desk/link/ReceptionWindow.h"

namespace platform {
class SerialPort;
class Sleeper;
class UsbSerialAdapter;
}  // namespace platform

namespace desk {

// Where the reception gets its ports from. The programs use systemDevices(); tests give a pty
// path for the COM items or a fake adapter.
struct ReceptionDevices {
  // A closed COM port; it is opened by the path comDevicePath gives for "com n" (n from 1).
  std::function<std::unique_ptr<platform::SerialPort>()> makeSerialPort;
  std::function<QString(int portNumber)> comDevicePath;
  // A closed adapter; it is opened (device index 0) when a USB reception needs it.
  std::function<std::unique_ptr<platform::UsbSerialAdapter>()> makeAdapter;
  // The fixed waits; used from the worker thread as well.
  std::shared_ptr<platform::Sleeper> sleeper;

  static ReceptionDevices systemDevices();
};

// The main window's side of the journal reception: its buttons start and stop one worker thread
// at a time, and the worker's progress and ending come back to the window thread as queued
// calls. Create and use it on the window thread.
class ReceptionController : public QObject {
  Q_OBJECT

 public:
  ReceptionController(ReceptionWindow& window, ReceptionDevices devices, QObject* parent = nullptr);
  // Stops a running reception and waits for its worker.
  ~ReceptionController() override;

  void ReadButtonClick();
  void CancelButtonClick();

  // True from ReadButtonClick until the worker has ended and its ending reached the window.
  bool receiving() const;
  // For closing the main window: asks a running worker to stop and waits for it; nothing of its
  // ending reaches the window afterwards.
  void stopAndWait();

 signals:
  // After every ending, cancel included, once "Считать журнал" is enabled again.
  void receptionEnded();

 private:
  // Opens and sets up the COM port of PortNumber at the Speed chosen.
  std::unique_ptr<platform::SerialPort> OpenComPort();
  // Opens the adapter when it is not open yet; sets the Speed chosen for every reception. A
  // set-up call that fails (the adapter was unplugged since) opens the adapter afresh.
  void OpenUsbPort();
  struct WorkerEnd;
  ReceptionHooks workerHooks(unsigned generation);
  void finishReception(unsigned generation, WorkerEnd& end);
  void showProgress(unsigned generation, int percent);
  void endingReached(unsigned generation);
  void postProgress(unsigned generation, int percent);
  void postEnd(unsigned generation, std::shared_ptr<WorkerEnd> end);

  ReceptionWindow& m_window;
  ReceptionDevices m_devices;
  std::unique_ptr<platform::UsbSerialAdapter> m_adapter;  // with the window while no worker runs
  std::jthread m_worker;
  bool m_receiving = false;
  // Who ends the running reception: the user's cancel or the worker's own ending, whichever
  // comes first; the other is then ignored.
  enum Claim : int { Open, Cancelled, Ending };
  std::atomic<int> m_claim{Open};
  unsigned m_generation = 0;  // which reception the worker's queued calls belong to
};

}  // namespace desk
