#pragma once
// The thin progress bar of a box, drawn as a gradient: a batch worker's view of it is the
// engine's IProgressBar (position, maximum, visibility and the cancel request "Tag":
// 0 = go on, 1 = stop). A left click raises Clicked; the panel then sets the tag. The bar
// is touched on the GUI thread only.
#include <QWidget>

#include "engine/ProcessorThread.h"

namespace tw {

class TProgressBar : public QWidget, public IProgressBar {
  Q_OBJECT

 public:
  explicit TProgressBar(QWidget* parent = nullptr);

  int Position() const override { return position_; }
  void SetPosition(int position) override;
  int Max() const override { return max_; }
  void SetMax(int max) override;
  bool Visible() const override { return !isHidden(); }
  void SetVisible(bool visible) override { setVisible(visible); }
  int Tag() const override { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  // The filled share, 0 to 1 (0 while Max is 0).
  double Fraction() const;

 signals:
  void Clicked(tw::TProgressBar* bar);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int position_ = 0;
  int max_ = 0;
  int tag_ = 0;
};

}  // namespace tw
