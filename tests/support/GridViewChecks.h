#pragma once

#include <QApplication>
#include <QScrollBar>

#include "platform/ui/TextGridView.h"

// What a user sees of a grid: whether a cell's text is drawn whole, and where the grid is
// scrolled to.
namespace testing_support {

// Whether the text of grid row `row` (1..) in `column` is drawn whole: the cell's own size hint,
// with the grid line, fits the column.
inline bool drawnWhole(const platform::TextGridView& view, int row, int column = 0) {
  const int needs = view.sizeHintForIndex(view.grid()->index(row - 1, column)).width() + (view.showGrid() ? 1 : 0);
  return needs <= view.columnWidth(column);
}

// Scrolls the grid to its last row, as the user does to read the newest events; false when it
// has nothing to scroll.
inline bool scrollToEnd(platform::TextGridView& view) {
  view.scrollToBottom();
  QApplication::processEvents();
  return view.verticalScrollBar()->value() > 0;
}

// Whether the grid shows its first row at the top.
inline bool showsFirstRow(const platform::TextGridView& view) {
  return view.verticalScrollBar()->value() == 0 && view.rowAt(0) == 0;
}

}  // namespace testing_support
