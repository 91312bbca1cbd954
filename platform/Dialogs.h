#pragma once

#include <QString>

namespace platform {

enum class DialogButtons { Ok, OkCancel, YesNoCancel, YesNo };
enum class DialogIcon { None, Error, Question, Warning, Information };
enum class DialogAnswer { Ok, Cancel, Yes, No, Closed };

struct MessageBoxRequest {
  QString text;
  QString caption;
  DialogButtons buttons = DialogButtons::Ok;
  DialogIcon icon = DialogIcon::None;
  int defaultButton = 0;  // index among the buttons, from 0

  // A Windows message-box style value: buttons in bits 0-3 (0 OK, 1 OK/Cancel, 3 Yes/No/Cancel,
  // 4 Yes/No), icon in bits 4-7 (0x10 stop, 0x20 question, 0x30 warning, 0x40 information),
  // default button in bits 8-11 (0x100 the second).
  static MessageBoxRequest fromStyle(QString text, QString caption, unsigned style);
};

struct FileDialogRequest {
  QString caption;
  QString folder;
  QString fileName;
  QString filter;         // "Отчеты (*.rpt);;Все файлы (*)"
  QString defaultSuffix;  // without the dot
  // A save dialog asks before it names an existing file; a dialog that only picks a file to
  // read turns this off.
  bool confirmOverwrite = true;
};

// Every modal box and file dialog of the programs goes through here, so tests can answer them.
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  virtual DialogAnswer messageBox(const MessageBoxRequest& request) = 0;
  // Empty when the user cancels.
  virtual QString openFileName(const FileDialogRequest& request) = 0;
  virtual QString saveFileName(const FileDialogRequest& request) = 0;

  DialogAnswer messageBox(const QString& text, const QString& caption, unsigned style) {
    return messageBox(MessageBoxRequest::fromStyle(text, caption, style));
  }
  // The system error box: the cause in words, caption "Error", error icon.
  void showError(const QString& text, const QString& caption = QStringLiteral("Error")) {
    messageBox(MessageBoxRequest{text, caption, DialogButtons::Ok, DialogIcon::Error, 0});
  }
};

// Style values used by the programs.
namespace style {
constexpr unsigned kOk = 0x0;
constexpr unsigned kYesNo = 0x4;
constexpr unsigned kStop = 0x10;
constexpr unsigned kQuestion = 0x20;
constexpr unsigned kWarning = 0x30;
constexpr unsigned kInformation = 0x40;
constexpr unsigned kDefaultSecond = 0x100;
}  // namespace style

}  // namespace platform
