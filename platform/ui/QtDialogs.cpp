/*
 * Implements the Dialogs requests with Qt's modal message and file dialogs, each parented to the
 * active modal widget or window. messageBox maps the request's buttons to standard buttons and
 * back, so a result that matches none of them comes back as Closed.
 */
#include "platform/ui/QtDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace platform {
namespace {

// A modal dialog already shown comes first, so a new box stacks over it; with neither, the box has
// no parent.
QWidget* owner() {
  return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
}

// A yes/no question has no way out but its answer: the toolkit would take Escape or the title
// bar's close for "No", and a "No" the user never chose can throw away what the question guards.
class MessageBox final : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  // Set for each request before exec; while it is true, Escape and the close button are ignored.
  bool answerRequired = false;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (answerRequired && event->matches(QKeySequence::Cancel)) return;
    QMessageBox::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    if (answerRequired) {
      event->ignore();
      return;
    }
    QMessageBox::closeEvent(event);
  }
};

}  // namespace

DialogAnswer QtDialogs::messageBox(const MessageBoxRequest& request) {
  MessageBox box(owner());
  box.setTextFormat(Qt::PlainText);
  box.setText(request.text);
  box.setWindowTitle(request.caption);
  switch (request.icon) {
    case DialogIcon::Error:
      box.setIcon(QMessageBox::Critical);
      break;
    case DialogIcon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case DialogIcon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case DialogIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case DialogIcon::None:
      break;
  }
  // Kept in order: defaultButton indexes this list, and the mapping back after exec walks it.
  std::vector<std::pair<QMessageBox::StandardButton, DialogAnswer>> buttons;
  switch (request.buttons) {
    case DialogButtons::Ok:
      buttons = {{QMessageBox::Ok, DialogAnswer::Ok}};
      break;
    case DialogButtons::OkCancel:
      buttons = {{QMessageBox::Ok, DialogAnswer::Ok}, {QMessageBox::Cancel, DialogAnswer::Cancel}};
      break;
    case DialogButtons::YesNoCancel:
      buttons = {{QMessageBox::Yes, DialogAnswer::Yes},
                 {QMessageBox::No, DialogAnswer::No},
                 {QMessageBox::Cancel, DialogAnswer::Cancel}};
      break;
    case DialogButtons::YesNo:
      buttons = {{QMessageBox::Yes, DialogAnswer::Yes}, {QMessageBox::No, DialogAnswer::No}};
      break;
  }
  QMessageBox::StandardButtons set;
  for (const auto& b : buttons) set |= b.first;
  box.setStandardButtons(set);
  // An index outside the list falls back to the first button: a default of 5 with OkCancel gives
  // Ok, and a negative one becomes huge in the cast and gives Ok too.
  const auto def = static_cast<std::size_t>(request.defaultButton) < buttons.size() ? request.defaultButton : 0;
  box.setDefaultButton(buttons[def].first);
  // Only plain yes/no demands an answer; with Cancel present, Escape and the close button are left
  // to the toolkit.
  box.answerRequired = request.buttons == DialogButtons::YesNo;
  const int result = box.exec();
  for (const auto& b : buttons) {
    if (result == b.first) return b.second;
  }
  return DialogAnswer::Closed;
}

QString QtDialogs::openFileName(const FileDialogRequest& request) {
  // The start path joins folder and file name with a slash; an empty name starts in the folder
  // alone.
  const QString start = request.fileName.isEmpty() ? request.folder : request.folder + u'/' + request.fileName;
  return QFileDialog::getOpenFileName(owner(), request.caption, start, request.filter);
}

QString QtDialogs::saveFileName(const FileDialogRequest& request) {
  QFileDialog dialog(owner(), request.caption, request.folder, request.filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(request.defaultSuffix);
  // The option is the negation of the request: confirmOverwrite set to true keeps the toolkit's
  // overwrite question.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
  if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
  // An empty string means the dialog was cancelled or nothing was chosen.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace platform
