#include "widgets/ProgressBar.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace tw {

TProgressBar::TProgressBar(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TProgressBar::SetPosition(int position) {
  position_ = position;
  update();
}

void TProgressBar::SetMax(int max) {
  max_ = max;
  update();
}

double TProgressBar::Fraction() const {
  if (max_ <= 0) return 0;
  return std::clamp(static_cast<double>(position_) / max_, 0.0, 1.0);
}

// A dark track with a green-to-teal fill that is lighter along its top, so even a bar
// four pixels high reads as a bar and not as a line.
void TProgressBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF area = rect();
  painter.fillRect(area, QColor(70, 70, 70));
  const QRectF inner = area.adjusted(0.5, 0.5, -0.5, -0.5);
  QRectF filled = inner;
  filled.setWidth(inner.width() * Fraction());
  if (filled.width() <= 0) return;
  QLinearGradient along(filled.topLeft(), filled.topRight());
  along.setColorAt(0, QColor(46, 160, 67));
  along.setColorAt(1, QColor(32, 178, 170));
  painter.fillRect(filled, along);
  QLinearGradient shine(filled.topLeft(), filled.bottomLeft());
  shine.setColorAt(0, QColor(255, 255, 255, 110));
  shine.setColorAt(0.5, QColor(255, 255, 255, 0));
  painter.fillRect(filled, shine);
}

void TProgressBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit Clicked(this);
  event->accept();
}

}  // namespace tw
