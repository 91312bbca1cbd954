#include "desk/window/DeskForms.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "desk/filter/EventFilter.h"
#include "desk/window/DeskContext.h"
#include "platform/Shell.h"
#include "platform/ui/TextGridView.h"

namespace desk {

void setJournalColumns(platform::TextGridView& grid) {
  // The widths were chosen for a narrower font than the desktop's: a column is widened where
  // its title would be cut.
  std::vector<int> widths{35, 47, 48, 108, 145, 142, 105};
  const QStringList titles = journalHeaderTexts();
  const QFontMetrics metrics(grid.horizontalHeader()->font());
  for (std::size_t c = 0; c < widths.size(); ++c) {
    widths[c] = std::max(widths[c], metrics.horizontalAdvance(titles[static_cast<int>(c)]) + 12);
  }
  grid.setColumnWidths(widths);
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
