/*
 * Stores trace lines as one QString and records the start offset of every 64th line, so memory
 * stays close to the text itself. indexFrom counts and indexes lines as text is set or appended.
 * line() jumps to the nearest recorded start and scans forward from there.
 */
#include "platform/TraceLines.h"

#include <algorithm>

namespace platform {

namespace {
constexpr int kStride = 64;
}

TraceLines::TraceLines(QObject* parent) : QAbstractListModel(parent) {}

void TraceLines::indexFrom(qsizetype from) {
  const QStringView text(m_text);
  qsizetype start = from;
  for (;;) {
    if (m_lines % kStride == 0) m_starts.push_back(start);
    ++m_lines;
    const qsizetype end = text.indexOf(u'\n', start);
    m_longest = std::max(m_longest, (end < 0 ? text.size() : end) - start);
    if (end < 0) break;
    start = end + 1;
  }
}

void TraceLines::setText(QString text) {
  beginResetModel();
  m_text = std::move(text);
  m_lines = 0;
  m_longest = 0;
  m_starts.clear();
  if (!m_text.isEmpty()) indexFrom(0);
  m_starts.shrink_to_fit();
  endResetModel();
}

void TraceLines::append(const QString& text) {
  const int first = m_lines;
  const int added = static_cast<int>(text.count(u'\n')) + 1;
  beginInsertRows({}, first, first + added - 1);
  qsizetype from = 0;
  if (m_lines > 0) {
    m_text += u'\n';
    // The joining newline makes the appended text begin a new line instead of extending the last
    // one.
    from = m_text.size();
  }
  m_text += text;
  indexFrom(from);
  endInsertRows();
}

QString TraceLines::line(int index) const {
  if (index < 0 || index >= m_lines) return {};
  const QStringView text(m_text);
  qsizetype start = m_starts[static_cast<std::size_t>(index / kStride)];
  for (int i = index - index % kStride; i < index; ++i) start = text.indexOf(u'\n', start) + 1;
  const qsizetype end = text.indexOf(u'\n', start);
  return text.sliced(start, (end < 0 ? text.size() : end) - start).toString();
}

int TraceLines::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_lines; }

QVariant TraceLines::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return line(index.row());
}

}  // namespace platform
