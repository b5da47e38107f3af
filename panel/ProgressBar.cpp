/*
 * A text-free bar that starts empty and turns a left click into the Clicked signal.
 */
#include "panel/ProgressBar.h"

#include <QMouseEvent>

namespace tw {

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
  setCursor(Qt::PointingHandCursor);
  setRange(0, 1);
  setValue(0);
}

void TProgressBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit Clicked(this);
  // Keeps the press from reaching the box underneath, which would start a move.
  event->accept();
}

}  // namespace tw
