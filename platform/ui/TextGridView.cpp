#include "platform/ui/TextGridView.h"

#include <QHeaderView>

namespace platform {

TextGridView::TextGridView(TextGrid* grid, QWidget* parent) : QTableView(parent), m_grid(grid) {
  setModel(grid);
  verticalHeader()->hide();
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setHighlightSections(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setRangeSelection(false);
  setRowHeight(20);
}

void TextGridView::setColumnWidths(const std::vector<int>& widths) {
  for (std::size_t c = 0; c < widths.size(); ++c) setColumnWidth(static_cast<int>(c), widths[c]);
}

void TextGridView::setRowHeight(int height) {
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(height);
  verticalHeader()->setMinimumSectionSize(std::min(height, verticalHeader()->minimumSectionSize()));
}

void TextGridView::setRangeSelection(bool allowed) {
  setSelectionMode(allowed ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

}  // namespace platform
