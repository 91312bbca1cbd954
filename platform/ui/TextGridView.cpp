#include "platform/ui/TextGridView.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>

namespace platform {

std::vector<GridColumn> eventJournalColumns(const QString& date, const QString& time) {
  using S = GridColumn::Sizing;
  // The text columns share the page in the proportions of the forms' design widths.
  return {{S::Design, 35},      {S::FitsSample, 0, date}, {S::FitsSample, 0, time}, {S::SharesPage, 108},
          {S::SharesPage, 145}, {S::SharesPage, 142},     {S::SharesPage, 105}};
}

TextGridView::TextGridView(TextGrid* grid, QWidget* parent) : QTableView(parent), m_grid(grid) {
  setModel(grid);
  verticalHeader()->hide();
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setHighlightSections(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setRangeSelection(false);
  setRowHeight(20);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int) {
    if (!m_layingOut) m_userSized.insert(column);
  });
  // A new title may need a wider column.
  connect(grid, &QAbstractItemModel::headerDataChanged, this, [this] { layOutColumns(); });
}

void TextGridView::setColumns(std::vector<GridColumn> columns) {
  m_columns = std::move(columns);
  m_userSized.clear();
  layOutColumns();
}

int TextGridView::sampleWidth(const QString& sample) const {
  const QFontMetricsF metrics(font());
  QChar widest = u'0';
  for (char16_t d = u'1'; d <= u'9'; ++d) {
    if (metrics.horizontalAdvance(QChar(d)) > metrics.horizontalAdvance(widest)) widest = QChar(d);
  }
  // Measured as the cell draws its text, margins included, plus the grid line.
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.features |= QStyleOptionViewItem::HasDisplay;
  option.text = sample;
  option.text.replace(u'0', widest);
  const int cell = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width();
  return cell + (showGrid() ? 1 : 0);
}

bool TextGridView::viewportEvent(QEvent* event) {
  const bool handled = QTableView::viewportEvent(event);
  if (event->type() == QEvent::Resize) layOutColumns();
  return handled;
}

void TextGridView::layOutColumns() {
  if (m_columns.empty()) return;
  m_layingOut = true;
  QHeaderView* header = horizontalHeader();
  std::vector<int> widths(m_columns.size(), 0);
  int used = 0;
  int shares = 0;
  for (std::size_t i = 0; i < m_columns.size(); ++i) {
    const int c = static_cast<int>(i);
    const GridColumn& column = m_columns[i];
    const int title = header->sectionSizeHint(c);
    if (m_userSized.count(c)) {
      widths[i] = columnWidth(c);
    } else if (column.sizing == GridColumn::Sizing::Design) {
      widths[i] = std::max(column.width, title);
    } else if (column.sizing == GridColumn::Sizing::FitsSample) {
      widths[i] = std::max(sampleWidth(column.sample), title);
    } else {
      shares += column.width;
      continue;
    }
    used += widths[i];
  }
  // What is left goes to the sharing columns; none is narrower than its title, even when
  // that makes the grid wider than its page.
  const int left = std::max(0, viewport()->width() - used);
  int given = 0;
  int sharesSeen = 0;
  for (std::size_t i = 0; i < m_columns.size(); ++i) {
    const int c = static_cast<int>(i);
    if (m_userSized.count(c) || m_columns[i].sizing != GridColumn::Sizing::SharesPage) continue;
    sharesSeen += m_columns[i].width;
    // Rounded over the running total, so the shares add up to exactly what is left.
    const int upTo = shares > 0 ? static_cast<int>(static_cast<long long>(left) * sharesSeen / shares) : 0;
    widths[i] = std::max(upTo - given, header->sectionSizeHint(c));
    given = upTo;
  }
  for (std::size_t i = 0; i < widths.size(); ++i) setColumnWidth(static_cast<int>(i), widths[i]);
  m_layingOut = false;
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
