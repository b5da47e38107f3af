/*
 * Draws a shrunken copy of the image view's photo with a frame over the visible part, and turns
 * presses and drags into CenterOn calls on the view. RebuildThumbnail runs when the view, its
 * bitmap or this widget's size changes, and sets thumbnail_ and imageSize_ together; scrolling and
 * zooming only repaint. Painting and mouse handling share one mapping: Scale, the PictureRect
 * built on it, and ToImage as its inverse.
 */
#include "widgets/NavigatorWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "widgets/BitmapImage.h"
#include "widgets/ImageViewWidget.h"

namespace tw {

TNavigatorWidget::TNavigatorWidget(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::OpenHandCursor);
}

void TNavigatorWidget::SetView(TImageViewWidget* view) {
  // Without this the former view would go on triggering rebuilds and repaints here.
  if (view_) disconnect(view_, nullptr, this, nullptr);
  view_ = view;
  if (view_) {
    connect(view_, &TImageViewWidget::ImageReplaced, this, &TNavigatorWidget::RebuildThumbnail);
    connect(view_, &TImageViewWidget::VisibleAreaChanged, this, qOverload<>(&QWidget::update));
  }
  RebuildThumbnail();
}

void TNavigatorWidget::SetPicture(TImageBitmap picture) {
  picture_ = std::move(picture);
}

void TNavigatorWidget::RebuildThumbnail() {
  thumbnail_ = {};
  imageSize_ = {};
  if (view_) {
    const QImage image = BitmapImageView(view_->View().Bitmap());
    // Taken from the view's bitmap even when picture_ supplies the pixels, since the frame and
    // CenterOn work in that bitmap's pixels.
    imageSize_ = image.size();
    if (!image.isNull()) {
      // Counted in device pixels: a 6000x4000 photo in a 300x300 widget at ratio 2 fits 600x400,
      // so the rough pick is 2400x1600.
      const QSize fit = image.size().scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatio);
      const QImage source = picture_.Empty() ? image : BitmapImageView(picture_);
      // A quick pick of every few pixels first, then a smooth shrink of that: close to a
      // smooth shrink of the whole photo at a fraction of its cost.
      const QImage rough = source.width() > 4 * fit.width()
                               ? source.scaled(fit * 4, Qt::KeepAspectRatio, Qt::FastTransformation)
                               : source;
      thumbnail_ =
          rough.scaled(fit.expandedTo({1, 1}), Qt::KeepAspectRatio, Qt::SmoothTransformation);
      thumbnail_.setDevicePixelRatio(devicePixelRatioF());
    }
  }
  update();
}

double TNavigatorWidget::Scale() const {
  // With no photo, 1 avoids dividing by zero here and in ToImage.
  if (imageSize_.isEmpty()) return 1;
  return std::min(double(width()) / imageSize_.width(), double(height()) / imageSize_.height());
}

QRectF TNavigatorWidget::PictureRect() const {
  if (imageSize_.isEmpty()) return {};
  const QSizeF shown = QSizeF(imageSize_) * Scale();
  return {QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown};
}

QRectF TNavigatorWidget::FrameRect() const {
  if (!view_ || imageSize_.isEmpty()) return {};
  const QRectF visible = view_->VisibleImageRect();
  const double scale = Scale();
  return {PictureRect().topLeft() + visible.topLeft() * scale, visible.size() * scale};
}

QPointF TNavigatorWidget::ToImage(const QPointF& point) const {
  return (point - PictureRect().topLeft()) / Scale();
}

void TNavigatorWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Mid));
  if (thumbnail_.isNull()) return;
  painter.drawImage(PictureRect(), thumbnail_);
  // The half-pixel inset draws the thin blue line just inside the frame's edge; the wider white
  // one beneath leaves a light rim on both sides.
  const QRectF frame = FrameRect().adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(Qt::white, 3));
  painter.drawRect(frame);
  painter.setPen(QPen(QColor(0, 90, 200), 1));
  painter.drawRect(frame);
}

void TNavigatorWidget::resizeEvent(QResizeEvent*) {
  RebuildThumbnail();
}

void TNavigatorWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !view_ || imageSize_.isEmpty()) return;
  const QPointF point = ToImage(event->position());
  if (FrameRect().contains(event->position())) {
    // Keeping the offset stops the frame from jumping to the pointer: grabbed 200 photo pixels
    // right of its centre, a move to x 1500 centres the view on 1300.
    grab_ = point - view_->VisibleImageRect().center();
  } else {
    view_->CenterOn(point);
    grab_ = QPointF(0, 0);
  }
  setCursor(Qt::ClosedHandCursor);
}

void TNavigatorWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!grab_ || !view_) return;
  view_->CenterOn(ToImage(event->position()) - *grab_);
}

void TNavigatorWidget::mouseReleaseEvent(QMouseEvent*) {
  grab_.reset();
  setCursor(Qt::OpenHandCursor);
}

}  // namespace tw
