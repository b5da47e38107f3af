#pragma once
// The value popup: a small borderless window above a box's value label in which the
// label's number (-100 to 100) is chosen with a track bar or a spin box. One instance,
// owned by the panel, reused for every label; closing only hides it. It closes 2 seconds
// after the cursor has left it, or when it loses activation.
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>

class QSlider;
class QSpinBox;
class QTimer;

namespace tw {

class Tfmtrackbar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 159;
  static constexpr int kClientHeight = 32;

  explicit Tfmtrackbar(QWidget* owner);

  // Opens the popup for a value label: centred 40 pixels right of the label's left edge
  // and 35 pixels above its top, kept inside the work area; the controls take the
  // label's number.
  void Showtrackbarclick(QLabel* label);

  // The popup's top left for a label whose top left is labelOrigin on the screen.
  static QPoint PopupPosition(QPoint labelOrigin, const QRect& workArea);

  QLabel* Target() const { return target_; }
  QSlider* trackbar;
  QSpinBox* sedit;
  QTimer* Timer1;   // 200 ms: watches the cursor
  QTimer* tmrHide;  // 2000 ms: runs while the cursor is outside

  // Where the cursor is, in screen coordinates (QCursor::pos unless replaced in tests).
  void SetCursorSource(std::function<QPoint()> cursorPos) { cursorPos_ = std::move(cursorPos); }

 public slots:
  void Timer1Timer();
  void tmrHideTimer();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void trackbarChange(int position);
  void seditChange(int value);
  bool IsCursorOver() const;

  QPointer<QLabel> target_;
  std::function<QPoint()> cursorPos_;
};

}  // namespace tw
