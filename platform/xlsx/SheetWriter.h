#pragma once

#include <QStringList>

namespace platform {

// One worksheet being filled. Rows and columns count from 1 as the spreadsheet
// names them (row 1, column 1 = A). A row is written whole, as the export hands
// it over.
class SheetWriter {
 public:
  enum class RowStyle { Plain, Title };  // Title: bold, every cell framed with a medium line

  virtual ~SheetWriter() = default;
  // The texts go to columns 1, 2, ... of the row; an empty text leaves its cell
  // empty. Rows come in ascending order.
  virtual void writeRow(int row, const QStringList& texts, RowStyle style) = 0;
  // Width in characters of the default font, as the spreadsheet measures
  // columns.
  virtual void setColumnWidth(int column, int width) = 0;
};

}  // namespace platform
