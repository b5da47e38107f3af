/*
 * Shows a photo at a zoom and scroll position and lets the mouse select an ellipse on it.
 * ContentOrigin ties the two coordinate systems together: painting, centring and the mouse all
 * convert through it and zoom_. The scroll bars hold the position, so their ranges must be updated
 * whenever the photo, the zoom or the viewport changes. A drag lives in dragStart_ and dragEnd_,
 * in photo pixels, and becomes the view's selection on release.
 */
#include "widgets/ImageViewWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "widgets/BitmapImage.h"

namespace tw {

TImageViewWidget::TImageViewWidget(QWidget* parent) : QAbstractScrollArea(parent) {
  viewport()->setCursor(Qt::CrossCursor);
  viewport()->setAutoFillBackground(false);
  view_.OnChange = [this] { ImageChanged(); };
  ImageChanged();
}

void TImageViewWidget::ImageChanged() {
  // Comes first, since the scroll ranges and the repaint depend on image_.
  image_ = BitmapImageView(view_.Bitmap());
  UpdateScrollBars();
  viewport()->update();
  emit ImageReplaced();
  emit VisibleAreaChanged();
}

// While the text is not empty it is painted instead of the photo, and no drag can start.
void TImageViewWidget::ShowMessage(const QString& text) {
  message_ = text;
  viewport()->update();
}

void TImageViewWidget::SetZoom(double percent) {
  // Written as a negation so that NaN is rejected too.
  if (!(percent > 0) || percent > MaxZoom) return;
  // Must be read before zoom_ changes, because the conversion uses the current zoom.
  const QPointF middle = ViewportToImage(QRectF(viewport()->rect()).center());
  zoom_ = percent;
  // The new ranges must be in place before CenterOn, as a scroll bar cuts values to its range. A
  // photo 1000 wide in a 200-pixel viewport scrolls to 800 at 100% but to 3800 at 400%.
  UpdateScrollBars();
  if (!image_.isNull()) CenterOn(middle);
  viewport()->update();
  emit VisibleAreaChanged();
}

QSizeF TImageViewWidget::ContentSize() const {
  return QSizeF(image_.width(), image_.height()) * (zoom_ / 100);
}

// Where the photo's top left corner lies in the viewport, decided for each axis alone. Content 120
// wide in a 260-pixel viewport starts at (260 - 120) / 2 = 70; wider content scrolled by 30 starts
// at -30.
QPointF TImageViewWidget::ContentOrigin() const {
  const QSizeF content = ContentSize();
  const QSize port = viewport()->size();
  const double x = content.width() < port.width() ? (port.width() - content.width()) / 2
                                                  : -horizontalScrollBar()->value();
  const double y = content.height() < port.height() ? (port.height() - content.height()) / 2
                                                    : -verticalScrollBar()->value();
  return {std::floor(x), std::floor(y)};
}

void TImageViewWidget::UpdateScrollBars() {
  const QSizeF content = ContentSize();
  const QSize port = viewport()->size();
  auto set = [](QScrollBar* bar, double content, int port) {
    // Rounded up so that a last partial pixel can be reached: content of 100.5 in 80 pixels
    // scrolls from 0 to 21. Content that fits gets the range 0 to 0.
    bar->setRange(0, std::max(0, static_cast<int>(std::ceil(content)) - port));
    bar->setPageStep(port);
    bar->setSingleStep(std::max(1, port / 20));
  };
  set(horizontalScrollBar(), content.width(), port.width());
  set(verticalScrollBar(), content.height(), port.height());
}

// For a photo smaller than the viewport the values come out negative and the bars hold them at 0;
// ContentOrigin does the centring then.
void TImageViewWidget::CenterImage() {
  const QSizeF content = ContentSize();
  const QSize port = viewport()->size();
  // Whole pixels, truncated toward zero, as the scroll position is.
  horizontalScrollBar()->setValue((static_cast<int>(content.width()) - port.width()) / 2);
  verticalScrollBar()->setValue((static_cast<int>(content.height()) - port.height()) / 2);
}

// At 200% in a 300-pixel viewport, x = 150 scrolls to 300 - 150 = 150. Near the photo's edges the
// scroll range wins, so the point may end up off the middle.
void TImageViewWidget::CenterOn(const QPointF& imagePoint) {
  const double scale = zoom_ / 100;
  const QSize port = viewport()->size();
  horizontalScrollBar()->setValue(
      static_cast<int>(std::lround(imagePoint.x() * scale - port.width() / 2.0)));
  verticalScrollBar()->setValue(
      static_cast<int>(std::lround(imagePoint.y() * scale - port.height() / 2.0)));
}

QRectF TImageViewWidget::VisibleImageRect() const {
  if (image_.isNull()) return {};
  const QRectF shown(ViewportToImage(QPointF(0, 0)),
                     ViewportToImage(QPointF(viewport()->width(), viewport()->height())));
  // Cuts off the white margins around a small photo.
  return shown.intersected(QRectF(0, 0, image_.width(), image_.height()));
}

QPointF TImageViewWidget::ViewportToImage(const QPointF& point) const {
  return (point - ContentOrigin()) / (zoom_ / 100);
}

QPointF TImageViewWidget::ImageToViewport(const QPointF& point) const {
  return point * (zoom_ / 100) + ContentOrigin();
}

void TImageViewWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.fillRect(event->rect(), Qt::white);
  if (!message_.isEmpty()) {
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(viewport()->rect().adjusted(16, 16, -16, -16),
                     Qt::AlignCenter | Qt::TextWordWrap, message_);
    return;
  }
  if (image_.isNull()) return;
  // The whole photo pixels behind the damaged area, drawn at their exact place, so strips
  // repainted while scrolling meet without seams.
  const double scale = zoom_ / 100;
  const QPointF origin = ContentOrigin();
  const QRectF damaged = QRectF(event->rect()).translated(-origin);
  // Rounding outward takes in photo pixels that are only partly damaged. At 300%, damage from 10
  // to 20 covers photo pixels 3 to 6, drawn from 9 to 21.
  const int x1 = std::max(0, static_cast<int>(std::floor(damaged.left() / scale)));
  const int y1 = std::max(0, static_cast<int>(std::floor(damaged.top() / scale)));
  const int x2 = std::min(image_.width(), static_cast<int>(std::ceil(damaged.right() / scale)));
  const int y2 = std::min(image_.height(), static_cast<int>(std::ceil(damaged.bottom() / scale)));
  if (x1 < x2 && y1 < y2) {
    const QRect source(x1, y1, x2 - x1, y2 - y1);
    const QRectF target(origin + QPointF(x1, y1) * scale, QSizeF(source.size()) * scale);
    // Smooth when shrinking; when enlarging the photo's pixels stay crisp, as an eye
    // retoucher wants to see them.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 100);
    painter.drawImage(target, image_, source);
  }
  PaintSelection(painter);
}

