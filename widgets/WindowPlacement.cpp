/*
 * Works out window and panel positions from screen and work area rectangles. Most functions only
 * compute and return a result; CenterOnScreen and SetPanelGeometry are the ones that move a
 * widget. Right and bottom edges are taken as position plus extent, one past the last pixel,
 * because QRect's own right() and bottom() give the last pixel itself.
 */
#include "widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace tw {

QScreen* ScreenOf(const QWidget& window) {
  if (QScreen* screen = QGuiApplication::screenAt(window.geometry().center())) return screen;
  return window.screen() ? window.screen() : QGuiApplication::primaryScreen();
}

QScreen* ScreenOverlappingMost(const QRect& rect) {
  QScreen* best = QGuiApplication::primaryScreen();
  qint64 bestOverlap = 0;
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect overlap = screen->geometry().intersected(rect);
    const qint64 area = qint64(overlap.width()) * overlap.height();
    // Disjoint rectangles give an area of 0, so the strict comparison leaves the primary screen in
    // place; on a tie the earlier screen stays.
    if (area > bestOverlap) {
      best = screen;
      bestOverlap = area;
    }
  }
  return best;
}

void CenterOnScreen(QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = window.frameGeometry();
  // The frame is centred, title bar included, because move() also places the frame's corner.
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

int ClampLeftToWorkArea(int left, int width, const QRect& workArea) {
  int workAreaRight = workArea.x() + workArea.width();
  if (left + width > workAreaRight) left = workAreaRight - width;
  if (left < workArea.x()) left = workArea.x();
  return left;
}

QScreen* ScreenOfStoredPanel(const QRect& stored) {
  return stored.x() == kDefaultLeft ? QGuiApplication::primaryScreen()
                                    : ScreenOverlappingMost(stored);
}

TPanelPlacement PlacePanel(int storedLeft, int storedTop, int storedHeight, const QRect& workArea,
                           int panelWidth) {
  const int workRight = workArea.x() + workArea.width();
  const int workBottom = workArea.y() + workArea.height();
  TPanelPlacement placement{storedLeft, storedTop, std::min(storedHeight, workArea.height())};
  if (placement.Left == kDefaultLeft) placement.Left = workRight - panelWidth;
  placement.Left = std::clamp(placement.Left, workArea.x(), workRight - panelWidth);
  // The height was cut to the work area above, so the upper limit here cannot fall below the lower
  // one, as std::clamp requires.
  placement.Top = std::clamp(placement.Top, workArea.y(), workBottom - placement.Height);
  return placement;
}

int LeftToStore(int left, int panelWidth, const QRect& workArea, bool autoHide) {
  const int workRight = workArea.x() + workArea.width();
  // With a work area from 0 to 1920 and a panel 200 wide, a left of 1920 is stored as 1720 and one
  // of -200 as 0; a panel still partly inside keeps its left.
  if (autoHide && left >= workRight) return workRight - panelWidth;
  if (autoHide && left <= workArea.x() - panelWidth) return workArea.x();
  return left;
}

QPoint SnapToArea(const QRect& rect, const QRect& area, int snapDistance) {
  const auto snap = [snapDistance](int position, int extent, int low, int high) {
    if (std::abs(position - low) <= snapDistance) return low;
    // For a far edge at 1920 and a width of 200, position 1713 ends at 1913, 7 away, and becomes
    // 1720.
    if (std::abs(position + extent - high) <= snapDistance) return high - extent;
    return position;
  };
  return {snap(rect.x(), rect.width(), area.x(), area.x() + area.width()),
          snap(rect.y(), rect.height(), area.y(), area.y() + area.height())};
}

QRect FitPanelHeight(const QRect& panel, int height, const QRect& workArea) {
  const int workBottom = workArea.y() + workArea.height();
  // In a work area from 0 to 1080, a panel from 680 to 1080 given height 500 moves up to 580.
  const bool keepBottom = panel.y() + panel.height() == workBottom && panel.y() != workArea.y();
  const int fitted = std::min(height, workArea.height());
  return {panel.x(), keepBottom ? workBottom - fitted : panel.y(), panel.width(), fitted};
}

void SetPanelGeometry(QWidget& panel, const QRect& geometry) {
  // The fixed height comes first, since setGeometry keeps to the widget's size limits and would
  // otherwise hold the previous height.
  panel.setFixedHeight(geometry.height());
  panel.setGeometry(geometry);
}

}  // namespace tw
