/*
 * Draws a small landscape in memory and shows it as a live sample of the shadow settings. The
 * picture is made once in the constructor; Refresh applies the effect to it and keeps the finished
 * image, which paintEvent only has to draw.
 */
#include "editor/ShadowSample.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "engine/OverlayEffects.h"
#include "engine/ParamTable.h"
#include "imageops/Canvas.h"
#include "imageops/ImageView.h"
#include "imageops/PixelProcessor.h"
#include "widgets/BitmapImage.h"
#include "widgets/ColorSwatch.h"

namespace tw {

TImageBitmap ShadowSamplePhoto() {
  QImage image(150, 113, QImage::Format_RGB888);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 70);
  sky.setColorAt(0, QColor(70, 130, 200));
  sky.setColorAt(1, QColor(190, 220, 245));
  painter.fillRect(image.rect(), sky);
  QRadialGradient sun(112, 28, 16);
  sun.setColorAt(0, QColor(255, 250, 210));
  sun.setColorAt(1, QColor(255, 210, 90, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(sun);
  painter.drawEllipse(QPointF(112, 28), 16, 16);
  // The hills are painted from back to front, as the near one covers the lower part of the far
  // one.
  QPainterPath far;
  far.moveTo(0, 72);
  far.cubicTo(30, 48, 60, 56, 85, 66);
  far.cubicTo(110, 76, 130, 52, 150, 60);
  far.lineTo(150, 113);
  far.lineTo(0, 113);
  painter.setBrush(QColor(90, 120, 140));
  painter.drawPath(far);
  QPainterPath near;
  near.moveTo(0, 90);
  near.cubicTo(40, 74, 90, 96, 150, 82);
  near.lineTo(150, 113);
  near.lineTo(0, 113);
  QLinearGradient grass(0, 80, 0, 113);
  grass.setColorAt(0, QColor(110, 160, 70));
  grass.setColorAt(1, QColor(60, 110, 40));
  painter.setBrush(grass);
  painter.drawPath(near);
  // Drawing must be finished before the image is read for the conversion.
  painter.end();
  return QImageToBitmap(image);
}

TShadowSample::TShadowSample(QWidget* parent)
    : QWidget(parent), photo_(ShadowSamplePhoto()), ground_(Qt::white) {
  setObjectName(QStringLiteral("imgSampleShadow"));
  setMinimumSize(160, 120);
  shown_ = BitmapImageView(photo_).copy();
}

void TShadowSample::Refresh(const TEffParams& params, bool shadow) {
  TVectorView view;
  view.Proc().AutoUndo = false;
  // Starting from the plain photo each time keeps one shadow from being added on top of the last.
  view.Bitmap() = photo_;
  if (shadow) {
    EffectShadow(view, params);
    // The widget's ground takes the background colour held by the view after the effect, so the
    // area around the picture matches it.
    ground_ = ToQColor(view.Background);
  }
  FlattenAlpha(view);
  // The copy gives shown_ its own pixels, since the local view is gone when this method returns.
  shown_ = BitmapImageView(view.Bitmap()).copy();
  update();
}

void TShadowSample::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ground_);
  painter.drawImage(0, 0, shown_);
}

}  // namespace tw
