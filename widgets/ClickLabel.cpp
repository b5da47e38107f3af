/*
 * Emits Clicked with the label itself when the left button is released within its bounds; other
 * releases go to QLabel.
 */
#include "widgets/ClickLabel.h"

#include <QMouseEvent>

namespace tw {

TClickLabel::TClickLabel(QWidget* parent) : QLabel(parent) {
  setCursor(Qt::PointingHandCursor);
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    event->accept();
    emit Clicked(this);
    return;
  }
  QLabel::mouseReleaseEvent(event);
}

}  // namespace tw
