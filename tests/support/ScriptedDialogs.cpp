/*
 * Each message box or file dialog request is recorded, then answered from the front of its queue,
 * so answers are used up in call order. An empty box queue falls back to the box's default button.
 */
#include "support/ScriptedDialogs.h"

namespace testing_support {

using platform::DialogAnswer;
using platform::DialogButtons;

namespace {
DialogAnswer defaultAnswer(const platform::MessageBoxRequest& r) {
  // defaultButton is a zero-based index: with YesNoCancel, 2 gives Cancel, 1 No, and any other
  // value, such as 5, gives Yes.
  const bool second = r.defaultButton == 1;
  const bool third = r.defaultButton == 2;
  switch (r.buttons) {
    case DialogButtons::Ok:
      return DialogAnswer::Ok;
    case DialogButtons::OkCancel:
      return second ? DialogAnswer::Cancel : DialogAnswer::Ok;
    case DialogButtons::YesNo:
      return second ? DialogAnswer::No : DialogAnswer::Yes;
    case DialogButtons::YesNoCancel:
      return third ? DialogAnswer::Cancel : second ? DialogAnswer::No : DialogAnswer::Yes;
  }
  // Reached only for a buttons value that no case names.
  return DialogAnswer::Closed;
}
}  // namespace

DialogAnswer ScriptedDialogs::messageBox(const platform::MessageBoxRequest& request) {
  boxes.push_back(request);
  if (answers.empty()) return defaultAnswer(request);
  const DialogAnswer a = answers.front();
  answers.pop_front();
  return a;
}

QString ScriptedDialogs::openFileName(const platform::FileDialogRequest& request) {
  fileDialogs.push_back(request);
  // An empty queue gives an empty name, as a cancelled dialog does.
  if (fileNames.empty()) return {};
  QString n = fileNames.front();
  fileNames.pop_front();
  return n;
}

// Save shares the open queue and record list, so a test that scripts both puts their names in one
// queue in call order.
QString ScriptedDialogs::saveFileName(const platform::FileDialogRequest& request) { return openFileName(request); }

QStringList ScriptedDialogs::texts() const {
  QStringList out;
  for (const auto& b : boxes) out.append(b.text);
  return out;
}

}  // namespace testing_support
