#pragma once

#include <QObject>
#include <functional>
#include <utility>

#include "platform/Dialogs.h"

namespace platform {

// Runs a handler; an exception escaping it is shown in an error box and the program goes on.
void runGuarded(Dialogs& dialogs, const std::function<void()>& handler);

// connectGuarded(button, &QPushButton::clicked, this, dialogs, [this] { ... });
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, QObject* context, Dialogs& dialogs,
                                       Handler handler) {
  return QObject::connect(sender, signal, context, [&dialogs, handler = std::move(handler)](auto&&... args) {
    runGuarded(dialogs, [&] { handler(std::forward<decltype(args)>(args)...); });
  });
}

}  // namespace platform
