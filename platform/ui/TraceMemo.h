#pragma once

#include <QListView>

#include "platform/TraceLines.h"

namespace platform {

// A read-only memo for traces: one line per row, kept in TraceLines, so that a trace of millions
// of lines fills at once and costs about its characters in memory. Lines are picked and copied
// one at a time.
class TraceMemo : public QListView {
  Q_OBJECT
 public:
  explicit TraceMemo(const QString& text = {}, QWidget* parent = nullptr);

  QString toPlainText() const { return m_lines.text(); }
  // Lines separated by "\n"; an empty text empties the memo.
  void setPlainText(QString text) { m_lines.setText(std::move(text)); }
  // Adds a line at the end; the view follows when it showed the end.
  void appendPlainText(const QString& text);
  void clear() { m_lines.clear(); }
  const TraceLines& lines() const { return m_lines; }

 private:
  TraceLines m_lines;
};

}  // namespace platform
