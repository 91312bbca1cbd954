#include "platform/ui/HandlerGuard.h"

#include <exception>

namespace platform {

void runGuarded(Dialogs& dialogs, const std::function<void()>& handler) {
  QString error;
  try {
    handler();
    return;
  } catch (const std::exception& e) {
    error = QString::fromLocal8Bit(e.what());
  } catch (...) {
    error = QStringLiteral("Unknown error");
  }
  dialogs.messageBox(MessageBoxRequest{error, QStringLiteral("Error"), DialogButtons::Ok, DialogIcon::Error, 0});
}

}  // namespace platform
