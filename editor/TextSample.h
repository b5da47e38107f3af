#pragma once
// The Text page's sample: the caption in its font, colour, opacity and shadow, drawn by
// the engine's own text renderer into a chessboard that stands for the photo, so that the
// sample shows what the batch draws. Dragging moves the text box, the grip resizes it.
#include <QImage>

#include "editor/PlacementSample.h"
#include "imageops/TextObject.h"

namespace tw {

class TTextSample : public TPlacementSample {
  Q_OBJECT

 public:
  explicit TTextSample(QWidget* parent = nullptr);

  // The object drawn; its box is the sample's Box().
  const TTextObject& Object() const { return object_; }
  // Takes everything but the box from object.
  void SetLook(const TTextObject& object);
  void SetText(const QString& text);
  // The picture last drawn, chessboard included.
  const QImage& Rendered() const { return rendered_; }

 protected:
  void PaintContent(QPainter& painter) override;
  void BoxChanged() override { rendered_ = {}; }
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Render();

  TTextObject object_;
  QImage rendered_;
};

}  // namespace tw
