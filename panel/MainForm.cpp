/*
 * Assembles the panel's window and joins its parts: the constructor builds the rows, connects the
 * actions and creates the dispatch and the box list, and the first show applies the stored
 * settings. From then on control comes from menu actions, from mouse events on labels caught in
 * eventFilter, and from a timer that drives auto hide, hover pictures and menu checks. Files
 * dropped on the quick box go to the dispatch, which calls back here to open the red-eye fixer or
 * the processor editor. Closing first lets unfinished work refuse, then stores the settings and
 * announces the end.
 */
#include "panel/MainForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <utility>

#include "editor/ProcessorForm.h"
#include "panel/AboutForm.h"
#include "panel/ControlGeometry.h"
#include "panel/HintSwitch.h"
#include "panel/MinimizeForm.h"
#include "panel/PlaceKeeper.h"
#include "panel/QuickValues.h"
#include "panel/Settings.h"
#include "panel/Skins.h"
#include "panel/Taskbar.h"
#include "panel/TrackBarForm.h"
#include "panel/WelcomeForm.h"
#include "redeye/RedEyeFixerForm.h"
#include "widgets/Help.h"
#include "widgets/Pictures.h"
#include "widgets/WindowPlacement.h"

namespace tw {
namespace {

// The rows add up to 2 + 25 + 49 + 19 + 3 = 98 pixels, so a box column 300 high needs a panel 398
// high. A new fixed row must be added to ChromeHeight too, since the column is given that sum.
constexpr int TopGripHeight = 2;
constexpr int CaptionHeight = 25;
constexpr int TopDockHeight = 49;
constexpr int BottomPanelHeight = 19;
constexpr int BottomGripHeight = 3;
// The rows above and below the box column: what the panel adds to the column's height.
constexpr int ChromeHeight =
    TopGripHeight + CaptionHeight + TopDockHeight + BottomPanelHeight + BottomGripHeight;

constexpr int TickMs = 200;
constexpr int WelcomeDelayMs = 400;

// The caption buttons: place in the caption bar, size, picture, hint.
struct TCaptionButton {
  // Pointers to members let BuildCaptionBar fill the form's label fields from a table, one row for
  // each button.
  QLabel* TfmMain::*Normal;
  QLabel* TfmMain::*Hover;
  const char* Name;
  const char* HoverName;
  int X;
  int Width;
  const char* Picture;
  const char* Hint;
};

QLabel* NewPicture(QWidget* parent, const char* name, const QRect& geometry,
                   const QString& picture) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setGeometry(geometry);
  // The picture is drawn once, for the pixel ratio the parent has at this moment.
  label->setPixmap(SvgPixmap(picture, geometry.size(), parent->devicePixelRatioF()));
  return label;
}

}  // namespace

