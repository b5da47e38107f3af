#pragma once
// The base of the Text and Watermark samples: a chessboard that stands for the photo and
// one placed box (the text object, the watermark picture), placed by the engine's rule of
// nine positions plus offsets relative to the sample's own client area. The user drags
// the box with the mouse; a resizable box also has grips at its corners and the middles
// of its edges, each moving its edges while the opposite ones stay.
// GUI thread only.
#include <QRect>
#include <QWidget>
#include <optional>

namespace tw {

struct TGrip;

class TPlacementSample : public QWidget {
  Q_OBJECT

 public:
  TPlacementSample(QSize preferred, bool resizable, QWidget* parent = nullptr);

  QRect Box() const { return box_; }
  void SetBoxSize(QSize size);
  void SetBoxPosition(QPoint topLeft);
  // Places the box by position (one of the nine position texts) and the offsets; for any
  // other text the box stays where it is.
  void Place(const QString& position, int xOffset, int yOffset);
  // The offsets that reproduce the box's current position, or nullopt.
  std::optional<QPoint> OffsetsFor(const QString& position) const;

  void SetSelectionShown(bool shown);

  QSize sizeHint() const override { return preferred_; }

 signals:
  // Each step of a move of the whole box by the mouse.
  void BoxDragged(QPoint step);
  // The mouse let go of a moved box.
  void BoxMoveFinished();
  // A grip changed the box's size (the box is where the grip left it: place it again).
  void BoxResized(QSize size);
  // The sample's own area changed size: the box wants placing again.
  void AreaResized();

 protected:
  // Draws what stands in the sample over the chessboard.
  virtual void PaintContent(QPainter& painter) = 0;
  // Called after the box moved or changed size.
  virtual void BoxChanged() {}

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  enum class TDrag { None, Move, Resize };
  QRect GripRect(Qt::Edges edges) const;
  const TGrip* GripAt(QPoint at) const;

  QSize preferred_;
  bool resizable_;
  bool selectionShown_ = true;
  QRect box_;
  TDrag drag_ = TDrag::None;
  QPoint last_;
  // The resize in progress: the edges it moves, the box and the mouse at the press.
  Qt::Edges resizing_;
  QRect pressBox_;
  QPoint pressAt_;
};

// The chessboard of the samples: squares of 6 pixels.
inline constexpr int SampleSquare = 6;

}  // namespace tw
