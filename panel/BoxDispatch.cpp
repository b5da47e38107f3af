/*
 * Turns drops and clicks on the boxes into batches that run through bridge_. A drop on the quick
 * box is matched by position to a target, which opens a window or starts a batch with a processor
 * built in memory; a drop on an added box stores its quick values and starts a batch from the
 * resulting settings path. In both cases the bar's tag is set to 0 before the start, and a click
 * on the bar sets it to 1. AttachBox gives an added box its drop, destroy and click handlers,
 * which find the box's parts by object name prefix.
 */
#include "panel/BoxDispatch.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSpinBox>
#include <array>

#include "engine/Processor.h"
#include "panel/ErrorListBox.h"
#include "panel/MainForm.h"
#include "panel/QuickValues.h"
#include "panel/Settings.h"
#include "panel/TrackBarForm.h"
#include "platform/Error.h"
#include "widgets/ClickLabel.h"

namespace tw {
namespace {

// The seven targets that replace the dropped files: confirmation and setter.
struct TInPlaceTarget {
  TQuickTarget Target;
  TDsaDialog Dialog;
  const char* Caption;
  void (*Setter)(TProcessor& processor);
};

// Angles count clockwise, so a left turn is 270 and a right turn 90. The lambdas capture nothing,
// which lets them convert to the plain function pointers this constexpr table holds.
constexpr std::array<TInPlaceTarget, 7> InPlaceTargets{{
    {TQuickTarget::RotateLeft, TDsaDialog::Rotate, "Rotate Left",
     [](TProcessor& p) { p.SetRotate(270); }},
    {TQuickTarget::RotateRight, TDsaDialog::Rotate, "Rotate Right",
     [](TProcessor& p) { p.SetRotate(90); }},
    {TQuickTarget::Rotate180, TDsaDialog::Rotate, "Rotate 180",
     [](TProcessor& p) { p.SetRotate(180); }},
    {TQuickTarget::HFlip, TDsaDialog::Rotate, "Flip Horizontal",
     [](TProcessor& p) { p.SetFlip(true, false); }},
    {TQuickTarget::VFlip, TDsaDialog::Rotate, "Flip Vertical",
     [](TProcessor& p) { p.SetFlip(false, true); }},
    {TQuickTarget::AutoLevel, TDsaDialog::AutoLevel, "Auto Level",
     [](TProcessor& p) { p.SetAutoLevel(); }},
    {TQuickTarget::AutoContrast, TDsaDialog::AutoContrast, "Auto Contrast",
     [](TProcessor& p) { p.SetAutoContrast(); }},
}};

// Gives nullptr for a target without a row, such as RedEye or CustomBox. RunInPlace dereferences
// the result directly, so a target that is sent there needs a row in the table.
const TInPlaceTarget* InPlaceTarget(TQuickTarget target) {
  for (const TInPlaceTarget& row : InPlaceTargets)
    if (row.Target == target) return &row;
  return nullptr;
}

// PresetSizeClick reads the numbers back from these captions, so each entry has to stay two
// decimal numbers with a lowercase x between them.
const QStringList SizePresets{"100x75",  "120x100",  "320x240",   "640x480",
                              "800x600", "1024x768", "1280x1024", "1600x1200"};

const QString OverwriteMessage =
    QStringLiteral("This process will overwrite the original files\r\nDo you want to continue?");
const QString RedEyeMissing = QStringLiteral("(The red-eye fixer is not part of this build yet.)");
const QString EditorMissing =
    QStringLiteral("(The processor editor is not part of this build yet.)");

}  // namespace

TBoxDispatch::TBoxDispatch(QWidget& panel, TQuickBox& quickBox, Tfmtrackbar& valuePopup)
    : panel_(panel), quickBox_(quickBox), valuePopup_(valuePopup), popSize_(&panel) {
  // ProgressBar may return null for a target, which is then left unconnected. One handler serves
  // all the bars because the signal passes the bar that was clicked.
  for (int i = 0; i < QuickTargetCount; ++i)
    if (TProgressBar* bar = quickBox_.ProgressBar(static_cast<TQuickTarget>(i)))
      connect(bar, &TProgressBar::Clicked, this, &TBoxDispatch::ProgRotateLeftClick);
  connect(&notice_, &TFailureNotice::Clicked, this,
          [this] { errorWindow_.ShowLines(quickErrors_); });
  // Going through the setters with an empty function marks both targets unavailable and gives them
  // their hints, so the state is right before an owner installs the real windows.
  SetRedEyeFixer(nullptr);
  SetProcessorEditor(nullptr);
  BuildSizePresets();
}

void TBoxDispatch::SetRedEyeFixer(TOpenRedEyeFixer open) {
  openRedEyeFixer_ = std::move(open);
  quickBox_.SetTargetAvailable(TQuickTarget::RedEye, bool(openRedEyeFixer_), RedEyeMissing);
}

void TBoxDispatch::SetProcessorEditor(TRunProcessorEditor run) {
  runProcessorEditor_ = std::move(run);
  quickBox_.SetTargetAvailable(TQuickTarget::CustomBox, bool(runProcessorEditor_), EditorMissing);
}

void TBoxDispatch::BoxQuickProcessorReceiveFiles(TPicBoxWindow* sender, const QStringList& files) {
  TfmMain::ForceForeground(panel_);
  const std::optional<TQuickTarget> target = quickBox_.TargetAt(sender->LastDropPos());
  if (!target) return;  // between targets: the drag showed "no drop" there
  // This test has to come before the switch: calling an empty std::function would throw
  // std::bad_function_call.
  if (!quickBox_.IsTargetAvailable(*target)) return SayUnavailable(*target);
  switch (*target) {
    case TQuickTarget::RedEye:
      return openRedEyeFixer_(files);
    case TQuickTarget::CustomBox:
      return RunCustomTarget(files);
    default:
      return RunInPlace(*target, files);
  }
}

// Asks for confirmation, unless that was waived, before anything is created, so an answer other
// than Yes leaves no trace. The row supplies the dialog key, the caption and the one setter
// applied to a fresh processor.
void TBoxDispatch::RunInPlace(TQuickTarget target, const QStringList& files) {
  const TInPlaceTarget& row = *InPlaceTarget(target);
  if (!DontAskAgain().IsDontAskSet(row.Dialog)) {
    try {
      if (DontAskAgain().ConfirmDontAsk(row.Dialog, row.Caption, OverwriteMessage, &panel_) !=
          TDsaResult::Yes)
        return;
    } catch (const TError& error) {
      // The answer could not be stored: nothing is started, so the user can try again.
      QMessageBox::warning(&panel_, row.Caption, QString::fromStdString(error.what()));
      return;
    }
  }
  TProgressBar* bar = quickBox_.ProgressBar(target);
  // Clears the mark of an earlier click, which would otherwise stand as a cancel request for the
  // new batch.
  bar->SetTag(0);
  auto processor = std::make_unique<TProcessor>();
  row.Setter(*processor);
  processor->KeepFileOptions = true;  // the dropped files are rewritten in place
  // The settings path is empty because the processor is passed ready made; RunAddedBox does the
  // reverse. With no error list given, failures come back through the callback.
  bridge_.Start(&quickBox_, QString(), files, std::move(processor), bar, nullptr,
                [this](const TBatchResult& result) { QuickBatchFinished(result); });
}

void TBoxDispatch::OpenFilesInEditor(const QStringList& files) {
  TfmMain::ForceForeground(panel_);
  if (!quickBox_.IsTargetAvailable(TQuickTarget::CustomBox))
    return SayUnavailable(TQuickTarget::CustomBox);
  RunCustomTarget(files);
}

void TBoxDispatch::RunCustomTarget(const QStringList& files) {
  TCustomRun run = runProcessorEditor_(files);
  if (!run.Processor) return;  // the editor was cancelled
  // The box is made before the batch starts because the processor is moved into Start, after which
  // run.Processor is empty and could no longer be copied from.
  if (run.CreateBox && NewCustomBox)
    if (TPicBoxWindow* box = NewCustomBox(*run.Processor)) ShowCustomName(*box);
  TProgressBar* bar = quickBox_.ProgressBar(TQuickTarget::CustomBox);
  bar->SetTag(0);
  bridge_.Start(&quickBox_, QString(), files, std::move(run.Processor), bar, nullptr,
                [this](const TBatchResult& result) { QuickBatchFinished(result); });
}

// Failures of batches that end while the notice is up add to it; a notice that went away
// starts afresh.
void TBoxDispatch::QuickBatchFinished(const TBatchResult& result) {
  // A batch without errors leaves here, so its files don't enter the total. For example, 2 errors
  // in 10 files followed by 1 error in 5 files while the notice is up give 3 failures of 15 files;
  // a clean batch of 20 in between changes nothing.
  if (result.Errors.empty()) return;
  if (notice_.isHidden()) {
    quickErrors_.clear();
    quickFailed_ = quickFiles_ = 0;
  }
  for (const std::string& line : result.Errors) quickErrors_.append(QString::fromStdString(line));
  quickFailed_ += static_cast<int>(result.Errors.size());
  quickFiles_ += result.Files;
  notice_.ShowFailures(quickFailed_, quickFiles_, panel_);
}

void TBoxDispatch::SayUnavailable(TQuickTarget target) {
  QMessageBox::information(&panel_, QStringLiteral("Tarnwell"),
                           target == TQuickTarget::RedEye ? RedEyeMissing : EditorMissing);
}

void TBoxDispatch::ProgRotateLeftClick(TProgressBar* bar) {
  bar->SetTag(1);
}

bool TBoxDispatch::FinishAll() {
  // Finish processes events without user input, so a question still open in a modal window could
  // not be answered while it waits, and the batch behind that question could not end. With no
  // batch running there is nothing to wait for, and a modal window is no obstacle.
  if (bridge_.Running() > 0) {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      modal->raise();
      modal->activateWindow();
      return false;
    }
  }
  bridge_.Finish(nullptr, &panel_);
  return true;
}