TfmMain::TfmMain(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      actions_(new TMainActions(this)),
      trackbar_(new Tfmtrackbar(this)),
      hints_(new THintSwitch(*this)) {
  setObjectName("fmMain");
  setWindowTitle("Edit pictures in one drag");
  setWindowIcon(SvgIcon("tarnwell"));
  setAttribute(Qt::WA_StyledBackground);
  setFixedWidth(PanelWidth);
  // The order matters: BuildChrome creates pgScroller, which BoxQuickProcessor() dereferences
  // below, and both the menu bar and the tray menu take their items from actions_, made in the
  // initializer list.
  BuildChrome();
  BuildTray();
  ConnectActions();

  TQuickBox& quick = BoxQuickProcessor();
  // The dispatch must exist before the box list, which keeps working through it, and before files
  // can arrive at the quick box.
  dispatch_ = std::make_unique<TBoxDispatch>(*this, quick, *trackbar_);
  quick.InitDropTarget(QString());
  quick.OnReceiveFiles = [this](TPicBoxWindow* sender, const QStringList& files) {
    dispatch_->BoxQuickProcessorReceiveFiles(sender, files);
  };
  dispatch_->SetRedEyeFixer([this](const QStringList& files) { OpenRedEyeFixer(files); });
  dispatch_->SetProcessorEditor(
      [this](const QStringList& files) { return RunProcessorEditor(files); });
  boxes_ = std::make_unique<TBoxList>(
      *this, pgScroller->Dock(), *dispatch_,
      TBoxList::TPanelHooks{[this] { pgScroller->RestackBoxes(); },
                            [this] { return pgScroller->NextDockPos(); },
                            [this](QDialog& dialog) { return ShowModalDialog(dialog); }});
  // Needs boxes_, because it reads IsOpen() at once to set the enabled states.
  ConnectBoxActions();
  boxes_->LoadBoxes();

  tmrTimer.setInterval(TickMs);
  connect(&tmrTimer, &QTimer::timeout, this, &TfmMain::TimerTick);
  tmrTimer.start();
  tmrWelcome.setInterval(WelcomeDelayMs);
  tmrWelcome.setSingleShot(true);
  connect(&tmrWelcome, &QTimer::timeout, this, &TfmMain::ShowWelcome);
  // The welcome is due only while the settings still say first time. Until the timer fires, host_
  // sees it as active through the function it was given in the header.
  if (Settings().FirstTime()) tmrWelcome.start();
  KeepOutOfTaskbar(*this);
  KeepPlaceKnown(*this);
}

TfmMain::~TfmMain() {
  // The fixers have no parent widget, so nothing else deletes them with the panel. A QPointer
  // whose fixer is already gone holds null, and deleting null does nothing.
  for (const QPointer<TfmRedEyeFixer>& fixer : fixers_) delete fixer.data();
}

void TfmMain::OpenRedEyeFixer(const QStringList& files) {
  // No parent window: the fixer is a window of its own (taskbar entry, stacking), not a
  // dialog of the always-on-top panel.
  auto* fixer = new TfmRedEyeFixer(DontAskAgain());
  fixer->SetFiles(files);
  // Drops the entries of fixers destroyed since the last call, so the list does not grow with each
  // one opened. Appending keeps it oldest first.
  fixers_.removeAll(nullptr);
  fixers_.append(fixer);
  fixer->show();
  ForceForeground(*fixer);
}

TBoxDispatch::TCustomRun TfmMain::RunProcessorEditor(const QStringList& files) {
  TfmProcessor editor(this);
  editor.SetMode(TProcessorMode::ProcessFiles);
  editor.SetFiles(files);
  // "Create a new Custom Vessa" only where custom boxes can be added.
  editor.SetCreateBoxOffered(bool(dispatch_->NewCustomBox));
  auto processor = std::make_unique<TProcessor>();
  // The editor gets a plain pointer; ownership stays with the unique_ptr here.
  editor.SetProcessor(processor.get());
  editor.SetPreviewOpen(true);
  const bool accepted = ShowModalDialog(editor) == QDialog::Accepted;
  // Detach before the processor leaves this function or dies. Locals are destroyed in reverse
  // order, so after a cancel the processor goes before the editor that pointed to it.
  editor.SetProcessor(nullptr);
  TBoxDispatch::TCustomRun run;
  if (!accepted) return run;  // the new processor is discarded
  run.CreateBox = editor.cbCreateBox->isChecked();
  run.Processor = std::move(processor);
  return run;
}

QList<TfmRedEyeFixer*> TfmMain::RedEyeFixers() const {
  QList<TfmRedEyeFixer*> open;
  for (const QPointer<TfmRedEyeFixer>& fixer : fixers_)
    if (fixer && fixer->isVisible()) open.append(fixer);  // a closed one goes at the next turn
  return open;
}

bool TfmMain::CloseRedEyeFixers() {
  // Walks a list built for this loop, so fixers_ may change while windows close. It stops at the
  // first refusal; those closed before it stay closed.
  for (TfmRedEyeFixer* fixer : RedEyeFixers())
    if (!fixer->close()) return false;
  return true;
}

void TfmMain::BuildChrome() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Image11 = NewGrip("Image11", TopGripHeight));
  layout->addWidget(BuildCaptionBar());

  auto* middle = new QHBoxLayout;
  middle->setSpacing(0);
  auto* column = new QVBoxLayout;
  column->setSpacing(0);
  column->addWidget(BuildTopDock());
  pgScroller =
      new TBoxColumn(*this, {[this] { return actions_->actAutoSize->isChecked(); }, ChromeHeight});
  // The stretch of 1 gives the column whatever height the fixed rows leave.
  column->addWidget(pgScroller, 1);
  column->addWidget(BuildBottomPanel());
  const auto newBorder = [this](const char* name) {
    auto* border = new QWidget(this);
    border->setObjectName(name);
    border->setAttribute(Qt::WA_StyledBackground);
    border->setFixedWidth(SideBorderWidth);
    return border;
  };
  middle->addWidget(newBorder("Panel4"));
  middle->addLayout(column);
  middle->addWidget(newBorder("Panel5"));
  layout->addLayout(middle, 1);
  layout->addWidget(Image12 = NewGrip("Image12", BottomGripHeight));
}

