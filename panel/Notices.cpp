/*
 * Paints the notices' pictures with QPainter and sets up and ends their dialogs. Each picture
 * function takes a Canvas, which is sized in device pixels but painted in logical ones, and layers
 * its scene from back to front with the Draw helpers. Pens and brushes set by a helper stay on the
 * shared painter, so code that draws an outline or a shape sets its own first.
 */
#include "panel/Notices.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "widgets/Pictures.h"

namespace tw {

namespace {

const QColor kDesktopTop(118, 165, 214);
const QColor kDesktopBottom(62, 112, 170);
const QColor kTaskbar(38, 42, 48);
const QColor kPanelBorder(60, 60, 60);
const QColor kPanelFace(240, 240, 240);
const QColor kBoxColors[] = {QColor(111, 168, 220), QColor(143, 201, 122), QColor(246, 178, 107)};

qreal PixelRatio() {
  return qApp ? qApp->devicePixelRatio() : 1.0;
}

// Rounds the pixel size: 150 x 113 at ratio 1.5 becomes 225 x 170 pixels. The ratio is set before
// painting starts so that painters work in logical units, and the fill replaces the undefined
// content of a new pixmap.
QPixmap Canvas(int width, int height) {
  const qreal ratio = PixelRatio();
  QPixmap pixmap(QSize(width, height) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::white);
  return pixmap;
}

// Undoes Canvas's scaling: 225 x 170 pixels at ratio 1.5 give 150 x 113.3, rounded back to 150 x
// 113.
QRect LogicalRect(const QPixmap& pixmap) {
  return QRect(QPoint(0, 0), pixmap.deviceIndependentSize().toSize());
}

void FillDesktop(QPainter& painter, const QRect& area) {
  QLinearGradient gradient(area.topLeft(), area.bottomLeft());
  gradient.setColorAt(0, kDesktopTop);
  gradient.setColorAt(1, kDesktopBottom);
  painter.fillRect(area, gradient);
}

// The panel in miniature: dark caption and borders around a column of boxes.
void DrawPanel(QPainter& painter, const QRect& bounds) {
  painter.fillRect(bounds, kPanelBorder);
  QRect face = bounds.adjusted(2, 7, -2, -2);
  painter.fillRect(face, kPanelFace);
  // Three boxes with 3-pixel gaps share the face: an 80-high panel has a face of 71, so (71 - 4) /
  // 3 - 3 = 19. The minimum of 6 keeps boxes visible in a low panel, where the check below then
  // drops those that no longer fit.
  int boxHeight = std::max(6, (face.height() - 4) / 3 - 3);
  for (int index = 0; index < 3; ++index) {
    QRect box(face.x() + 2, face.y() + 2 + index * (boxHeight + 3), face.width() - 4, boxHeight);
    if (box.bottom() > face.bottom()) break;
    painter.fillRect(box, kBoxColors[index]);
  }
}

void DrawArrow(QPainter& painter, QPointF from, QPointF to, const QColor& color) {
  painter.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawLine(from, to);
  // Runs from the tip backwards, since setLength and setAngle keep a line's first point: for an
  // arrow pointing right, back is at 180 degrees and the two barbs at 210 and 150.
  QLineF back(to, from);
  for (qreal turn : {30.0, -30.0}) {
    QLineF head = back;
    head.setLength(7);
    head.setAngle(back.angle() + turn);
    painter.drawLine(head);
  }
}

void DrawCursor(QPainter& painter, QPointF tip) {
  QPainterPath arrow;
  arrow.moveTo(tip);
  arrow.lineTo(tip + QPointF(0, 13));
  arrow.lineTo(tip + QPointF(3.5, 10));
  arrow.lineTo(tip + QPointF(6, 15));
  arrow.lineTo(tip + QPointF(8, 14));
  arrow.lineTo(tip + QPointF(5.5, 9));
  arrow.lineTo(tip + QPointF(10, 9));
  arrow.closeSubpath();
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  painter.drawPath(arrow);
}

void DrawPhoto(QPainter& painter, const QRect& frame, const QColor& sky, bool selected) {
  painter.setPen(selected ? QPen(QColor(40, 110, 200), 2) : QPen(QColor(170, 170, 170), 1));
  painter.setBrush(sky);
  painter.drawRect(frame);
  QPainterPath hills;
  // The ridge points are fractions of the frame, so the same hills fit the 46 x 32 and the 26 x 18
  // photos.
  hills.moveTo(frame.left(), frame.bottom());
  hills.lineTo(frame.left() + frame.width() * 0.35, frame.top() + frame.height() * 0.45);
  hills.lineTo(frame.left() + frame.width() * 0.6, frame.top() + frame.height() * 0.7);
  hills.lineTo(frame.left() + frame.width() * 0.8, frame.top() + frame.height() * 0.5);
  hills.lineTo(frame.right(), frame.bottom());
  hills.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(70, 130, 80));
  painter.drawPath(hills);
}

}  // namespace

