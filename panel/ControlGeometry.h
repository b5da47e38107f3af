#pragma once
// Geometry helpers of the panel: hit tests that count a control's right and bottom edge
// lines as inside (the quick box's targets, the caption buttons), and snapping a dragged
// window to the work area's edges.
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <cstdlib>

namespace tw {

// point is in the coordinates of control's parent.
inline bool IsPointInControl(const QPoint& point, const QWidget& control) {
  return point.x() >= control.x() && point.x() <= control.x() + control.width() &&
         point.y() >= control.y() && point.y() <= control.y() + control.height();
}

// Where a window dragged to rect stands: each edge within snapDistance of the same edge
// of the work area moves onto it (left and top win over right and bottom).
inline QPoint SnapToArea(const QRect& rect, const QRect& area, int snapDistance = 10) {
  const auto snap = [snapDistance](int position, int extent, int low, int high) {
    if (std::abs(position - low) <= snapDistance) return low;
    if (std::abs(position + extent - high) <= snapDistance) return high - extent;
    return position;
  };
  return {snap(rect.x(), rect.width(), area.x(), area.x() + area.width()),
          snap(rect.y(), rect.height(), area.y(), area.y() + area.height())};
}

}  // namespace tw
