#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace platform {

// A text grid as the programs know it: cells addressed (column, row), row 0 is the title row
// and the row count includes it; changing the row or column count keeps the cells that remain.
// As a table model it shows rows 1.. as data and row 0 as the horizontal header.
class TextGrid : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TextGrid(int cols = 5, int rows = 5, QObject* parent = nullptr);

  int cols() const { return m_cols; }
  int rows() const { return m_rows; }
  void setCols(int cols);
  void setRows(int rows);

  // An empty text outside the grid.
  const QString& cell(int col, int row) const;
  void setCell(int col, int row, const QString& text);
  // Column 0 and up from `row`; extra texts past the last column are ignored.
  void setRowTexts(int row, const QStringList& texts);
  QStringList rowTexts(int row) const;

  // Empties every cell of rows `fromRow`..rows()-1, all columns.
  void clearBody(int fromRow = 1);

  // The cells of rows 1.. built apart from the grid, row by row, and put in whole by setBody: one
  // reset of the views instead of a signal per row.
  class Body {
   public:
    explicit Body(int cols);
    int cols() const { return m_cols; }
    int rows() const { return static_cast<int>(m_cells.size() / static_cast<std::size_t>(m_cols)) - 1; }
    void reserve(int rows) { m_cells.reserve(static_cast<std::size_t>(rows + 1) * m_cols); }
    // A new empty row at the end: its cols() cells, valid until the next row is added.
    QString* appendRow();
    // A new row of these texts from column 0 on; texts past the last column are ignored.
    void appendRow(const QStringList& texts);
    // Keeps the first `rows` rows.
    void truncate(int rows);

   private:
    friend class TextGrid;
    int m_cols;
    std::vector<QString> m_cells;  // row-major, from a place for the title row on
  };
  // Rows 1.. become the body's rows (rows() = 1 + body.rows()); the title row stays. A body of
  // other width is cut or padded to cols(). This is how a grid takes a new content: its views
  // are reset once and show it from its first row.
  void setBody(Body body);

  // QAbstractTableModel
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  void resize(int cols, int rows);
  bool inside(int col, int row) const { return col >= 0 && row >= 0 && col < m_cols && row < m_rows; }

  int m_cols;
  int m_rows;
  std::vector<QString> m_cells;  // row-major
};

}  // namespace platform
