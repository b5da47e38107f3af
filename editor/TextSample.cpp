/*
 * Draws a caption into a picture of the widget's size and keeps it in rendered_ as a cache. The
 * setters, a resize and a changed box only empty the cache; the next paint runs Render once,
 * however many changes came before.
 */
#include "editor/TextSample.h"

#include <QPainter>

#include "editor/PreviewImage.h"
#include "imageops/ImageView.h"
#include "imageops/Text.h"
#include "widgets/BitmapImage.h"

namespace tw {

TTextSample::TTextSample(QWidget* parent) : TPlacementSample({396, 169}, true, parent) {
  setObjectName(QStringLiteral("imgSampleText"));
  SetBoxSize({300, 16});
}

void TTextSample::SetLook(const TTextObject& object) {
  // The text is saved first because the next assignment overwrites object_ whole.
  const std::string text = object_.Text;
  object_ = object;
  object_.Text = text;
  rendered_ = {};
  update();
}

void TTextSample::SetText(const QString& text) {
  QString lines = text;
  object_.Text = lines.replace(u'\n', QStringLiteral("\r\n")).toStdString();
  rendered_ = {};
  update();
}

void TTextSample::resizeEvent(QResizeEvent* event) {
  rendered_ = {};
  TPlacementSample::resizeEvent(event);
}

void TTextSample::Render() {
  QImage ground(size(), QImage::Format_RGB888);
  {
    // The painter's scope has to close before ground is converted, so that all drawing has reached
    // the image.
    QPainter painter(&ground);
    PaintChessboard(painter, ground.rect(), SampleSquare);
  }
  TVectorView view;
  view.Bitmap() = QImageToBitmap(ground);
  TTextObject object = object_;
  object.Left = Box().left();
  object.Top = Box().top();
  object.Width = Box().width();
  object.Height = Box().height();
  view.Objects.push_back(std::move(object));
  DrawVectorObjects(view);
  rendered_ = BitmapImageView(view.Bitmap()).copy();
}

void TTextSample::PaintContent(QPainter& painter) {
  if (rendered_.isNull() || rendered_.size() != size()) Render();
  painter.drawImage(0, 0, rendered_);
}

}  // namespace tw
