#pragma once

#include <QTableView>
#include <vector>

#include "platform/TextGrid.h"

namespace platform {

// Shows a TextGrid: its title row as the header, fixed row height, column widths in pixels.
class TextGridView : public QTableView {
  Q_OBJECT
 public:
  explicit TextGridView(TextGrid* grid, QWidget* parent = nullptr);

  TextGrid* grid() const { return m_grid; }
  void setColumnWidths(const std::vector<int>& widths);
  void setRowHeight(int height);
  void setRangeSelection(bool allowed);

 private:
  TextGrid* m_grid;
};

}  // namespace platform
