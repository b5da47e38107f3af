#pragma once
// The image view window: it holds an engine image view (imageops/ImageView.h) with its
// processor and selection, and draws the view's image on a white ground, only the part that is
// visible at the current zoom, straight from the bitmap's memory (no scaled copy of the whole photo
// is made), and lets the user draw an elliptical selection with the left mouse button. A photo
// smaller than the window stands in its middle. GUI thread only.
//
// Whoever replaces the view's bitmap calls ImageChanged (the processor's change notice is
// connected to it), since the drawing reads the bitmap's memory directly.
#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <optional>

#include "imageops/ImageView.h"

namespace tw {

class TImageViewWidget : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Zooms are percentages; 100 shows one photo pixel per screen pixel.
  static constexpr double MaxZoom = 10000;

  explicit TImageViewWidget(QWidget* parent = nullptr);

  TImageView& View() { return view_; }
  const TImageView& View() const { return view_; }

  double Zoom() const { return zoom_; }
  // Sets the zoom, keeping the point in the middle of the window where it is; a zoom of 0
  // or below (or above MaxZoom) is ignored.
  void SetZoom(double percent);

  // Re-reads the view's bitmap: call after loading or replacing it.
  void ImageChanged();
  // Shows text in place of a photo (for a photo that cannot be opened); an empty text
  // shows the photo again.
  void ShowMessage(const QString& text);
  QString Message() const { return message_; }

  // Scrolls so that the photo's centre is in the middle of the window.
  void CenterImage();
  // Scrolls so that the photo point (in photo pixels) is in the middle of the window.
  void CenterOn(const QPointF& imagePoint);
  // The part of the photo shown, in photo pixels (empty when there is no photo).
  QRectF VisibleImageRect() const;

  // Photo pixel under a point of the viewport, and back.
  QPointF ViewportToImage(const QPointF& point) const;
  QPointF ImageToViewport(const QPointF& point) const;

 signals:
  // The visible part moved or changed size (scrolling, zoom, resizing, a new photo).
  void VisibleAreaChanged();
  // The view's bitmap was re-read.
  void ImageReplaced();
  // The user drew or removed the selection.
  void SelectionChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QSizeF ContentSize() const;
  QPointF ContentOrigin() const;  // where the photo's top-left stands in the viewport
  void UpdateScrollBars();
  QPoint ClampedImagePixel(const QPointF& viewportPoint) const;
  void PaintSelection(class QPainter& painter) const;

  TImageView view_;
  QImage image_;  // shares the bitmap's memory, see BitmapImageView
  double zoom_ = 100;
  QString message_;
  std::optional<QPoint> dragStart_;  // photo pixel where the drag began
  QPoint dragEnd_;
};

}  // namespace tw
