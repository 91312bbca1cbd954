#include "platform/ui/TraceMemo.h"

#include <QScrollBar>
#include <QStyledItemDelegate>

namespace platform {

namespace {

// Every row as wide as the longest line, so that no line is cut and the memo scrolls sideways to
// it; rows are measured once for all (uniform sizes), never line by line.
class LineDelegate final : public QStyledItemDelegate {
 public:
  LineDelegate(const TraceLines& lines, QObject* parent) : QStyledItemDelegate(parent), m_lines(lines) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    const QFontMetrics& metrics = option.fontMetrics;
    const qsizetype widest = std::min<qsizetype>(m_lines.longestLine(), 4096);
    return {metrics.horizontalAdvance(QLatin1Char('W')) * static_cast<int>(widest) + 8, metrics.height() + 2};
  }

 private:
  const TraceLines& m_lines;
};

}  // namespace

TraceMemo::TraceMemo(const QString& text, QWidget* parent) : QListView(parent) {
  setUniformItemSizes(true);
  setItemDelegate(new LineDelegate(m_lines, this));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTextElideMode(Qt::ElideNone);
  setModel(&m_lines);
  m_lines.setText(text);
}

void TraceMemo::appendPlainText(const QString& text) {
  const bool atEnd = verticalScrollBar()->value() == verticalScrollBar()->maximum();
  const qsizetype widest = m_lines.longestLine();
  m_lines.append(text);
  // The rows' common size was measured for the lines before.
  if (m_lines.longestLine() > widest) scheduleDelayedItemsLayout();
  if (atEnd && isVisible()) scrollToBottom();
}

}  // namespace platform
