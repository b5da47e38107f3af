/*
 * Keeps the picture as loaded in loaded_ and derives from it the one drawn, picture_, with or
 * without a shadow. Opacity is applied only while painting, so changing it needs no new picture.
 */
#include "editor/WatermarkSample.h"

#include <QPainter>

#include "engine/OverlayEffects.h"
#include "imageops/ImageView.h"
#include "imageops/PixelProcessor.h"
#include "widgets/BitmapImage.h"

namespace tw {

TWatermarkSample::TWatermarkSample(QWidget* parent) : TPlacementSample({400, 193}, false, parent) {
  setObjectName(QStringLiteral("imgSampleImage"));
  SetSelectionShown(false);
}

bool TWatermarkSample::LoadPicture(const QString& path) {
  try {
    // If loading throws, the assignment never happens and the earlier picture stays, drawn
    // together with the failure text.
    loaded_ = LoadWatermark(path.toStdString(), upright_);
  } catch (const std::exception& error) {
    failure_ = QStringLiteral("Cannot show %1: %2").arg(path, QString::fromStdString(error.what()));
    update();
    return false;
  }
  failure_.clear();
  path_ = path;
  // The new picture has no shadow yet; a caller who wants one asks for it after loading.
  shadow_ = false;
  SetSelectionShown(true);
  ShowPicture(loaded_);
  return true;
}

void TWatermarkSample::SetShadow(bool shadow) {
  shadow_ = shadow;
  if (!HasPicture()) return;
  if (!shadow) {
    ShowPicture(loaded_);
    return;
  }
  TImageView view;
  view.Proc().AutoUndo = false;
  view.Bitmap() = loaded_;
  AddWaterMarkShadow(view);
  ShowPicture(view.Bitmap());
}

void TWatermarkSample::SetUpright(bool upright) {
  if (upright == upright_) return;
  upright_ = upright;
  // LoadPicture clears shadow_, so the wish is saved first. Without a picture, only the setting
  // changes, for the next load.
  const bool shadow = shadow_;
  if (!HasPicture() || !LoadPicture(path_)) return;
  if (shadow) SetShadow(true);
  emit PictureReloaded();
}

void TWatermarkSample::SetTransparency(int transparency) {
  transparency_ = transparency;
  update();
}

void TWatermarkSample::ShowPicture(const TImageBitmap& bitmap) {
  // The copy gives picture_ its own pixels, as SetShadow passes a bitmap that dies with its local
  // view.
  picture_ = BitmapImageView(bitmap).copy();
  SetBoxSize(picture_.size());
}

void TWatermarkSample::PaintContent(QPainter& painter) {
  if (!failure_.isEmpty()) {
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignBottom | Qt::TextWordWrap, failure_);
  }
  if (picture_.isNull()) return;
  painter.setOpacity(transparency_ / 255.0);
  painter.drawImage(Box().topLeft(), picture_);
  // Full opacity is restored for whatever is painted next with this painter.
  painter.setOpacity(1.0);
}

}  // namespace tw
