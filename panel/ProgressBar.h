#pragma once
// The thin progress bar under a drop target. Its Tag is the cancel request of the batch
// it shows (0 = go on, 1 = stop); a click raises Clicked, and the panel sets the tag.
#include <QProgressBar>

namespace tw {

class TProgressBar : public QProgressBar {
  Q_OBJECT

 public:
  explicit TProgressBar(QWidget* parent = nullptr);

  int Tag = 0;

 signals:
  void Clicked(TProgressBar* bar);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace tw
