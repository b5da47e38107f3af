/*
 * Shows one picture centred on a painted ground, and offers the chessboard painter to other
 * widgets. The setters only store and schedule a repaint; ImageRect works out the placement anew
 * at each paint, so it follows the widget's size and screen.
 */
#include "editor/PreviewImage.h"

#include <QPainter>
#include <algorithm>

namespace tw {

void PaintChessboard(QPainter& painter, const QRect& rect, int square) {
  painter.fillRect(rect, QColor(255, 255, 255));
  // Squares are counted from rect's own corner, so the top left one is white; the last ones are
  // cut off at rect's edge.
  for (int y = rect.top(); y <= rect.bottom(); y += square)
    for (int x = rect.left(); x <= rect.right(); x += square)
      if (((x - rect.left()) / square + (y - rect.top()) / square) % 2)
        painter.fillRect(QRect(x, y, square, square).intersected(rect), QColor(204, 204, 204));
}

TPreviewImage::TPreviewImage(TGround ground, QWidget* parent) : QWidget(parent), ground_(ground) {
  setMinimumSize(32, 32);
}

void TPreviewImage::SetImage(const QImage& image) {
  image_ = image;
  update();
}

void TPreviewImage::SetSmooth(bool smooth) {
  smooth_ = smooth;
  update();
}

QRectF TPreviewImage::ImageRect() const {
  if (image_.isNull()) return {};
  // The picture's size in device-independent pixels: one picture pixel per device pixel.
  const qreal ratio = devicePixelRatioF();
  const QSizeF natural = QSizeF(image_.size()) / ratio;
  // At ratio 2 a 3000 x 2000 picture is naturally 1500 x 1000; in a 300 x 300 widget the scale is
  // min(1, 0.2, 0.3) = 0.2, giving 300 x 200 placed 50 from the top.
  const qreal scale = std::min({1.0, width() / natural.width(), height() / natural.height()});
  const QSizeF shown = natural * scale;
  return {(width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(),
          shown.height()};
}

void TPreviewImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (ground_ == TGround::White)
    painter.fillRect(rect(), Qt::white);
  else
    PaintChessboard(painter, rect(), 8);
  if (image_.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth_);
  painter.drawImage(ImageRect(), image_);
}

}  // namespace tw
