#pragma once
// The window of every box (Vessa) in the panel's column. It accepts local files and
// folders dragged from a file manager and hands their full paths to OnReceiveFiles, and
// it remembers the path of its box's settings file.
//
// - Drops are accepted only after InitDropTarget.
// - The names arrive in the order the file manager gave them, so a batch runs its files
//   in that order; non-local items (web links) are left out; paths are kept whole.
// - A window without a handler accepts the drop and discards it.
// - A left-button drag on the window's own surface moves it up or down inside its
//   column; the release raises OnBoxMoved so the column can be stacked again.
// - While files are dragged over it, a box may refuse some places (the "no drop" cursor)
//   and point out the spot that would take them (the quick box's targets).
#include <QFrame>
#include <QPoint>
#include <QStringList>
#include <functional>
#include <optional>

class QMimeData;

namespace tw {

class TPicBoxWindow;
using TReceiveFilesEvent = std::function<void(TPicBoxWindow* sender, const QStringList& files)>;

class TPicBoxWindow : public QFrame {
  Q_OBJECT

 public:
  // Every box has a client area 130 wide inside a 2-pixel frame, so the column is 134
  // wide; the skins draw the frame.
  static constexpr int ClientWidth = 130;
  static constexpr int FrameSize = 2;
  static constexpr int OuterWidth = ClientWidth + 2 * FrameSize;

  explicit TPicBoxWindow(QWidget* parent = nullptr);
  ~TPicBoxWindow() override;

  // Full path of the box's processor preset; empty for the quick box.
  QString SettingFile;
  TReceiveFilesEvent OnReceiveFiles;
  std::function<void(TPicBoxWindow* sender)> OnBoxMoved;
  // Runs first thing in the destructor, while every child is whole: the batches that use
  // the box's bar and error list are finished here.
  std::function<void(TPicBoxWindow* sender)> OnDestroying;

  void InitDropTarget(const QString& settingFile);

  void SetClientHeight(int height);
  // Client coordinates to window coordinates and back.
  static QPoint ClientOrigin() { return {FrameSize, FrameSize}; }

  // Where the last drop landed, in client coordinates (the quick box picks its target
  // from it).
  QPoint LastDropPos() const { return lastDropPos_; }

  // The local paths a drag carries, in the order the window delivers them.
  static QStringList DroppedFileNames(const QMimeData& mime);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

  // Whether a drop at a point in client coordinates would be taken; every point by default.
  virtual bool AcceptsDropAt(const QPoint&) const { return true; }
  // Shows where a drag at clientPos would land; none when the drag left or ended.
  virtual void ShowDropSpot(const std::optional<QPoint>&) {}

 private:
  QPoint lastDropPos_;
  bool moving_ = false;
  int grabOffsetY_ = 0;  // cursor y inside the window at mouse-down
};

}  // namespace tw
