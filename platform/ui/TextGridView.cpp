#include "platform/ui/TextGridView.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <array>

namespace platform {
namespace {

QChar widestDigit(const QFontMetricsF& metrics) {
  QChar widest = u'0';
  for (char16_t d = u'1'; d <= u'9'; ++d) {
    if (metrics.horizontalAdvance(QChar(d)) > metrics.horizontalAdvance(widest)) widest = QChar(d);
  }
  return widest;
}

}  // namespace

// Tells the widest of many texts without laying each out: a text's width is taken as the sum of its
// characters' advances, each character measured once and every digit counted as the widest, so a
// grid of half a million rows is looked over in a few milliseconds. Only the winner is then
// measured as the cell draws it.
class TextGridView::Advances {
 public:
  explicit Advances(const QFont& font) : m_metrics(font) {
    m_digit = m_metrics.horizontalAdvance(widestDigit(m_metrics));
    m_latin.fill(-1);
  }
  qreal of(const QString& text) {
    qreal sum = 0;
    for (const QChar c : text) sum += of(c);
    return sum;
  }

 private:
  qreal of(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return m_digit;
    if (u < m_latin.size()) {
      qreal& advance = m_latin[u];
      if (advance < 0) advance = m_metrics.horizontalAdvance(c);
      return advance;
    }
    auto it = m_other.constFind(u);
    if (it == m_other.constEnd()) it = m_other.insert(u, m_metrics.horizontalAdvance(c));
    return *it;
  }

  QFontMetricsF m_metrics;
  qreal m_digit = 0;
  std::array<qreal, 256> m_latin{};
  QHash<char16_t, qreal> m_other;
};

std::vector<GridColumn> eventJournalColumns(const QString& date, const QString& time) {
  using S = GridColumn::Sizing;
  // The text columns share the page in the proportions of the forms' design widths.
  return {{S::FitsTexts, 35},   {S::FitsSample, 0, date}, {S::FitsSample, 0, time}, {S::SharesPage, 108},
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
  // A new content starts from its first row, wherever the one before was scrolled to.
  connect(grid, &QAbstractItemModel::modelReset, this, [this] {
    scrollToTop();
    findWidestTexts();
    layOutColumns();
  });
  connect(grid, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
    if (textsChanged(from.row(), to.row(), from.column(), to.column())) layOutColumns();
  });
}

TextGridView::~TextGridView() = default;

void TextGridView::setColumns(std::vector<GridColumn> columns) {
  m_columns = std::move(columns);
  m_userSized.clear();
  findWidestTexts();
  layOutColumns();
}

int TextGridView::cellWidth(const QString& text) const {
  const QChar widest = widestDigit(QFontMetricsF(font()));
  // Measured as the cell draws its text, margins included, plus the grid line.
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.features |= QStyleOptionViewItem::HasDisplay;
  option.text = text;
  for (QChar& c : option.text) {
    if (c >= u'0' && c <= u'9') c = widest;
  }
  const int cell = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width();
  return cell + (showGrid() ? 1 : 0);
}

TextGridView::Advances& TextGridView::advances() {
  if (!m_advances) m_advances = std::make_unique<Advances>(font());
  return *m_advances;
}

void TextGridView::findWidestTexts() {
  m_widest.assign(m_columns.size(), Widest{});
  for (std::size_t i = 0; i < m_columns.size(); ++i) {
    if (m_columns[i].sizing != GridColumn::Sizing::FitsTexts) continue;
    Widest& widest = m_widest[i];
    for (int row = 1; row < m_grid->rows(); ++row) {
      const QString& text = m_grid->cell(static_cast<int>(i), row);
      if (text.isEmpty()) continue;
      const qreal advance = advances().of(text);
      if (advance > widest.advance) widest = {text, advance};
    }
  }
}

bool TextGridView::textsChanged(int first, int last, int firstColumn, int lastColumn) {
  bool changed = false;
  for (int c = std::max(firstColumn, 0); c <= lastColumn && c < static_cast<int>(m_columns.size()); ++c) {
    if (m_columns[static_cast<std::size_t>(c)].sizing != GridColumn::Sizing::FitsTexts) continue;
    if (first != last) {
      // Many rows at once, an emptied grid say: a column may narrow, so the grid is looked over anew.
      findWidestTexts();
      return true;
    }
    // One row: a column can only widen here; one that its widest row leaves keeps its width.
    Widest& widest = m_widest[static_cast<std::size_t>(c)];
    const QString& text = m_grid->cell(c, first + 1);
    const qreal advance = advances().of(text);
    if (advance > widest.advance) {
      widest = {text, advance};
      changed = true;
    }
  }
  return changed;
}

bool TextGridView::viewportEvent(QEvent* event) {
  const bool handled = QTableView::viewportEvent(event);
  if (event->type() == QEvent::Resize) layOutColumns();
  return handled;
}

void TextGridView::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    m_advances.reset();
    findWidestTexts();
    layOutColumns();
  }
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
      widths[i] = std::max(cellWidth(column.sample), title);
    } else if (column.sizing == GridColumn::Sizing::FitsTexts) {
      const QString& widest = m_widest[i].text;
      widths[i] = std::max({column.width, title, widest.isEmpty() ? 0 : cellWidth(widest)});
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
