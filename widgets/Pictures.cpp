/*
 * Renders a named SVG resource into a transparent pixmap, or into an icon holding several fixed
 * sizes.
 */
#include "widgets/Pictures.h"

#include <QPainter>
#include <QSvgRenderer>

namespace tw {

QPixmap SvgPixmap(const QString& name, QSize size, qreal pixelRatio) {
  QSvgRenderer renderer(":/images/" + name + ".svg");
  QPixmap pixmap(size * pixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  renderer.render(&painter);
  painter.end();
  // Set after painting, so that the renderer fills the whole enlarged pixmap in device pixels.
  pixmap.setDevicePixelRatio(pixelRatio);
  return pixmap;
}

QIcon SvgIcon(const QString& name) {
  QIcon icon;
  for (int side : {16, 22, 24, 32, 48, 64}) icon.addPixmap(SvgPixmap(name, {side, side}));
  return icon;
}

}  // namespace tw
