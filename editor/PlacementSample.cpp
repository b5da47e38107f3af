/*
 * Keeps one box inside a sample area and lets the user move or resize it with the mouse. A press
 * picks the drag mode, moves apply it, and the release ends it; with no drag running, moves only
 * choose the cursor. Every change to the box calls BoxChanged and asks for a repaint, but signals
 * come only from mouse actions and from a resize of the widget. Listeners can therefore call the
 * setters from their slots without setting off another signal. Painting and hit testing share
 * GripRect, so a grip reacts exactly where it is drawn.
 */
#include "editor/PlacementSample.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>

#include "editor/PreviewImage.h"
#include "engine/Placement.h"

namespace tw {

// A grip of a resizable box: the edges its drag moves and the cursor that says so.
struct TGrip {
  Qt::Edges Edges;
  Qt::CursorShape Cursor;
};

namespace {

// Odd, so that a grip has a middle pixel: 7 / 2 = 3 pixels lie on either side of it.
constexpr int GripSize = 7;

// Corners first: on a small box they win over the edges' grips they overlap.
constexpr std::array<TGrip, 8> Grips = {{
    {Qt::TopEdge | Qt::LeftEdge, Qt::SizeFDiagCursor},
    {Qt::BottomEdge | Qt::RightEdge, Qt::SizeFDiagCursor},
    {Qt::TopEdge | Qt::RightEdge, Qt::SizeBDiagCursor},
    {Qt::BottomEdge | Qt::LeftEdge, Qt::SizeBDiagCursor},
    {Qt::LeftEdge, Qt::SizeHorCursor},
    {Qt::RightEdge, Qt::SizeHorCursor},
    {Qt::TopEdge, Qt::SizeVerCursor},
    {Qt::BottomEdge, Qt::SizeVerCursor},
}};

// box with the given edges moved by step; the opposite edges stay, and a side never
// gets shorter than one pixel.
QRect Resized(QRect box, Qt::Edges edges, QPoint step) {
  // QRect's right() is the last column inside the box, so left == right means a width of one. With
  // left 10, right 19 and a step of 20, min(30, 19) gives 19.
  if (edges & Qt::LeftEdge) box.setLeft(std::min(box.left() + step.x(), box.right()));
  if (edges & Qt::RightEdge) box.setRight(std::max(box.right() + step.x(), box.left()));
  if (edges & Qt::TopEdge) box.setTop(std::min(box.top() + step.y(), box.bottom()));
  if (edges & Qt::BottomEdge) box.setBottom(std::max(box.bottom() + step.y(), box.top()));
  return box;
}

}  // namespace

TPlacementSample::TPlacementSample(QSize preferred, bool resizable, QWidget* parent)
    : QWidget(parent), preferred_(preferred), resizable_(resizable) {
  setCursor(Qt::ArrowCursor);
  setMouseTracking(true);  // the cursor shows what a press would do
  setMinimumSize(120, 60);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TPlacementSample::SetBoxSize(QSize size) {
  box_.setSize(size);
  BoxChanged();
  update();
}

void TPlacementSample::SetBoxPosition(QPoint topLeft) {
  box_.moveTopLeft(topLeft);
  BoxChanged();
  update();
}

void TPlacementSample::Place(const QString& position, int xOffset, int yOffset) {
  // Without a place the box is not touched and BoxChanged is not called.
  if (const auto place = PlaceBox(position.toStdString(), width(), height(), box_.width(),
                                  box_.height(), xOffset, yOffset))
    SetBoxPosition({place->Left, place->Top});
}

std::optional<QPoint> TPlacementSample::OffsetsFor(const QString& position) const {
  // The reverse of Place, for the same sample and box sizes.
  const auto offsets = OffsetsForBox(position.toStdString(), width(), height(), box_.width(),
                                     box_.height(), box_.left(), box_.top());
  if (!offsets) return std::nullopt;
  return QPoint(offsets->Left, offsets->Top);
}

void TPlacementSample::SetSelectionShown(bool shown) {
  selectionShown_ = shown;
  update();
}

QRect TPlacementSample::GripRect(Qt::Edges edges) const {
  // An axis whose edges the grip does not move takes the box's middle: for a box at 0 that is 100
  // wide, the top grip is centred at x = 50 and covers 47 to 53.
  const int x = edges & Qt::LeftEdge    ? box_.left()
                : edges & Qt::RightEdge ? box_.right()
                                        : box_.left() + box_.width() / 2;
  const int y = edges & Qt::TopEdge      ? box_.top()
                : edges & Qt::BottomEdge ? box_.bottom()
                                         : box_.top() + box_.height() / 2;
  return {x - GripSize / 2, y - GripSize / 2, GripSize, GripSize};
}

const TGrip* TPlacementSample::GripAt(QPoint at) const {
  // Grips that are not drawn cannot be grabbed either.
  if (!resizable_ || !selectionShown_) return nullptr;
  for (const TGrip& grip : Grips)
    if (GripRect(grip.Edges).contains(at)) return &grip;
  return nullptr;
}

void TPlacementSample::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintChessboard(painter, rect(), SampleSquare);
  PaintContent(painter);
  if (!selectionShown_) return;
  QPen frame(palette().color(QPalette::Highlight), 1, Qt::DashLine);
  painter.setPen(frame);
  painter.setBrush(Qt::NoBrush);
  // A one-pixel outline from drawRect reaches one pixel past the rectangle's width and height, so
  // the frame is shrunk to end on the box's last row and column.
  painter.drawRect(box_.adjusted(0, 0, -1, -1));
  if (resizable_) {
    painter.setPen(palette().color(QPalette::HighlightedText));
    painter.setBrush(palette().color(QPalette::Highlight));
    for (const TGrip& grip : Grips) painter.drawRect(GripRect(grip.Edges));
  }
}

void TPlacementSample::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The box itself is not moved here; the listener places it for the new area.
  emit AreaResized();
}

void TPlacementSample::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() != Qt::LeftButton) return;
  // Grips are tested before the box because their inner parts overlap it; the other way round,
  // those parts would start a move.
  if (const TGrip* grip = GripAt(at)) {
    drag_ = TDrag::Resize;
    resizing_ = grip->Edges;
    pressBox_ = box_;
    pressAt_ = at;
  } else if (selectionShown_ && box_.contains(at)) {
    drag_ = TDrag::Move;
  }
  // The first move step is measured from here.
  last_ = at;
}

void TPlacementSample::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const QPoint step = at - last_;
  if (drag_ == TDrag::None) {
    const TGrip* grip = GripAt(at);
    setCursor(grip                                   ? grip->Cursor
              : selectionShown_ && box_.contains(at) ? Qt::SizeAllCursor
                                                     : Qt::ArrowCursor);
    return;
  }
  // Events that stay on the same pixel send no signals.
  if (step.isNull()) return;
  last_ = at;
  if (drag_ == TDrag::Move) {
    SetBoxPosition(box_.topLeft() + step);
    // Sent after the box has moved, so a listener reading Box() or OffsetsFor() gets the new
    // position.
    emit BoxDragged(step);
    return;
  }
  // Measured from the press, so that a side held at its least grows again only once the
  // mouse is back past it.
  box_ = Resized(pressBox_, resizing_, at - pressAt_);
  BoxChanged();
  update();
  emit BoxResized(box_.size());
}

void TPlacementSample::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The drag is cleared before the signal goes out. A finished resize sends nothing here, since
  // BoxResized went out with each step.
  const TDrag finished = std::exchange(drag_, TDrag::None);
  if (finished == TDrag::Move) emit BoxMoveFinished();
}

}  // namespace tw
