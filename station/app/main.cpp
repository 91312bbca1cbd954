/*
 * Wires the station to its platform services and language tables, shows its boot form and runs the
 * Qt event loop.
 */
#include <QApplication>
#include <exception>

#include "platform/ui/QtDialogs.h"
#include "platform/ui/QtShell.h"
#include "platform/usb/LibusbDeviceBus.h"
#include "station/app/StationApplication.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Made outside the try, so the catch can still show a startup exception in the error box.
  platform::QtDialogs dialogs;
  try {
    platform::QtShell shell;
    station::LanguageTables tables;
    platform::LibusbDeviceBus deviceBus;
    platform::ThreadSleeper sleeper;
    station::StationApplication station(
        {dialogs, shell, deviceBus, sleeper, platform::ProgramPaths::current(), tables});
    station.bootForm().show();
    return app.exec();
  } catch (const std::exception& e) {
    dialogs.showError(QString::fromLocal8Bit(e.what()));
    return 0;
  }
}