QLabel* TfmMain::NewGrip(const char* name, int height) {
  auto* grip = new QLabel(this);
  grip->setObjectName(name);
  grip->setFixedHeight(height);
  grip->setCursor(Qt::SizeVerCursor);
  // Mouse events on the grip reach eventFilter, which passes them to DragMouseEvent.
  grip->installEventFilter(this);
  return grip;
}

QWidget* TfmMain::BuildCaptionBar() {
  pnlTop = new QWidget(this);
  pnlTop->setObjectName("pnlTop");
  pnlTop->setAttribute(Qt::WA_StyledBackground);
  pnlTop->setFixedHeight(CaptionHeight);
  imgWinCaption = new QLabel("Tarnwell", pnlTop);
  imgWinCaption->setObjectName("imgWinCaption");
  // The caption covers the whole bar so that it can be dragged anywhere. The buttons are created
  // after it and, as later siblings, lie above it and get their own clicks.
  imgWinCaption->setGeometry(0, 0, PanelWidth, CaptionHeight);
  imgWinCaption->installEventFilter(this);

  static constexpr TCaptionButton buttons[] = {
      {&TfmMain::btnMin, &TfmMain::btnMin2, "btnMin", "btnMin2", 100, 18, "caption-min", "Hide"},
      {&TfmMain::btnClose, &TfmMain::btnClose2, "btnClose", "btnClose2", 118, 19, "caption-close",
       "Close"},
  };
  constexpr int buttonHeight = 14;
  // Integer division: (25 - 14) / 2 gives 5. The buttons touch, as the first ends where the second
  // starts: 100 + 18 = 118.
  constexpr int buttonTop = (CaptionHeight - buttonHeight) / 2;
  for (const TCaptionButton& button : buttons) {
    const QRect place(button.X, buttonTop, button.Width, buttonHeight);
    this->*button.Normal = NewPicture(pnlTop, button.Name, place, button.Picture);
    QLabel* hover = NewPicture(pnlTop, button.HoverName, place, QString(button.Picture) + "-hover");
    hover->setToolTip(button.Hint);
    hover->hide();
    this->*button.Hover = hover;
    // Both labels need the filter: once the hover picture is shown it covers the normal one and
    // receives the click, but a quick click can come before the tick has shown it.
    for (QLabel* label : {this->*button.Normal, hover}) label->installEventFilter(this);
  }
  return pnlTop;
}

