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

  // Loads the picture as the batch does, turned upright from its EXIF Orientation when
  // photos are turned upright (SetUpright); false (the sample unchanged, the reason shown
  // in it) when the file cannot be loaded.
  bool LoadPicture(const QString& path);
  // Gives the picture the shadow the batch gives it (or takes the loaded one again).
  void SetShadow(bool shadow);
  // Whether pictures are turned upright, as General.AutoOrient says for the batch (on at
  // first). A change loads the picture again from its file, with its shadow, and emits
  // PictureReloaded.
  void SetUpright(bool upright);
  // 0 invisible .. 255 opaque.
  void SetTransparency(int transparency);
  int Transparency() const { return transparency_; }
  bool HasPicture() const { return !loaded_.Empty(); }
  const QImage& Picture() const { return picture_; }

 signals:
  // The picture was loaded again in another orientation: it wants placing again.
  void PictureReloaded();

 protected:
  void PaintContent(QPainter& painter) override;

 private:
  void ShowPicture(const TImageBitmap& bitmap);

  TImageBitmap loaded_;  // the picture as loaded
  QImage picture_;       // what is drawn: with its shadow when asked for
  QString path_;         // the file loaded_ came from
  bool upright_ = true;
  bool shadow_ = false;
  int transparency_ = 255;
  QString failure_;
};

}  // namespace tw
