#pragma once
// A picture shown shrunk to fit: large pictures are scaled down to the widget (keeping
// their proportions), small ones stand unscaled in the middle. The ground is white or a
// chessboard, so that transparent parts show. GUI thread only.
#include <QImage>
#include <QWidget>

class QPainter;

namespace tw {

class TPreviewImage : public QWidget {
  Q_OBJECT

 public:
  enum class TGround { White, Chessboard };

  explicit TPreviewImage(TGround ground, QWidget* parent = nullptr);

  void SetImage(const QImage& image);
  const QImage& Image() const { return image_; }

  // Smooth: scaled with a linear filter; otherwise each screen pixel takes the nearest
  // picture pixel.
  void SetSmooth(bool smooth);
  bool Smooth() const { return smooth_; }

  QSize sizeHint() const override { return {152, 120}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF ImageRect() const;

  TGround ground_;
  QImage image_;
  bool smooth_ = true;
};

// Paints a chessboard of squares `square` pixels wide (white and light gray) over rect.
void PaintChessboard(QPainter& painter, const QRect& rect, int square);

}  // namespace tw
