#include "platform/ui/TraceMemo.h"

#include <QScrollBar>

namespace platform {

TraceMemo::TraceMemo(const QString& text, QWidget* parent) : QListView(parent) {
  setUniformItemSizes(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTextElideMode(Qt::ElideNone);
  setModel(&m_lines);
  m_lines.setText(text);
}

void TraceMemo::appendPlainText(const QString& text) {
  const bool atEnd = verticalScrollBar()->value() == verticalScrollBar()->maximum();
  m_lines.append(text);
  if (atEnd && isVisible()) scrollToBottom();
}

}  // namespace platform
