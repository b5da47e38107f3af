/*
 * Places a frameless note beside a given widget, on the left if it fits and else on the right. It
 * hides on a left click, which also emits Clicked, or when hideTimer_ runs out.
 */
#include "panel/FailureNotice.h"

#include <QMouseEvent>
#include <QScreen>

namespace tw {

namespace {
constexpr int Gap = 4;
}

TFailureNotice::TFailureNotice()
    : QLabel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("FailureNotice");
  setStyleSheet(
      "QLabel { background: #fff4e5; color: #202020; border: 1px solid #c77700;"
      " padding: 5px 8px; }");
  setCursor(Qt::PointingHandCursor);
  hideTimer_.setSingleShot(true);
  hideTimer_.setInterval(ShowMs);
  connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
}

QString TFailureNotice::Text(int failed, int files) {
  return QStringLiteral("%1 of %2 %3 failed \u2014 click to see why")
      .arg(failed)
      .arg(files)
      .arg(files == 1 ? "file" : "files");
}

void TFailureNotice::ShowFailures(int failed, int files, const QWidget& beside) {
  setText(Text(failed, files));
  adjustSize();
  const QRect panel(beside.mapToGlobal(QPoint(0, 0)), beside.size());
  const QScreen* screen = beside.screen();
  const QRect area = screen ? screen->availableGeometry() : panel;
  // With the panel at 100 and a note 300 wide on a screen starting at 0, left is -204, so the note
  // goes to the right. QRect::right() is the last column inside, hence the + 1.
  int left = panel.left() - Gap - width();
  if (left < area.left()) left = panel.right() + 1 + Gap;
  move(left, std::clamp(panel.top() + 40, area.top(), area.bottom() - height()));
  show();
  raise();
  hideTimer_.start();
}

void TFailureNotice::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QLabel::mousePressEvent(event);
  hide();
  emit Clicked();
}

}  // namespace tw
