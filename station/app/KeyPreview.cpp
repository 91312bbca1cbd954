#include "station/app/KeyPreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace station {

KeyPreview::KeyPreview(QWidget* window, std::function<void(int)> onKey)
    : QObject(window), m_window(window), m_onKey(std::move(onKey)) {
  qApp->installEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != m_window) return false;
  // An unhandled key travels up from the focus widget to its parents, each delivery passing
  // this filter again: only the first one counts.
  QWidget* focus = QApplication::focusWidget();
  const QWidget* first = focus && focus->window() == m_window ? focus : m_window;
  if (widget != first) return false;
  m_onKey(static_cast<QKeyEvent*>(event)->key());
  return false;
}

}  // namespace station
