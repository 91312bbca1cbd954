/*
 * A pair of auto-repeating arrows, one above the other, steps a number held within a range. When
 * an edit is associated, a number typed there is taken as the current position and every step is
 * written back to it.
 */
#include "desk/window/UpDown.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace desk {

UpDown::UpDown(int minimum, int maximum, int position, QWidget* parent)
    : QWidget(parent), m_minimum(minimum), m_maximum(maximum), m_position(std::clamp(position, minimum, maximum)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_up = new QToolButton(this);
  m_up->setArrowType(Qt::UpArrow);
  m_down = new QToolButton(this);
  m_down->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {m_up, m_down}) {
    b->setAutoRepeat(true);
    b->setFixedSize(17, 12);
    b->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(b);
  }
  connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
  connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
}

void UpDown::associate(QLineEdit* edit) { m_edit = edit; }

int UpDown::position() const {
  if (!m_edit) return m_position;
  bool ok = false;
  const int typed = m_edit->text().trimmed().toInt(&ok);
  // With range 1 to 366, a typed "500" gives 366; "abc" gives the last stored position.
  return ok ? std::clamp(typed, m_minimum, m_maximum) : m_position;
}

void UpDown::setPosition(int position) {
  m_position = std::clamp(position, m_minimum, m_maximum);
  if (m_edit) m_edit->setText(QString::number(m_position));
}

// Steps start from the edit's value, so a typed 40 stepped up becomes 41.
void UpDown::step(int delta) { setPosition(position() + delta); }

}  // namespace desk