QWidget* TfmMain::BuildTopDock() {
  TopDock = new QWidget(this);
  TopDock->setObjectName("TopDock");
  TopDock->setAttribute(Qt::WA_StyledBackground);
  TopDock->setFixedHeight(TopDockHeight);
  auto* rows = new QVBoxLayout(TopDock);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  TBXToolbar1 = new QMenuBar(TopDock);
  TBXToolbar1->setObjectName("TBXToolbar1");
  // Keeps the menu bar inside the panel on desktops that would otherwise move it to a global bar.
  TBXToolbar1->setNativeMenuBar(false);
  actions_->BuildMenuBar(*TBXToolbar1, this);
  TBXToolbar2 = new QToolBar(TopDock);
  TBXToolbar2->setObjectName("TBXToolbar2");
  TBXToolbar2->setMovable(false);
  TBXToolbar2->setFloatable(false);
  TBXToolbar2->setIconSize({16, 16});
  actions_->BuildToolBar(*TBXToolbar2);
  rows->addWidget(TBXToolbar1);
  rows->addWidget(TBXToolbar2);
  // Shortcuts work while the panel is active, whether or not a menu was opened.
  addActions(actions_->BoxActions());
  addAction(actions_->mnuHelp);
  return TopDock;
}

QWidget* TfmMain::BuildBottomPanel() {
  pnlBottom = new QWidget(this);
  pnlBottom->setObjectName("pnlBottom");
  pnlBottom->setAttribute(Qt::WA_StyledBackground);
  pnlBottom->setFixedHeight(BottomPanelHeight);
  auto* row = new QHBoxLayout(pnlBottom);
  row->setContentsMargins(2, 0, 2, 0);
  row->setSpacing(3);
  auto* icon = new QLabel(pnlBottom);
  icon->setPixmap(SvgPixmap("web", {16, 16}, devicePixelRatioF()));
  Label1 =
      new QLabel(QUrl(kWebSiteAddress).host().remove(QRegularExpression("^www\\.")), pnlBottom);
  Label1->setObjectName("Label1");
  Label1->setCursor(Qt::PointingHandCursor);
  Label1->setToolTip(kWebSiteAddress);
  Label1->installEventFilter(this);
  row->addWidget(icon);
  row->addWidget(Label1, 1);
  return pnlBottom;
}

void TfmMain::BuildTray() {
  // QSystemTrayIcon does not own its context menu, so the panel is made the parent of both.
  mnuTray = new QMenu(this);
  mnuTray->setObjectName("mnuTray");
  actions_->BuildTrayMenu(*mnuTray);
  trayIcon = new QSystemTrayIcon(SvgIcon("tarnwell"), this);
  trayIcon->setObjectName("trayIcon");
  trayIcon->setToolTip("Tarnwell");
  trayIcon->setContextMenu(mnuTray);
  connect(trayIcon, &QSystemTrayIcon::activated, this, &TfmMain::TrayIconActivated);
  trayIcon->show();
}

// The check items are connected through triggered, which setChecked() does not emit. FormShow and
// UpdateMenuStates can therefore set check marks without running the handlers; with toggled
// instead, each such update would act as a click.
void TfmMain::ConnectActions() {
  TMainActions& a = *actions_;
  // Exit takes the same way as the caption's close button, so closeEvent can still refuse it.
  connect(a.actClose, &QAction::triggered, this, &QWidget::close);
  connect(a.mnuRunOnStartup, &QAction::triggered, this, &TfmMain::RunOnStartupClick);
  connect(a.OpacityGroup, &QActionGroup::triggered, this, &TfmMain::OpacityItemClick);
  connect(a.SkinGroup, &QActionGroup::triggered, this, &TfmMain::SkinItemClick);
  connect(a.actHint, &QAction::triggered, this, &TfmMain::SetHints);
  // The switches live in autoHide_; the menu items only mirror them and are brought back in line
  // by UpdateMenuStates.
  connect(a.mnuAlwaysonTop, &QAction::triggered, this, [this] { autoHide_.ToggleAlwaysOnTop(); });
  connect(a.mnuAutoHide, &QAction::triggered, this, [this] { autoHide_.ToggleAutoHide(); });
  connect(a.mnuHelp, &QAction::triggered, this, [this] { ShowHelp(HelpContextPanel, this); });
  connect(a.mnuWebsite, &QAction::triggered, this, &TfmMain::OpenWebSite);
  connect(a.mnuAbout, &QAction::triggered, this, &TfmMain::ShowAbout);
  connect(a.actShow, &QAction::triggered, this, [this] { autoHide_.Show(); });
}

