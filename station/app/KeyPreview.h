#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace station {

// A window that sees every key pressed in it before its controls do, whatever the modifiers;
// the key is passed on unchanged.
class KeyPreview : public QObject {
 public:
  KeyPreview(QWidget* window, std::function<void(int key)> onKey);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* m_window;
  std::function<void(int)> m_onKey;
};

}  // namespace station
