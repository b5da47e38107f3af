#include "editor/PlacementSample.h"

#include <QMouseEvent>
#include <QPainter>

#include "editor/PreviewImage.h"
#include "engine/Placement.h"

namespace tw {

namespace {

constexpr int GripSize = 7;

}  // namespace

TPlacementSample::TPlacementSample(QSize preferred, bool resizable, QWidget* parent)
    : QWidget(parent), preferred_(preferred), resizable_(resizable) {
  setCursor(Qt::ArrowCursor);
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
  if (const auto place = PlaceBox(position.toStdString(), width(), height(), box_.width(),
                                  box_.height(), xOffset, yOffset))
    SetBoxPosition({place->Left, place->Top});
}

std::optional<QPoint> TPlacementSample::OffsetsFor(const QString& position) const {
  const auto offsets = OffsetsForBox(position.toStdString(), width(), height(), box_.width(),
                                     box_.height(), box_.left(), box_.top());
  if (!offsets) return std::nullopt;
  return QPoint(offsets->Left, offsets->Top);
}

void TPlacementSample::SetSelectionShown(bool shown) {
  selectionShown_ = shown;
  update();
}

QRect TPlacementSample::GripRect() const {
  return {box_.left() + box_.width() - GripSize / 2 - 1,
          box_.top() + box_.height() - GripSize / 2 - 1, GripSize, GripSize};
}

void TPlacementSample::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintChessboard(painter, rect(), SampleSquare);
  PaintContent(painter);
  if (!selectionShown_) return;
  QPen frame(palette().color(QPalette::Highlight), 1, Qt::DashLine);
  painter.setPen(frame);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(box_.adjusted(0, 0, -1, -1));
  if (resizable_) {
    painter.setPen(palette().color(QPalette::HighlightedText));
    painter.setBrush(palette().color(QPalette::Highlight));
    painter.drawRect(GripRect());
  }
}

void TPlacementSample::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  emit AreaResized();
}

void TPlacementSample::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() != Qt::LeftButton) return;
  if (resizable_ && selectionShown_ && GripRect().contains(at))
    drag_ = TDrag::Resize;
  else if (selectionShown_ && box_.contains(at))
    drag_ = TDrag::Move;
  last_ = at;
}

void TPlacementSample::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const QPoint step = at - last_;
  if (drag_ == TDrag::None || step.isNull()) {
    if (drag_ == TDrag::None && selectionShown_)
      setCursor(resizable_ && GripRect().contains(at) ? Qt::SizeFDiagCursor
                : box_.contains(at)                   ? Qt::SizeAllCursor
                                                      : Qt::ArrowCursor);
    return;
  }
  last_ = at;
  if (drag_ == TDrag::Move) {
    SetBoxPosition(box_.topLeft() + step);
    emit BoxDragged(step);
    return;
  }
  const QSize size(std::max(1, box_.width() + step.x()), std::max(1, box_.height() + step.y()));
  SetBoxSize(size);
  emit BoxResized(size);
}

void TPlacementSample::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const TDrag finished = std::exchange(drag_, TDrag::None);
  if (finished == TDrag::Move) emit BoxMoveFinished();
}

}  // namespace tw