void TfmMain::ConnectBoxActions() {
  TMainActions& a = *actions_;
  const std::array<std::pair<QAction*, TBoxType>, 5> kinds{{
      {a.actCustomBox, TBoxType::CustomBox},
      {a.actResizeBox, TBoxType::ResizeBox},
      {a.actBCBox, TBoxType::BrightnessContrastBox},
      {a.actRGBBox, TBoxType::ColorBalanceBox},
      {a.actHSLBox, TBoxType::HueSaturationBox},
  }};
  for (const auto& [action, type] : kinds) {
    // The type is copied into the lambda because the table is local and gone by the time the
    // action fires.
    connect(action, &QAction::triggered, this, [this, type = type] {
      TAddedBox* box = boxes_->NewBox(type);
      // NewBox may return null, in which case nothing more happens.
      if (box && type == TBoxType::CustomBox) ShowCustomName(*box);
    });
    action->setEnabled(boxes_->IsOpen());
  }
  connect(a.mnuClearVessas, &QAction::triggered, this, [this] { boxes_->ClearBoxes(); });
  a.mnuClearVessas->setEnabled(boxes_->IsOpen());
}

void TfmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A restore from the tray keeps the panel as it is; the stored state is applied once.
  if (event->spontaneous() || firstShowDone_) return;
  // Set before FormShow runs, so a show event raised meanwhile cannot apply the settings a second
  // time.
  firstShowDone_ = true;
  FormShow();
}

void TfmMain::FormShow() {
  TSettings& settings = Settings();
  SelectOpacity(settings.Opacity());
  SelectSkin(settings.Skin());
  const QRect stored(settings.Left(), settings.Top(), width(), settings.Height());
  // The stored position picks the screen, and its free area then bounds the placement, so a
  // position from a changed screen layout is not taken over unchecked.
  const QRect work = ScreenOfStoredPanel(stored)->availableGeometry();
  const TPanelPlacement place = PlacePanel(stored.x(), stored.y(), stored.height(), work, width());
  SetPanelGeometry(*this, {place.Left, place.Top, width(), place.Height});
  autoHide_.SetSwitches(settings.AutoHide(), settings.AlwaysOnTop());
  actions_->actHint->setChecked(settings.BalloonHint());
  // Setting the check mark alone does not emit triggered, so the hints are switched explicitly.
  SetHints(settings.BalloonHint());
  // Must come before the column is restacked and fitted, since the column's hook reads this check
  // mark.
  actions_->actAutoSize->setChecked(settings.AutoResize());
  pgScroller->RestackBoxes();
  pgScroller->FitHeightToBoxes();
  actions_->mnuRunOnStartup->setChecked(settings.RunOnStartup());
  UpdateMenuStates();
}

void TfmMain::closeEvent(QCloseEvent* event) {
  // The fixers are asked first, and the batches are finished only if all of them closed. When
  // either step refuses, the panel stays open and nothing below is stored.
  if (!CloseRedEyeFixers() || !dispatch_->FinishAll()) return event->ignore();
  boxes_->SaveBoxes();
  TSettings& settings = Settings();
  // Stores a position derived from the home position, not the current x(), which auto hide may
  // have moved.
  settings.SetLeft(LeftToStore(autoHide_.HomeLeft(), width(), WorkArea(), autoHide_.AutoHide()));
  settings.SetTop(y());
  settings.SetHeight(height());
  settings.SetAlwaysOnTop(autoHide_.AlwaysOnTop());
  settings.SetAutoHide(autoHide_.AutoHide());
  settings.SetBalloonHint(actions_->actHint->isChecked());
  settings.SetAutoResize(actions_->actAutoSize->isChecked());
  // Opacity and run-on-startup are missing here because their click handlers store them at once.
  settings.SetSkin(CurrentSkinName(currentTheme_));
  trayIcon->hide();
  event->accept();
  emit PanelClosed();
}

