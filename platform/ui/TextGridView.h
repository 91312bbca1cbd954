#pragma once

#include <QString>
#include <QTableView>
#include <set>
#include <vector>

#include "platform/TextGrid.h"

namespace platform {

// How one column of a TextGridView takes its width.
struct GridColumn {
  enum class Sizing {
    Design,      // `width` pixels, widened to show its title
    FitsSample,  // as wide as `sample` (and its title) in the grid's font
    SharesPage,  // a share of what the other columns leave of the grid, in proportion to `width`
  };
  Sizing sizing = Sizing::Design;
  int width = 64;
  // The widest text of a FitsSample column; each '0' stands for the font's widest digit.
  QString sample = {};
};

// The seven columns of an event journal of either program: the row number, the date and the time
// sized to their texts (`date` and `time` as the grid writes them, "00.00.00"), then four texts
// sharing the rest of the page.
std::vector<GridColumn> eventJournalColumns(const QString& date, const QString& time);

// Shows a TextGrid: its title row as the header, fixed row height. Column widths follow their
// GridColumn as the grid's size changes, except a column the user has resized: that one keeps
// the user's width.
class TextGridView : public QTableView {
  Q_OBJECT
 public:
  explicit TextGridView(TextGrid* grid, QWidget* parent = nullptr);

  TextGrid* grid() const { return m_grid; }
  void setColumns(std::vector<GridColumn> columns);
  void setRowHeight(int height);
  void setRangeSelection(bool allowed);

 protected:
  bool viewportEvent(QEvent* event) override;

 private:
  void layOutColumns();
  // The width a FitsSample column needs for `sample` in this grid's font, title not counted.
  int sampleWidth(const QString& sample) const;

  TextGrid* m_grid;
  std::vector<GridColumn> m_columns;
  std::set<int> m_userSized;
  bool m_layingOut = false;
};

}  // namespace platform
