/*
 * Helpers shared by the desk's windows: the journal column set on a grid with a fixed 20-pixel row
 * height, one text colour for both label and button roles of a widget, and the help opening, which
 * checks that the file exists in the start folder before the shell is asked to open it.
 */
#include "desk/window/DeskForms.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include "desk/window/DeskContext.h"
#include "platform/Dialogs.h"
#include "platform/FailureTexts.h"
#include "platform/Shell.h"
#include "platform/ui/TextGridView.h"

namespace desk {

void setJournalColumns(platform::TextGridView& grid) {
  grid.setColumns(platform::eventJournalColumns(QStringLiteral("00.00.00"), QStringLiteral("00:00:00")));
  grid.setRowHeight(20);
}

void setTextColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::ButtonText, color);
  widget->setPalette(palette);
}

void openHelpFile(const DeskContext& context) {
  // The shell looks for the bare name in the current folder, the one the program started in.
  const QString path = QDir(context.startFolder).filePath(kHelpFileName);
  // A missing file is named in a box with its full native path, and the shell is not called.
  if (!QFileInfo::exists(path)) {
    context.dialogs.messageBox(
        platform::failureText(platform::Failure::HelpFileMissing, {QDir::toNativeSeparators(path)}), kApplicationTitle,
        platform::style::kOk);
    return;
  }
  context.shell.openDocument(kHelpFileName);
}

}  // namespace desk
