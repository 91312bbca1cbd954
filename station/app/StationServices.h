#pragma once

#include <QDate>

#include "platform/Dialogs.h"
#include "platform/ProgramPaths.h"
#include "platform/Shell.h"
#include "platform/Sleeper.h"
#include "platform/usb/DeviceBus.h"
#include "station/texts/LanguageTables.h"

namespace station {

// What the station's windows use of the outside world; the program passes the real ones,
// tests pass doubles.
struct StationServices {
  platform::Dialogs& dialogs;
  platform::Shell& shell;
  platform::DeviceBus& deviceBus;
  platform::Sleeper& sleeper;
  platform::ProgramPaths paths;
  LanguageTables& tables;
  QDate today = QDate::currentDate();
};

inline constexpr const char* kHelpFile = "ZEVRIN-V3_1-HELP.hlp";

}  // namespace station
