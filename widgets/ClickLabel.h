#pragma once
// A label that acts on a left click (value labels, size presets, small icons): a hand
// cursor and a Clicked signal on the release of the left button inside it.
#include <QLabel>

namespace tw {

class TClickLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TClickLabel(QWidget* parent = nullptr);

 signals:
  void Clicked(tw::TClickLabel* label);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace tw
