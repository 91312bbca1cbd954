#pragma once

#include <QLineEdit>
#include <QWidget>

class QToolButton;

namespace desk {

// The arrow pair beside an edit: steps a position within its range and shows it in the edit
// it is associated with.
class UpDown : public QWidget {
  Q_OBJECT
 public:
  UpDown(int minimum, int maximum, int position, QWidget* parent = nullptr);

  void associate(QLineEdit* edit);
  // As the edit shows it when that is a number, within the range; else the last position.
  int position() const;
  void setPosition(int position);

 private:
  void step(int delta);

  int m_minimum;
  int m_maximum;
  int m_position;
  QLineEdit* m_edit = nullptr;
  QToolButton* m_up;
  QToolButton* m_down;
};

}  // namespace desk
