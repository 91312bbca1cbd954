#pragma once

#include <QString>
#include <QTableView>
#include <memory>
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
    FitsTexts,   // as wide as the widest text it holds, never narrower than `width` or its title
  };
  Sizing sizing = Sizing::Design;
  int width = 64;
  // The widest text of a FitsSample column; each '0' stands for the font's widest digit.
  QString sample = {};
};

// The seven columns of an event journal of either program: the row number as wide as the widest
// number it holds, the date and the time sized to their texts (`date` and `time` as the grid
// writes them, "00.00.00"), then four texts sharing the rest of the page.
std::vector<GridColumn> eventJournalColumns(const QString& date, const QString& time);

// Shows a TextGrid: its title row as the header, fixed row height. Column widths follow their
// GridColumn as the grid's size and texts change, except a column the user has resized: that one
// keeps the user's width. A grid that takes a new content (its model reset) shows its first row.
class TextGridView : public QTableView {
  Q_OBJECT
 public:
  explicit TextGridView(TextGrid* grid, QWidget* parent = nullptr);
  ~TextGridView() override;

  TextGrid* grid() const { return m_grid; }
  void setColumns(std::vector<GridColumn> columns);
  void setRowHeight(int height);
  void setRangeSelection(bool allowed);

 protected:
  bool viewportEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void layOutColumns();
  // The width a cell needs to draw `text` in this grid's font, every digit counted as the font's
  // widest, grid line included; the title is not counted.
  int cellWidth(const QString& text) const;
  // Finds anew the widest text of each FitsTexts column over all rows.
  void findWidestTexts();
  // After cells of rows first..last (model rows) changed: true when a FitsTexts column's widest
  // text changed.
  bool textsChanged(int first, int last, int firstColumn, int lastColumn);

  // The widest text a FitsTexts column holds, by the sum of its characters' advances.
  struct Widest {
    QString text;
    qreal advance = 0;
  };
  class Advances;
  Advances& advances();

  TextGrid* m_grid;
  std::vector<GridColumn> m_columns;
  std::vector<Widest> m_widest;          // one per column; used by FitsTexts columns only
  std::unique_ptr<Advances> m_advances;  // in the grid's font; made anew when the font changes
  std::set<int> m_userSized;
  bool m_layingOut = false;
};

}  // namespace platform
