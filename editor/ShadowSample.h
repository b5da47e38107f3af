#pragma once
// The Shadow page's sample: a small photo of our own with the soft shadow the batch gives
// it, drawn by the engine's Shadow effect on the background colour. Every redraw starts
// from the unshadowed photo, so shadows never add up.
#include <QImage>
#include <QWidget>

#include "engine/EffParams.h"
#include "imageio/ImageBitmap.h"

namespace tw {

class TShadowSample : public QWidget {
  Q_OBJECT

 public:
  explicit TShadowSample(QWidget* parent = nullptr);

  // Redraws with the Shadow procedure's parameters; without shadow shows the photo alone.
  void Refresh(const TEffParams& params, bool shadow);
  const QImage& Shown() const { return shown_; }

  QSize sizeHint() const override { return {233, 177}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TImageBitmap photo_;
  QImage shown_;
  QColor ground_;
};

// The sample photo: a 150 × 113 landscape drawn by the program.
TImageBitmap ShadowSamplePhoto();

}  // namespace tw
