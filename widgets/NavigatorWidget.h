#pragma once
// The navigator of an image view window: the whole photo, shrunk to fit, with a frame
// around the part the image view shows. Dragging the frame (or pressing elsewhere, which
// first brings the frame there) scrolls the image view. GUI thread only.
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace tw {

class TImageViewWidget;

class TNavigatorWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TNavigatorWidget(QWidget* parent = nullptr);

  // Makes this the navigator of view (none: shows nothing).
  void SetView(TImageViewWidget* view);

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
  QImage thumbnail_;
  QSize imageSize_;
  std::optional<QPointF> grab_;  // photo offset from the frame's centre to the grab point
};

}  // namespace tw
