#include "desk/window/DeskForms.h"

#include <QWidget>

#include "desk/window/DeskContext.h"
#include "platform/Shell.h"
#include "platform/ui/TextGridView.h"

namespace desk {

QStringList journalHeaderTexts() {
  return {QStringLiteral("   №"),
          QStringLiteral("   Дата"),
          QStringLiteral("  Время"),
          QStringLiteral("         Cобытие"),
          QStringLiteral("       Область события"),
          QStringLiteral("  Детализация события"),
          QStringLiteral(" Источник события")};
}

void setJournalColumns(platform::TextGridView& grid) {
  grid.setColumnWidths({35, 47, 48, 108, 145, 142, 105});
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
