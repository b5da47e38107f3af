#pragma once
// The program's pictures are SVG resources under :/images/, drawn at the size asked for
// and at the screen's pixel ratio.
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace tw {

// name is the file name without folder and extension, e.g. "rotate-left".
QPixmap SvgPixmap(const QString& name, QSize size, qreal pixelRatio = 1.0);
QIcon SvgIcon(const QString& name);

}  // namespace tw
