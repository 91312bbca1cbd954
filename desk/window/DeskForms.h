#pragma once

#include <QColor>
#include <QStringList>

class QWidget;

namespace platform {
class Shell;
class TextGridView;
}  // namespace platform

namespace desk {

// Column widths and row height shared by the journal and report grids.
void setJournalColumns(platform::TextGridView& grid);
void setTextColor(QWidget* widget, const QColor& color);
// The help of both windows: the shell opens the file by its bare name; its answer is not
// examined.
void openHelpFile(platform::Shell& shell);

}  // namespace desk
