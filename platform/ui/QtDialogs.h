#pragma once

#include "platform/Dialogs.h"

namespace platform {

// Message boxes and file dialogs of the desktop. Texts are shown as plain text.
class QtDialogs final : public Dialogs {
 public:
  DialogAnswer messageBox(const MessageBoxRequest& request) override;
  QString openFileName(const FileDialogRequest& request) override;
  QString saveFileName(const FileDialogRequest& request) override;
};

}  // namespace platform
