#pragma once
// A small note beside the panel saying that files of a batch failed, for boxes that show
// no error icon (the quick box): "2 of 12 files failed — click to see why". A click
// raises Clicked and hides it; it also hides by itself after a while. GUI thread only.
#include <QLabel>
#include <QTimer>

namespace tw {

class TFailureNotice : public QLabel {
  Q_OBJECT

 public:
  static constexpr int ShowMs = 15000;

  TFailureNotice();

  // Shows the counts next to beside: to its left when there is room, else to its right.
  void ShowFailures(int failed, int files, const QWidget& beside);
  static QString Text(int failed, int files);

 signals:
  void Clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QTimer hideTimer_;
};

}  // namespace tw
