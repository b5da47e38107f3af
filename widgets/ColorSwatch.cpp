/*
 * Converts between the engine's colour value and QColor, and builds a button on the two. A click
 * runs PickColor, which stores the dialog's choice through SetColor, and the repaint fills the
 * button from color_.
 */
#include "widgets/ColorSwatch.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace tw {

QColor ToQColor(TColor color) {
  const TRGBTriple rgb = ColorToRGBTriple(color);
  return QColor(rgb.r, rgb.g, rgb.b);
}

TColor FromQColor(const QColor& color) {
  // Red 1, green 2, blue 3 give 0x030201; alpha is dropped.
  return static_cast<TColor>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

TColorSwatch::TColorSwatch(const QString& dialogTitle, QWidget* parent)
    : QToolButton(parent), dialogTitle_(dialogTitle) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setToolTip(dialogTitle);
  setAccessibleName(dialogTitle);
  connect(this, &QToolButton::clicked, this, &TColorSwatch::PickColor);
}

void TColorSwatch::SetColor(TColor color) {
  color_ = color;
  update();
}

QSize TColorSwatch::sizeHint() const {
  const int height = fontMetrics().height() + 10;
  return {height * 2, height};
}

bool TColorSwatch::PickColor() {
  const QColor chosen = QColorDialog::getColor(ToQColor(color_), this, dialogTitle_);
  // A cancelled dialog returns an invalid colour: color_ stays and no signal goes out.
  if (!chosen.isValid()) return false;
  SetColor(FromQColor(chosen));
  emit ColorPicked(color_);
  return true;
}

void TColorSwatch::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  option.text.clear();
  option.icon = QIcon();
  painter.drawComplexControl(QStyle::CC_ToolButton, option);
  const QRect fill = rect().adjusted(5, 5, -5, -5);
  painter.fillRect(fill, ToQColor(color_));
  painter.setPen(palette().color(QPalette::Mid));
  // A one-pixel pen draws one pixel beyond the rectangle's width and height, so it is shrunk to
  // stay on the fill.
  painter.drawRect(fill.adjusted(0, 0, -1, -1));
}

}  // namespace tw
