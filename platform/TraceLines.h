#pragma once

#include <QAbstractListModel>
#include <QString>
#include <vector>

namespace platform {

// The lines of a trace memo as one text, lines separated by "\n", with a sparse index of where
// lines start: a trace of millions of lines costs little more than its characters, and a line is
// found by a short scan from the nearest indexed start. As a list model it shows one row per line.
class TraceLines : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit TraceLines(QObject* parent = nullptr);

  // The whole text, lines separated by "\n"; an empty text has no lines.
  const QString& text() const { return m_text; }
  void setText(QString text);
  // Adds the text as the last line (or lines, where it holds "\n").
  void append(const QString& text);
  void clear() { setText({}); }

  int lineCount() const { return m_lines; }
  // Characters of the longest line.
  qsizetype longestLine() const { return m_longest; }
  QString line(int index) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  // Indexes the lines that start at or after `from`, counting on from m_lines.
  void indexFrom(qsizetype from);

  QString m_text;
  int m_lines = 0;
  qsizetype m_longest = 0;
  std::vector<qsizetype> m_starts;  // start of every kStride-th line
};

}  // namespace platform