void TBoxDispatch::AttachBox(TAddedBox& box) {
  using TReceive = void (TBoxDispatch::*)(TPicBoxWindow*, const QStringList&);
  // Indexed by the numeric value of BoxType, so the order here must follow that enum, and a new
  // box type needs its entry at the matching place.
  static constexpr std::array<TReceive, 5> receivers{
      &TBoxDispatch::BoxResizeReceiveFiles, &TBoxDispatch::BoxRGBReceiveFiles,
      &TBoxDispatch::BoxHSLReceiveFiles, &TBoxDispatch::BoxBCReceiveFiles,
      &TBoxDispatch::BoxCustomReceiveFiles};
  const TReceive receive = receivers[static_cast<std::size_t>(box.BoxType)];
  box.OnReceiveFiles = [this, receive](TPicBoxWindow* sender, const QStringList& files) {
    (this->*receive)(sender, files);
  };
  // A box that outlives the dispatch (the panel going) has no batches left by then.
  box.OnDestroying = [dispatch = QPointer(this)](TPicBoxWindow* going) {
    // The box is the owner key: RunAddedBox passes the same widget to Start, so this ends the
    // batches of the box that is going and leaves those of the others running.
    if (dispatch) dispatch->bridge_.Finish(going, &dispatch->panel_);
  };
  // Labels are told apart by the start of their object names. A label that matches none of the
  // prefixes gets the value popup, so a new kind of label needs its own branch before the last
  // one. Labels nested deeper than direct children are not wired.
  for (TClickLabel* label : box.findChildren<TClickLabel*>(Qt::FindDirectChildrenOnly)) {
    const QString name = label->objectName();
    if (name.startsWith("imgerr", Qt::CaseInsensitive))
      connect(label, &TClickLabel::Clicked, this, &TBoxDispatch::Showerrorclick);
    else if (name.startsWith("imgSetting"))
      connect(label, &TClickLabel::Clicked, this, [this, &box] {
        // OpenBoxSettings is looked at on the click, not when the box is attached, so it may be
        // set later. The captured box stays valid because the label is its child and the
        // connection ends with the label.
        if (OpenBoxSettings) return OpenBoxSettings(&box);
        QMessageBox::information(&panel_, QStringLiteral("Tarnwell"),
                                 QStringLiteral("Box settings open in the processor editor, "
                                                "which is not part of this build yet."));
      });
    else if (name.startsWith("lblSizePreset"))
      connect(label, &TClickLabel::Clicked, this, &TBoxDispatch::lblSizePresetClick);
    else
      connect(label, &TClickLabel::Clicked, this, &TBoxDispatch::Showtrackbarclick);
  }
}

