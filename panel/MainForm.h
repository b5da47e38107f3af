#pragma once
// The main panel: a borderless, always-on-top tool window (no taskbar entry) of fixed
// width at the screen edge. Top to bottom: the top grip, the caption bar with its hide
// and close buttons, the menu bar and toolbar, the scrolled column of boxes with the
// quick box first, the web link and the bottom grip. The tray icon, the skins, the
// opacity, the hints, run-on-startup, help and the notices hang off its menus; auto hide
// runs on its 200 ms tick.
//
// Settings are read when the panel is first shown and stored when it closes (opacity and
// the auto-hide switches at once). GUI thread only.
#include <QLabel>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "panel/AutoHide.h"
#include "panel/BoxColumn.h"
#include "panel/BoxDispatch.h"
#include "panel/BoxList.h"
#include "panel/HintSwitch.h"
#include "panel/MainActions.h"
#include "panel/PanelWindowHost.h"
#include "panel/QuickBox.h"

class QDialog;
class QMenuBar;
class QToolBar;

namespace tw {

class TfmRedEyeFixer;
class Tfmtrackbar;

class TfmMain : public QWidget {
  Q_OBJECT

 public:
  // The panel is as wide as the box column and its two side borders.
  static constexpr int SideBorderWidth = 3;
  static constexpr int PanelWidth = TBoxColumn::Width + 2 * SideBorderWidth;

  explicit TfmMain(QWidget* parent = nullptr);
  ~TfmMain() override;

  // The column of boxes and its layout.
  TBoxColumn& Column() const { return *pgScroller; }

  // Shows a dialog of the panel modally, above the panel, and returns its result.
  int ShowModalDialog(QDialog& dialog);
  // Brings a window to the front; true when it is the active window afterwards.
  static bool ForceForeground(QWidget& window);
  // point is in the coordinates of control's parent; edges count as inside.
  static bool IsPointInControl(const QPoint& point, const QWidget& control);

  TMainActions& Actions() const { return *actions_; }
  TQuickBox& BoxQuickProcessor() const { return pgScroller->QuickBox(); }
  TBoxDispatch& Dispatch() const { return *dispatch_; }
  // The added boxes.
  TBoxList& Boxes() const { return *boxes_; }
  // The red-eye fixers open now, oldest first.
  QList<TfmRedEyeFixer*> RedEyeFixers() const;
  const TAutoHide& AutoHideState() const { return autoHide_; }
  QString CurrentThemeName() const { return currentTheme_; }
  bool HintsEnabled() const { return hints_->Enabled(); }

 signals:
  // The panel was closed; the program ends.
  void PanelClosed();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildChrome();
  QWidget* BuildCaptionBar();
  QWidget* BuildTopDock();
  QWidget* BuildBottomPanel();
  QLabel* NewGrip(const char* name, int height);
  void BuildTray();
  void ConnectActions();
  void ConnectBoxActions();

  void FormShow();
  void SelectOpacity(int opacity);
  void SelectSkin(const QString& skin);
  void OpacityItemClick(QAction* item);
  void SkinItemClick(QAction* item);
  void SetHints(bool on);
  void HideToTray();
  void ShowWelcome();
  void ShowAbout();
  void OpenWebSite();
  void RunOnStartupClick(bool checked);
  void TrayIconActivated(QSystemTrayIcon::ActivationReason reason);

  void TimerTick();
  void UpdateHoverImages(const QPoint& cursor);
  void UpdateMenuStates();

  bool DragMouseEvent(QWidget& control, QEvent& event);
  // The panel as a grip drag leaves it: the given height, at least that of its fixed rows,
  // with its top (bottom grip) or its bottom (top grip) where it was at the start.
  QRect GripResized(const QRect& start, int height, bool keepTop) const;
  QRect WorkArea() const;

  TMainActions* actions_;
  TPanelWindowHost host_{*this, [this] { return tmrWelcome.isActive(); }};
  TAutoHide autoHide_{host_};
  Tfmtrackbar* trackbar_;  // the value popup, a child of the panel
  THintSwitch* hints_;

  QLabel* Image11 = nullptr;  // top grip
  QLabel* Image12 = nullptr;  // bottom grip
  QWidget* pnlTop = nullptr;
  QLabel* imgWinCaption = nullptr;
  QLabel* btnMin = nullptr;
  QLabel* btnMin2 = nullptr;
  QLabel* btnClose = nullptr;
  QLabel* btnClose2 = nullptr;
  QWidget* TopDock = nullptr;
  QMenuBar* TBXToolbar1 = nullptr;
  QToolBar* TBXToolbar2 = nullptr;
  TBoxColumn* pgScroller = nullptr;
  QWidget* pnlBottom = nullptr;
  QLabel* Label1 = nullptr;
  QSystemTrayIcon* trayIcon = nullptr;
  QMenu* mnuTray = nullptr;

  // Opens a red-eye fixer over the files, beside the fixers already open.
  void OpenRedEyeFixer(const QStringList& files);
  // The custom target: the processor editor in mode ProcessFiles over the files, with a
  // new processor; that processor after Process, none after Cancel.
  TBoxDispatch::TCustomRun RunProcessorEditor(const QStringList& files);
  // Closes every fixer, each asking about its unsaved changes; false when one stays open.
  bool CloseRedEyeFixers();
  // Separate windows, owned by the panel: whatever is still open goes with it.
  QList<QPointer<TfmRedEyeFixer>> fixers_;

  // Destroyed before the child widgets: it finishes the batches that use their bars.
  std::unique_ptr<TBoxDispatch> dispatch_;
  // Destroyed before the dispatch: its boxes finish their batches as they go.
  std::unique_ptr<TBoxList> boxes_;

  QTimer tmrTimer;
  QTimer tmrWelcome;

  // A caption drag or grip resize in progress: the tick does nothing meanwhile.
  bool Dragging = false;
  QPoint dragCursor_;
  QRect dragGeometry_;
  bool firstShowDone_ = false;
  QString currentTheme_;
};

}  // namespace tw
