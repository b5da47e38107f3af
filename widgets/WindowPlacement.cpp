#include "widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

int ClampLeftToWorkArea(int left, int width, const QRect& workArea) {
  int workAreaRight = workArea.x() + workArea.width();
  if (left + width > workAreaRight) left = workAreaRight - width;
  if (left < workArea.x()) left = workArea.x();
  return left;
}

}  // namespace tw
