#pragma once
// Hit tests that count a control's right and bottom edge lines as inside, which is how
// the quick box's targets and the caption buttons are tested.
#include <QPoint>
#include <QWidget>

namespace tw {

// point is in the coordinates of control's parent.
inline bool IsPointInControl(const QPoint& point, const QWidget& control) {
  return point.x() >= control.x() && point.x() <= control.x() + control.width() &&
         point.y() >= control.y() && point.y() <= control.y() + control.height();
}

}  // namespace tw
