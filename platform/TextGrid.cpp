/*
 * Keeps a grid of strings in one row-major vector of m_cols cells per row and serves it to Qt
 * views, with row 0 as the horizontal header and rows 1 and on as model rows 0 and on. Edits to
 * single cells or rows emit the matching header or data change signal. Size changes and setBody
 * reset the model instead. Body builds a whole set of rows away from the model, with a slot for
 * the title row at its start, so setBody can swap it in with one reset.
 */
#include "platform/TextGrid.h"

#include <algorithm>

namespace platform {

TextGrid::TextGrid(int cols, int rows, QObject* parent)
    : QAbstractTableModel(parent), m_cols(std::max(cols, 1)), m_rows(std::max(rows, 1)) {
  // Both counts are clamped to at least 1, so the vector is never empty and a title row always
  // exists.
  m_cells.resize(static_cast<std::size_t>(m_cols) * m_rows);
}

void TextGrid::resize(int cols, int rows) {
  cols = std::max(cols, 1);
  rows = std::max(rows, 1);
  // Unchanged sizes return before beginResetModel, so views are not reset for nothing.
  if (cols == m_cols && rows == m_rows) return;
  beginResetModel();
  std::vector<QString> cells(static_cast<std::size_t>(cols) * rows);
  for (int r = 0; r < std::min(rows, m_rows); ++r) {
    for (int c = 0; c < std::min(cols, m_cols); ++c) {
      // Only the overlapping top-left block survives; e.g. going from 3 to 2 columns, cell (1,1)
      // moves from old index 1*3+1=4 to new index 1*2+1=3.
      cells[static_cast<std::size_t>(r) * cols + c] = std::move(m_cells[static_cast<std::size_t>(r) * m_cols + c]);
    }
  }
  m_cells = std::move(cells);
  m_cols = cols;
  m_rows = rows;
  endResetModel();
}

void TextGrid::setCols(int cols) { resize(cols, m_rows); }
void TextGrid::setRows(int rows) { resize(m_cols, rows); }

const QString& TextGrid::cell(int col, int row) const {
  // A static empty string, so the returned reference stays valid for out-of-range cells.
  static const QString outside;
  if (!inside(col, row)) return outside;
  return m_cells[static_cast<std::size_t>(row) * m_cols + col];
}

void TextGrid::setCell(int col, int row, const QString& text) {
  if (!inside(col, row)) return;
  m_cells[static_cast<std::size_t>(row) * m_cols + col] = text;
  if (row == 0) {
    emit headerDataChanged(Qt::Horizontal, col, col);
  } else {
    // Grid row r is model row r-1, since row 0 is the header.
    const QModelIndex at = index(row - 1, col);
    emit dataChanged(at, at);
  }
}

void TextGrid::setRowTexts(int row, const QStringList& texts) {
  if (row < 0 || row >= m_rows) return;
  const int n = std::min<int>(static_cast<int>(texts.size()), m_cols);
  for (int c = 0; c < n; ++c) m_cells[static_cast<std::size_t>(row) * m_cols + c] = texts[c];
  // With an empty list no cell changed, so no signal is sent.
  if (n == 0) return;
  if (row == 0) {
    emit headerDataChanged(Qt::Horizontal, 0, n - 1);
  } else {
    emit dataChanged(index(row - 1, 0), index(row - 1, n - 1));
  }
}

QStringList TextGrid::rowTexts(int row) const {
  QStringList out;
  if (row < 0 || row >= m_rows) return out;
  for (int c = 0; c < m_cols; ++c) out.append(m_cells[static_cast<std::size_t>(row) * m_cols + c]);
  return out;
}

void TextGrid::clearBody(int fromRow) {
  // Clamped to 1 so the title row is never cleared.
  fromRow = std::max(fromRow, 1);
  if (fromRow >= m_rows) return;
  for (auto it = m_cells.begin() + static_cast<std::ptrdiff_t>(fromRow) * m_cols; it != m_cells.end(); ++it)
    it->clear();
  // Grid rows fromRow..m_rows-1 are model rows fromRow-1..m_rows-2.
  emit dataChanged(index(fromRow - 1, 0), index(m_rows - 2, m_cols - 1));
}

TextGrid::Body::Body(int cols) : m_cols(std::max(cols, 1)), m_cells(static_cast<std::size_t>(m_cols)) {}

QString* TextGrid::Body::appendRow() {
  m_cells.resize(m_cells.size() + static_cast<std::size_t>(m_cols));
  return m_cells.data() + m_cells.size() - m_cols;
}

void TextGrid::Body::appendRow(const QStringList& texts) {
  QString* row = appendRow();
  std::copy_n(texts.begin(), std::min<qsizetype>(texts.size(), m_cols), row);
}

void TextGrid::Body::truncate(int rows) {
  // Keeps rows+1 slots of m_cols cells, the extra one for the title row; a negative count or one
  // not below rows() leaves the body as it is.
  if (rows >= 0 && rows < this->rows()) m_cells.resize(static_cast<std::size_t>(rows + 1) * m_cols);
}

void TextGrid::setBody(Body body) {
  if (body.m_cols != m_cols) {
    Body fitted(m_cols);
    fitted.reserve(body.rows());
    for (int r = 1; r <= body.rows(); ++r) {
      QString* row = fitted.appendRow();
      for (int c = 0; c < std::min(m_cols, body.m_cols); ++c) {
        row[c] = std::move(body.m_cells[static_cast<std::size_t>(r) * body.m_cols + c]);
      }
    }
    body = std::move(fitted);
  }
  beginResetModel();
  // The grid's own title row moves into the body's first slot, so only the rows below it change.
  for (int c = 0; c < m_cols; ++c)
    body.m_cells[static_cast<std::size_t>(c)] = std::move(m_cells[static_cast<std::size_t>(c)]);
  // Room the body reserved but never filled stays untouched, so it takes no memory: kept as it is.
  m_cells = std::move(body.m_cells);
  m_rows = static_cast<int>(m_cells.size() / static_cast<std::size_t>(m_cols));
  endResetModel();
}

int TextGrid::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows - 1; }
int TextGrid::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_cols; }

QVariant TextGrid::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return cell(index.column(), index.row() + 1);
}

QVariant TextGrid::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return cell(section, 0);
  return {};
}

}  // namespace platform
