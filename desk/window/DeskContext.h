#pragma once

#include <QDate>
#include <QString>

#include "desk/link/ReceptionTexts.h"

namespace platform {
class Dialogs;
class Shell;
}  // namespace platform

namespace desk {

// What every window of the desk gets from its creator instead of from globals.
struct DeskContext {
  platform::Dialogs& dialogs;
  platform::Shell& shell;
  QString startFolder;  // the folder the program was started in, without a closing separator
  QDate today = QDate::currentDate();
};

// The help file, opened by its bare name from the current folder.
inline const QString kHelpFileName = QStringLiteral("ZEVRIN-V3_1-HELP.hlp");
// Caption of the program's plain message boxes: the same as the reception's.
inline const QString& kApplicationTitle = texts::kMessageCaption;

}  // namespace desk