void TBoxDispatch::BoxResizeReceiveFiles(TPicBoxWindow* sender, const QStringList& files) {
  RunAddedBox(sender, files);
}
void TBoxDispatch::BoxBCReceiveFiles(TPicBoxWindow* sender, const QStringList& files) {
  RunAddedBox(sender, files);
}
void TBoxDispatch::BoxHSLReceiveFiles(TPicBoxWindow* sender, const QStringList& files) {
  RunAddedBox(sender, files);
}
void TBoxDispatch::BoxRGBReceiveFiles(TPicBoxWindow* sender, const QStringList& files) {
  RunAddedBox(sender, files);
}
void TBoxDispatch::BoxCustomReceiveFiles(TPicBoxWindow* sender, const QStringList& files) {
  RunAddedBox(sender, files);
}

// The five handlers differ only in their box's names and quick values, which the box
// carries itself.
void TBoxDispatch::RunAddedBox(TPicBoxWindow* sender, const QStringList& files) {
  TfmMain::ForceForeground(panel_);
  // The cast relies on AttachBox, which installs these handlers on a TAddedBox.
  auto& box = static_cast<TAddedBox&>(*sender);
  auto* bar =
      qobject_cast<TProgressBar*>(FindChildByPrefix(box, TAddedBox::BarPrefix(box.BoxType)));
  auto* errors =
      dynamic_cast<TErrorListBox*>(FindChildByPrefix(box, TAddedBox::ErrorListPrefix(box.BoxType)));
  bar->SetTag(0);
  // This runs on every drop; without the unique connection each further drop would add another
  // call of the handler per click.
  connect(bar, &TProgressBar::Clicked, this, &TBoxDispatch::ProgAdvanceBoxClick,
          Qt::UniqueConnection);
  QString settings;
  try {
    settings = StoreQuickValues(box);
  } catch (const TError& error) {
    // The recipe could not be brought up to date: running the old one would surprise.
    QMessageBox::warning(&panel_, box.toolTip().section('\n', 0, 0),
                         QString::fromStdString(error.what()));
    return;
  }
  // The null processor goes with a settings path, from which the batch takes its work. No finish
  // callback is passed, so failures of added boxes go to their own list and don't reach the
  // notice.
  bridge_.Start(&box, settings, files, nullptr, bar, errors);
}

