#pragma once
// The panel's hit test that counts a control's right and bottom edge lines as inside (the
// quick box's targets, the caption buttons).
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace tw {

// point is in the coordinates of control's parent.
inline bool IsPointInControl(const QPoint& point, const QWidget& control) {
  return point.x() >= control.x() && point.x() <= control.x() + control.width() &&
         point.y() >= control.y() && point.y() <= control.y() + control.height();
}

}  // namespace tw