void TfmMain::SelectOpacity(int opacity) {
  const std::optional<int> tag = OpacityTagFor(opacity);
  // A value with no matching tag leaves the window and the setting as they are.
  if (!tag) return;
  if (QAction* item = actions_->OpacityItem(*tag)) {
    item->setChecked(true);
    // Checking the item emits no triggered signal, so the handler is called directly; SelectSkin
    // does the same.
    OpacityItemClick(item);
  }
}

void TfmMain::OpacityItemClick(QAction* item) {
  const int tag = item->data().toInt();
  setWindowOpacity(OpacityLevel(tag));
  // The setting is a percentage while the item carries a tenth of it: tag 8 is stored as 80.
  Settings().SetOpacity(tag * 10);
}

void TfmMain::SelectSkin(const QString& skin) {
  if (QAction* item = actions_->SkinItem(SkinCaptionFor(skin))) {
    item->setChecked(true);
    SkinItemClick(item);
  }
}

void TfmMain::SkinItemClick(QAction* item) {
  const QString theme = ThemeForSkin(item->text());
  const QString sheet = SkinStyleSheet(theme);
  // Without a sheet the current look stays, and currentTheme_ with it, so closeEvent stores the
  // skin that is really applied.
  if (sheet.isEmpty()) return;
  setStyleSheet(sheet);
  currentTheme_ = theme;
}

void TfmMain::SetHints(bool on) {
  hints_->SetEnabled(on);
}

void TfmMain::RunOnStartupClick(bool checked) {
  Settings().SetRunOnStartup(checked);
}

void TfmMain::HideToTray() {
  if (Settings().MinimizeNotification()) {
    TfmMinimize notice(QSystemTrayIcon::isSystemTrayAvailable(), this);
    // Accepting the notice turns it off for later. Any other result keeps it, and the panel is
    // hidden in both cases.
    if (ShowModalDialog(notice) == QDialog::Accepted) Settings().SetMinimizeNotification(false);
  }
  autoHide_.HideToTray();
}

void TfmMain::ShowWelcome() {
  tmrWelcome.stop();
  TfmWelcome welcome(QSystemTrayIcon::isSystemTrayAvailable(), this);
  connect(&welcome, &TfmWelcome::HelpRequested, this,
          [this](int context) { ShowHelp(context, this); });
  // Unless the welcome is accepted, FirstTime stays set and the welcome returns at the next start.
  if (ShowModalDialog(welcome) == QDialog::Accepted) Settings().SetFirstTime(false);
}

void TfmMain::ShowAbout() {
  TfmAbout about(this);
  ShowModalDialog(about);
}

void TfmMain::OpenWebSite() {
  OpenWebAddress(kWebSiteAddress, this);
}

void TfmMain::TrayIconActivated(QSystemTrayIcon::ActivationReason reason) {
  // Other reasons, such as the request for the context menu, are ignored here; Qt opens the menu
  // itself.
  if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
    actions_->actShow->trigger();
}

int TfmMain::ShowModalDialog(QDialog& dialog) {
  // The panel stays on top of everything, so its dialogs must too.
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
  dialog.setWindowModality(Qt::ApplicationModal);
  return dialog.exec();
}

bool TfmMain::ForceForeground(QWidget& window) {
  return ForceForegroundWindow(window);
}

bool TfmMain::IsPointInControl(const QPoint& point, const QWidget& control) {
  // The tw:: prefix picks the free function; without it the call would find this method and
  // recurse without end.
  return tw::IsPointInControl(point, control);
}

void TfmMain::TimerTick() {
  // During a drag or a slide the panel's geometry is already being changed, and a tick must not
  // interfere.
  if (Dragging || host_.Sliding()) return;
  const QPoint cursor = QCursor::pos();
  autoHide_.Tick({cursor.x(), cursor.y()});
  UpdateHoverImages(cursor);
  // Comes after autoHide_.Tick so that the menu shows the state the tick has just produced.
  UpdateMenuStates();
  dispatch_->UpdateErrorIcons(pgScroller->Dock());
}

