/*
 * Runs a handler and, if it throws, shows the exception's text, or a generic failure text for
 * non-standard exceptions, in an error box, then returns normally.
 */
#include "platform/ui/HandlerGuard.h"

#include <exception>

#include "platform/FailureTexts.h"

namespace platform {

void runGuarded(Dialogs& dialogs, const std::function<void()>& handler) {
  QString error;
  try {
    handler();
    return;
  } catch (const std::exception& e) {
    error = QString::fromLocal8Bit(e.what());
  } catch (...) {
    error = failureText(Failure::UnknownError);
  }
  dialogs.messageBox(MessageBoxRequest{error, QStringLiteral("Error"), DialogButtons::Ok, DialogIcon::Error, 0});
}

}  // namespace platform