void TBoxDispatch::ProgAdvanceBoxClick(TProgressBar* bar) {
  bar->SetTag(1);
}

void TBoxDispatch::Showerrorclick(TClickLabel* icon) {
  // The icon's parent is the box itself, since AttachBox wires direct children only; the list is
  // looked up among that box's children.
  if (auto* list = dynamic_cast<TErrorListBox*>(FindChildByPrefix(*icon->parentWidget(), "lsterr")))
    errorWindow_.ShowLines(list->Lines());
}

void TBoxDispatch::Showtrackbarclick(TClickLabel* label) {
  valuePopup_.Showtrackbarclick(label);
}

void TBoxDispatch::BuildSizePresets() {
  popSize_.setObjectName("popSize");
  for (const QString& size : SizePresets) {
    QAction* item = popSize_.addAction(size);
    connect(item, &QAction::triggered, this, [this, item] { PresetSizeClick(item); });
  }
  // This entry has no size in its caption, so it gets its own handler instead of PresetSizeClick.
  connect(popSize_.addAction("Use Desktop Resolution"), &QAction::triggered, this,
          &TBoxDispatch::UseDesktopResolution1Click);
}

void TBoxDispatch::lblSizePresetClick(TClickLabel* label) {
  // popup() returns at once, so the box must be remembered until an entry is chosen. The QPointer
  // turns null if the box is destroyed meanwhile, which both menu handlers check.
  sizeTarget_ = qobject_cast<TPicBoxWindow*>(label->parentWidget());
  popSize_.popup(label->mapToGlobal(QPoint(0, 0)));
}

namespace {
// A spin box that isn't found is skipped, and QSpinBox::setValue limits the number to the range of
// the spin box.
void SetResizeSpins(TPicBoxWindow& box, int width, int height) {
  if (auto* spin = qobject_cast<QSpinBox*>(FindChildByPrefix(box, "txtResizeWidth")))
    spin->setValue(width);
  if (auto* spin = qobject_cast<QSpinBox*>(FindChildByPrefix(box, "txtResizeHeight")))
    spin->setValue(height);
}
}  // namespace

void TBoxDispatch::PresetSizeClick(QAction* item) {
  if (!sizeTarget_) return;
  const QString caption = item->text();
  const int cut = caption.indexOf('x');
  // For "1024x768" the x is at index 4: left(4) gives 1024 and mid(5) gives 768.
  SetResizeSpins(*sizeTarget_, caption.left(cut).toInt(), caption.mid(cut + 1).toInt());
}

void TBoxDispatch::UseDesktopResolution1Click() {
  if (!sizeTarget_) return;
  const QScreen* screen = sizeTarget_->screen();
  // QScreen::size() is in device-independent pixels, so the ratio is needed to get physical ones:
  // 1536 by 864 at 1.25 gives 1920 by 1080. The screen is the one the box stands on, which need
  // not be the primary one.
  const QSize pixels = screen->size() * screen->devicePixelRatio();
  SetResizeSpins(*sizeTarget_, pixels.width(), pixels.height());
}

// Sets the icon in both directions, so it disappears again once the list is empty. Hidden boxes
// and boxes without an error list are passed over, and their icons stay as they are.
void TBoxDispatch::UpdateErrorIcons(const QWidget& column) {
  for (const QWidget* box : column.findChildren<TPicBoxWindow*>(Qt::FindDirectChildrenOnly)) {
    if (box->isHidden()) continue;
    const auto* list = dynamic_cast<const TErrorListBox*>(FindChildByPrefix(*box, "lsterr"));
    if (!list) continue;
    if (QWidget* icon = FindChildByPrefix(*box, "imgerr")) icon->setVisible(list->count() > 0);
  }
}

}  // namespace tw