void TfmMain::UpdateHoverImages(const QPoint& cursor) {
  // The buttons' geometry is relative to pnlTop, so the cursor is mapped there first. A point at
  // (105, 8) lies in btnMin, which starts at (100, 5) and is 18 by 14. Polling means a hover
  // picture may change up to one tick late.
  const QPoint inCaption = pnlTop->mapFromGlobal(cursor);
  btnMin2->setVisible(isVisible() && IsPointInControl(inCaption, *btnMin));
  btnClose2->setVisible(isVisible() && IsPointInControl(inCaption, *btnClose));
}

void TfmMain::UpdateMenuStates() {
  actions_->mnuAlwaysonTop->setChecked(autoHide_.AlwaysOnTop());
  actions_->mnuAutoHide->setEnabled(autoHide_.AutoHideItemEnabled());
  actions_->mnuAutoHide->setChecked(autoHide_.AutoHide());
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
  // Grips and caption hand over every event, and DragMouseEvent sorts out the ones it wants. The
  // other labels react only to the release of the left button.
  if (watched == Image11 || watched == Image12 || watched == imgWinCaption)
    return DragMouseEvent(*static_cast<QWidget*>(watched), *event);
  if (event->type() != QEvent::MouseButtonRelease ||
      static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
    return QWidget::eventFilter(watched, event);
  if (watched == btnMin || watched == btnMin2) {
    HideToTray();
    return true;
  }
  if (watched == btnClose || watched == btnClose2) {
    close();
    return true;
  }
  if (watched == Label1) {
    OpenWebSite();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Returns false for events other than press, move and release, so painting and the like go on as
// usual. Those three are consumed whatever the button, but only the left one starts or ends a
// drag.
bool TfmMain::DragMouseEvent(QWidget& control, QEvent& event) {
  const auto type = event.type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease)
    return false;
  auto& mouse = static_cast<QMouseEvent&>(event);
  // Global coordinates are needed because the control moves along with the panel under the cursor.
  const QPoint cursor = mouse.globalPosition().toPoint();
  if (type == QEvent::MouseButtonPress && mouse.button() == Qt::LeftButton) {
    Dragging = true;
    dragCursor_ = cursor;
    dragGeometry_ = geometry();
  } else if (type == QEvent::MouseMove && Dragging) {
    // Measured from the press, not from the last move, so snapping and the minimum height add up
    // no error. With a start height of 400, pulling the top grip down by 30 asks for 370, and
    // pulling the bottom grip down by 30 asks for 430.
    const QPoint delta = cursor - dragCursor_;
    const QRect start = dragGeometry_;
    if (&control == imgWinCaption)
      move(SnapToArea(QRect(start.topLeft() + delta, size()), WorkArea()));
    else if (&control == Image11)
      SetPanelGeometry(*this, GripResized(start, start.height() - delta.y(), false));
    else
      SetPanelGeometry(*this, GripResized(start, start.height() + delta.y(), true));
  } else if (type == QEvent::MouseButtonRelease && mouse.button() == Qt::LeftButton && Dragging) {
    Dragging = false;
    pgScroller->ScheduleRelayout();
  }
  return true;
}

QRect TfmMain::GripResized(const QRect& start, int height, bool keepTop) const {
  // The fixed rows stay whole however far a grip is dragged.
  const int kept = std::max(height, minimumSizeHint().height());
  // With y 100 and height 400 the bottom is at 500. If the top grip asks for 50 and the minimum
  // were 150, kept is 150 and y becomes 350, so the bottom stays at 500.
  return {start.x(), keepTop ? start.y() : start.y() + start.height() - kept, start.width(), kept};
}

void TfmMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Covers resizes from any source, not just the grips.
  pgScroller->ScheduleRelayout();
}

QRect TfmMain::WorkArea() const {
  // Asked anew on each call, since the panel may have been dragged to another screen. The
  // available geometry leaves out space reserved by the desktop, such as a taskbar.
  return ScreenOf(*this)->availableGeometry();
}

}  // namespace tw
