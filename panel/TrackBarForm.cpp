/*
 * Runs the value popup that edits a label's number. The track bar holds the value: its change
 * signal fills the spin box and the label, and a change in the spin box goes back through the
 * track bar. The exchange ends by itself because Qt emits valueChanged only when the value
 * differs. Showing the popup starts a polling timer, which starts or cancels the one-shot hide
 * timer; that timer and a loss of activation both end in closeEvent, which stops the two.
 */
#include "panel/TrackBarForm.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include "widgets/WindowPlacement.h"

namespace tw {

namespace {
constexpr int kMinimum = -100;
constexpr int kMaximum = 100;
constexpr QColor kFill(240, 240, 240);

// A point on no screen, such as the corner of a label pushed past the edge, falls back to the
// primary screen.
QRect WorkAreaAt(QPoint point) {
  const QScreen* screen = QGuiApplication::screenAt(point);
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}
}  // namespace

Tfmtrackbar::Tfmtrackbar(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      trackbar(new QSlider(Qt::Horizontal, this)),
      sedit(new QSpinBox(this)),
      Timer1(new QTimer(this)),
      tmrHide(new QTimer(this)),
      cursorPos_([] { return QCursor::pos(); }) {
  setFixedSize(kClientWidth, kClientHeight);

  trackbar->setGeometry(5, 1, 100, 30);
  trackbar->setRange(kMinimum, kMaximum);
  trackbar->setTickInterval(1);
  trackbar->setTickPosition(QSlider::TicksBothSides);
  trackbar->setCursor(Qt::PointingHandCursor);
  trackbar->setValue(0);

  sedit->setGeometry(110, 5, 42, 19);
  sedit->setRange(kMinimum, kMaximum);
  sedit->setSingleStep(1);
  // Set before the signals are connected, so the spin box can stand at -100 and the track bar at 0
  // until the first label brings them together.
  sedit->setValue(kMinimum);
  sedit->setFocusPolicy(Qt::ClickFocus);                                     // skipped by Tab
  if (auto* edit = sedit->findChild<QLineEdit*>()) edit->setReadOnly(true);  // arrows only

  Timer1->setInterval(200);
  tmrHide->setInterval(2000);
  tmrHide->setSingleShot(true);

  connect(trackbar, &QSlider::valueChanged, this, &Tfmtrackbar::trackbarChange);
  connect(sedit, &QSpinBox::valueChanged, this, &Tfmtrackbar::seditChange);
  connect(Timer1, &QTimer::timeout, this, &Tfmtrackbar::Timer1Timer);
  connect(tmrHide, &QTimer::timeout, this, &Tfmtrackbar::tmrHideTimer);
}

QPoint Tfmtrackbar::PopupPosition(QPoint labelOrigin, const QRect& workArea) {
  // A label at (500, 300) gives x = 500 + 40 - 79 = 461 and y = 265, before x is clamped.
  QPoint position = labelOrigin + QPoint(40 - kClientWidth / 2, -35);
  position.setX(ClampLeftToWorkArea(position.x(), kClientWidth, workArea));
  return position;
}

void Tfmtrackbar::Showtrackbarclick(QLabel* label) {
  QPoint labelOrigin = label->mapToGlobal(QPoint(0, 0));
  move(PopupPosition(labelOrigin, WorkAreaAt(labelOrigin)));
  // The target must change before the track bar does: setValue runs trackbarChange at once, which
  // would otherwise write the new number into the previous label.
  target_ = label;
  // Text that is not a whole number gives 0.
  int value = label->text().trimmed().toInt();
  trackbar->setValue(value);
  // Setting the position always updates the spin box and the label, also when the
  // track bar already stood there.
  trackbarChange(value);
  show();
  raise();
  activateWindow();
}

void Tfmtrackbar::trackbarChange(int position) {
  sedit->setValue(position);
  // The QPointer turns null when the label is destroyed, so a popup that is still open then
  // changes only its own controls.
  if (target_) target_->setText(QString::number(position));
}

void Tfmtrackbar::seditChange(int value) {
  // The label is not written here; the track bar's own signal does that.
  trackbar->setValue(value);
}

bool Tfmtrackbar::IsCursorOver() const {
  QPoint cursor = cursorPos_();
  QRect bounds = frameGeometry();
  // The right and bottom edge lines count as inside too.
  return cursor.x() >= bounds.x() && cursor.x() <= bounds.x() + bounds.width() &&
         cursor.y() >= bounds.y() && cursor.y() <= bounds.y() + bounds.height();
}

void Tfmtrackbar::Timer1Timer() {
  // Ticks come every 200 ms, so the popup closes roughly 2 to 2.2 seconds after the cursor leaves,
  // unless a tick finds it back inside first.
  if (IsCursorOver())
    tmrHide->stop();
  else if (!tmrHide->isActive())
    tmrHide->start();  // not restarted: 2 seconds from the first tick outside
}

void Tfmtrackbar::tmrHideTimer() {
  close();
}

void Tfmtrackbar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kFill);
  painter.setPen(Qt::gray);
  // A one-pixel outline covers one pixel more than its rectangle each way, so 158 by 31 fills the
  // 159 by 32 window exactly.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Tfmtrackbar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Timer1->start();
}

void Tfmtrackbar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The visibility test ignores activation changes that arrive once the popup is hidden, so
  // closing does not set off another close.
  if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) close();
}

void Tfmtrackbar::closeEvent(QCloseEvent* event) {
  // Without this the polling would go on behind the hidden popup and keep starting the hide timer.
  Timer1->stop();
  tmrHide->stop();
  event->accept();
  // Bring the panel back above other stay-on-top windows now that the popup is gone.
  if (QWidget* owner = parentWidget()) owner->window()->raise();
}

}  // namespace tw
