#pragma once
// The navigator of an image view window: the whole photo, shrunk to fit, with a frame
// around the part the image view shows. Dragging the frame (or pressing elsewhere, which
// first brings the frame there) scrolls the image view. GUI thread only.
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "imageio/ImageBitmap.h"

namespace tw {

class TImageViewWidget;

class TNavigatorWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TNavigatorWidget(QWidget* parent = nullptr);

  // Makes this the navigator of view (none: shows nothing).
  void SetView(TImageViewWidget* view);

  // A smaller decode of the photo the view shows (a JPEG decoded with DCT scaling), which
  // the thumbnail is made from instead of the view's full bitmap from the view's next
  // ImageReplaced on; an empty one returns to the bitmap. The bitmap still gives the
  // photo's size.
  void SetPicture(TImageBitmap picture);

  // Where the shrunk photo stands, and the frame, in this widget's coordinates.
  QRectF PictureRect() const;
  QRectF FrameRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void RebuildThumbnail();
  QPointF ToImage(const QPointF& point) const;
  double Scale() const;  // widget pixels per photo pixel

  QPointer<TImageViewWidget> view_;
  TImageBitmap picture_;
  QImage thumbnail_;
  QSize imageSize_;
  std::optional<QPointF> grab_;  // photo offset from the frame's centre to the grab point
};

}  // namespace tw
