#pragma once
// A colour swatch: a button filled with a colour value of the engine (red in the lowest
// byte). A click, or Space while it has the focus, opens the colour dialog preset with the
// swatch's colour; OK takes the chosen colour. A system colour (top byte set) is shown
// resolved and kept as it is until the user picks another.
#include <QToolButton>

#include "imageops/Color.h"

namespace tw {

QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

class TColorSwatch : public QToolButton {
  Q_OBJECT

 public:
  explicit TColorSwatch(const QString& dialogTitle, QWidget* parent = nullptr);

  TColor Color() const { return color_; }
  void SetColor(TColor color);

  QSize sizeHint() const override;

  // Opens the colour dialog; true when the user chose a colour.
  bool PickColor();

 signals:
  // The user chose a colour in the dialog.
  void ColorPicked(tw::TColor color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString dialogTitle_;
  TColor color_ = clWhite;
};

}  // namespace tw
