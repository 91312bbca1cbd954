#pragma once

#include <QColor>
#include <QStringList>

class QWidget;

namespace platform {
class TextGridView;
}  // namespace platform

namespace desk {

struct DeskContext;

// Column widths and row height shared by the journal and report grids.
void setJournalColumns(platform::TextGridView& grid);
void setTextColor(QWidget* widget, const QColor& color);
// The help of both windows: the shell opens the file by its bare name; its answer is not
// examined. A help file missing from the folder the program started in is named in a box.
void openHelpFile(const DeskContext& context);

}  // namespace desk