QPixmap AutoHidePicture() {
  QPixmap pixmap = Canvas(150, 113);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  FillDesktop(painter, QRect(0, 0, 150, 101));
  painter.fillRect(QRect(0, 101, 150, 12), kTaskbar);
  // Where the panel stood, and the panel half way out of the screen.
  painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRect(122, 14, 26, 80));
  // Starts 14 to the right of the outline: of its 26 columns, 136 to 149 are on the canvas and the
  // other 12 are clipped.
  DrawPanel(painter, QRect(136, 14, 26, 80));
  DrawArrow(painter, QPointF(98, 54), QPointF(128, 54), QColor(255, 220, 90));
  DrawCursor(painter, QPointF(30, 60));
  return pixmap;
}

QPixmap TrayIconPicture() {
  QPixmap pixmap = Canvas(122, 34);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(LogicalRect(pixmap), kTaskbar);
  // Two neighbouring tray icons, then ours, ringed, then the clock.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(150, 150, 150));
  painter.drawEllipse(QRect(8, 11, 12, 12));
  painter.drawRoundedRect(QRect(28, 11, 12, 12), 2, 2);
  QRect ours(48, 9, 16, 16);
  painter.drawPixmap(ours, ProgramIconPicture(ours.size()));
  painter.setPen(QPen(QColor(255, 200, 60), 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(ours.adjusted(-4, -4, 4, 4), 4, 4);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(11);
  painter.setFont(font);
  painter.drawText(QRect(74, 0, 44, 34), Qt::AlignCenter, QStringLiteral("10:42"));
  return pixmap;
}

QPixmap HowItWorksPicture() {
  QPixmap pixmap = Canvas(300, 226);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  FillDesktop(painter, LogicalRect(pixmap));
  // A file manager with a grid of photos, two of them selected.
  QRect window(10, 20, 180, 150);
  painter.fillRect(window, Qt::white);
  painter.fillRect(QRect(window.topLeft(), QSize(window.width(), 14)), QColor(90, 90, 100));
  const QColor skies[] = {QColor(180, 215, 245), QColor(250, 210, 160), QColor(200, 230, 250)};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      QRect frame(window.x() + 10 + column * 56, window.y() + 24 + row * 40, 46, 32);
      DrawPhoto(painter, frame, skies[(row + column) % 3], row == 0 && column < 2);
    }
  // The panel at the right edge, and the drag towards its second box.
  QRect panel(244, 8, 48, 210);
  DrawPanel(painter, panel);
  // Starts on the second selected photo (76 to 121 across, 44 to 75 down) and stops 12 short of
  // the panel.
  DrawArrow(painter, QPointF(110, 60), QPointF(232, 90), QColor(255, 220, 90));
  DrawPhoto(painter, QRect(200, 96, 26, 18), skies[0], true);
  DrawCursor(painter, QPointF(212, 104));
  return pixmap;
}

QPixmap ProgramIconPicture(QSize size) {
  return SvgPixmap(QStringLiteral("tarnwell"), size, PixelRatio());
}

// Call before the dialog is shown: setWindowFlags hides a visible window. CustomizeWindowHint
// drops the default title bar hints, so the title and the close box are asked for by name.
void MakeFixedDialog(QDialog& dialog, QSize size) {
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint);
  dialog.setFixedSize(size);
}

void EndNotice(QDialog& notice, const QCheckBox& dontShowAgain) {
  notice.done(dontShowAgain.isChecked() ? QDialog::Accepted : QDialog::Rejected);
}

}  // namespace tw
