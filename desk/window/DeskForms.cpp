#include "desk/window/DeskForms.h"

#include <QWidget>

#include "desk/window/DeskContext.h"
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

void openHelpFile(platform::Shell& shell) { shell.openDocument(kHelpFileName); }

}  // namespace desk
