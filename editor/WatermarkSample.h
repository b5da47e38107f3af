#pragma once
// The Watermark page's sample: the watermark picture at its place and opacity over a
// chessboard that stands for the photo. It is hidden until a picture has been loaded;
// the user drags it with the mouse.
#include <QImage>
#include <QString>

#include "editor/PlacementSample.h"
#include "imageio/ImageBitmap.h"

namespace tw {

class TWatermarkSample : public TPlacementSample {
  Q_OBJECT

 public:
  explicit TWatermarkSample(QWidget* parent = nullptr);

  // Loads the picture as the batch does, turned upright from its EXIF Orientation; false
  // (the sample unchanged, the reason shown in it) when the file cannot be loaded.
  bool LoadPicture(const QString& path);
  // Gives the picture the shadow the batch gives it (or takes the loaded one again).
  void SetShadow(bool shadow);
  // 0 invisible .. 255 opaque.
  void SetTransparency(int transparency);
  int Transparency() const { return transparency_; }
  bool HasPicture() const { return !loaded_.Empty(); }
  const QImage& Picture() const { return picture_; }

 protected:
  void PaintContent(QPainter& painter) override;

 private:
  void ShowPicture(const TImageBitmap& bitmap);

  TImageBitmap loaded_;  // the picture as loaded, upright
  QImage picture_;       // what is drawn: with its shadow when asked for
  int transparency_ = 255;
  QString failure_;
};

}  // namespace tw
