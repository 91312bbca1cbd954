#pragma once

#include <QStringList>
#include <deque>
#include <vector>

#include "platform/Dialogs.h"

namespace testing_support {

// Answers every box from a script and records what was asked. With the script empty a box is
// answered by its default button; a file dialog by "" (cancelled).
class ScriptedDialogs final : public platform::Dialogs {
 public:
  std::deque<platform::DialogAnswer> answers;
  std::deque<QString> fileNames;
  std::vector<platform::MessageBoxRequest> boxes;
  std::vector<platform::FileDialogRequest> fileDialogs;

  platform::DialogAnswer messageBox(const platform::MessageBoxRequest& request) override;
  QString openFileName(const platform::FileDialogRequest& request) override;
  QString saveFileName(const platform::FileDialogRequest& request) override;

  QStringList texts() const;
};

}  // namespace testing_support
