#include "widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tw {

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
