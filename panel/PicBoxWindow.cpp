/*
 * Takes file drops and vertical moves for a box in the column. A drag passes through enter, move
 * and then leave or drop: enter checks for local files, move checks the place, and drop stores the
 * position and calls OnReceiveFiles. A left press starts a move, mouse moves shift the window and
 * the release calls OnBoxMoved; moving_ links the three.
 */
#include "panel/PicBoxWindow.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <algorithm>

namespace tw {

TPicBoxWindow::TPicBoxWindow(QWidget* parent) : QFrame(parent) {
  setCursor(Qt::SizeAllCursor);
  setFixedWidth(OuterWidth);
}

TPicBoxWindow::~TPicBoxWindow() {
  // Subclass parts are already destroyed here, so the handler may use the sender as a
  // TPicBoxWindow and no more.
  if (OnDestroying) OnDestroying(this);
}

void TPicBoxWindow::SetClientHeight(int height) {
  setFixedHeight(height + 2 * FrameSize);
}

void TPicBoxWindow::InitDropTarget(const QString& settingFile) {
  SettingFile = settingFile;
  setAcceptDrops(true);
}

QStringList TPicBoxWindow::DroppedFileNames(const QMimeData& mime) {
  QStringList names;
  for (const QUrl& url : mime.urls())
    if (url.isLocalFile()) names.append(url.toLocalFile());
  return names;
}

void TPicBoxWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFileNames(*event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TPicBoxWindow::dragMoveEvent(QDragMoveEvent* event) {
  // Decided here for every point, also over child targets, which take no drops themselves.
  const QPoint clientPos = event->position().toPoint() - ClientOrigin();
  const bool accepted = AcceptsDropAt(clientPos);
  ShowDropSpot(accepted ? std::optional(clientPos) : std::nullopt);
  if (accepted)
    event->acceptProposedAction();
  else
    event->ignore();
}

void TPicBoxWindow::dragLeaveEvent(QDragLeaveEvent* event) {
  ShowDropSpot(std::nullopt);
  QFrame::dragLeaveEvent(event);
}

void TPicBoxWindow::dropEvent(QDropEvent* event) {
  ShowDropSpot(std::nullopt);
  const QStringList names = DroppedFileNames(*event->mimeData());
  lastDropPos_ = event->position().toPoint() - ClientOrigin();
  event->acceptProposedAction();
  if (OnReceiveFiles) OnReceiveFiles(this, names);
}

void TPicBoxWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !parentWidget()) return QFrame::mousePressEvent(event);
  moving_ = true;
  grabOffsetY_ = event->position().toPoint().y();
  raise();
}

void TPicBoxWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!moving_) return QFrame::mouseMoveEvent(event);
  // Measured in the parent, which stays still while this window moves. Grabbed at y 10 with the
  // cursor at 200, the top goes to 190.
  const int parentY = mapToParent(event->position().toPoint()).y();
  // Without the lower bound of 0, a window taller than its parent would give std::clamp a maximum
  // below its minimum, which is undefined.
  const int maxTop = std::max(0, parentWidget()->height() - height());
  move(x(), std::clamp(parentY - grabOffsetY_, 0, maxTop));
}

void TPicBoxWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (!moving_ || event->button() != Qt::LeftButton) return QFrame::mouseReleaseEvent(event);
  moving_ = false;
  if (OnBoxMoved) OnBoxMoved(this);
}

}  // namespace tw