void TImageViewWidget::PaintSelection(QPainter& painter) const {
  QRect box;
  // A drag in progress hides the stored selection, which stays untouched until the release.
  if (dragStart_) {
    box = QRect(*dragStart_, dragEnd_).normalized();
  } else if (view_.HasSelection()) {
    const TSelectionMask& mask = *view_.Selection;
    box = QRect(QPoint(mask.X1, mask.Y1), QPoint(mask.X2, mask.Y2));
  } else {
    return;
  }
  // Inclusive pixel box to the outline around those pixels.
  const QRectF outline(ImageToViewport(box.topLeft()),
                       ImageToViewport(QPointF(box.right() + 1, box.bottom() + 1)));
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setBrush(Qt::NoBrush);
  // A solid white line under the black dashes keeps the outline visible on both dark and light
  // parts of the photo.
  painter.setPen(QPen(Qt::white, 1));
  painter.drawEllipse(outline);
  painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
  painter.drawEllipse(outline);
}

void TImageViewWidget::resizeEvent(QResizeEvent* event) {
  // The viewport's resize (scroll bars coming or going, the window resized): the point in
  // its middle stays there.
  QAbstractScrollArea::resizeEvent(event);
  const QSize grown = event->size() - event->oldSize();
  // Taken before UpdateScrollBars, which may cut the values. When the viewport grows from 300 to
  // 320, a value of 150 becomes 140, and the middle stays at content position 300.
  const int x = horizontalScrollBar()->value() - grown.width() / 2;
  const int y = verticalScrollBar()->value() - grown.height() / 2;
  UpdateScrollBars();
  if (event->oldSize().isValid()) {
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
  }
  emit VisibleAreaChanged();
}

// The scroll bars' value changes arrive here, including those from CenterOn. Everything is
// repainted, since ContentOrigin has moved.
void TImageViewWidget::scrollContentsBy(int, int) {
  viewport()->update();
  emit VisibleAreaChanged();
}

// Needs a non-null image: a width of 0 would put the upper bound at -1, below the lower one, which
// std::clamp does not allow. On a photo 100 wide, x = 149.5 gives 99 and x = -0.4 gives 0.
QPoint TImageViewWidget::ClampedImagePixel(const QPointF& viewportPoint) const {
  const QPointF p = ViewportToImage(viewportPoint);
  return {std::clamp(static_cast<int>(std::floor(p.x())), 0, image_.width() - 1),
          std::clamp(static_cast<int>(std::floor(p.y())), 0, image_.height() - 1)};
}

void TImageViewWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || image_.isNull() || !message_.isEmpty()) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  // A set dragStart_ is what marks a drag for the move, release and paint code.
  dragStart_ = ClampedImagePixel(event->position());
  dragEnd_ = *dragStart_;
  viewport()->update();
}

void TImageViewWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!dragStart_) return;
  dragEnd_ = ClampedImagePixel(event->position());
  viewport()->update();
}

void TImageViewWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragStart_ || event->button() != Qt::LeftButton) return;
  dragEnd_ = ClampedImagePixel(event->position());
  // Start and end are compared as photo pixels, so when enlarged, a small movement within one
  // photo pixel still counts as a click.
  const QPoint start = *dragStart_;
  // Ends the drag, so that painting goes back to the stored selection.
  dragStart_.reset();
  // A click without a drag removes the selection.
  if (start == dragEnd_)
    view_.Selection.reset();
  else
    view_.Selection = TSelectionMask::Ellipse(start.x(), start.y(), dragEnd_.x(), dragEnd_.y());
  viewport()->update();
  emit SelectionChanged();
}

}  // namespace tw
