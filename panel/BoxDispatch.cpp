#include "panel/BoxDispatch.h"

#include <QApplication>
#include <QMessageBox>
#include <array>

#include "engine/Processor.h"
#include "panel/MainForm.h"
#include "panel/Settings.h"
#include "platform/Error.h"

namespace tw {
namespace {

// The seven targets that replace the dropped files: confirmation and setter.
struct TInPlaceTarget {
  TQuickTarget Target;
  TDsaDialog Dialog;
  const char* Caption;
  void (*Setter)(TProcessor& processor);
};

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

const TInPlaceTarget* InPlaceTarget(TQuickTarget target) {
  for (const TInPlaceTarget& row : InPlaceTargets)
    if (row.Target == target) return &row;
  return nullptr;
}

const QString OverwriteMessage =
    QStringLiteral("This process will overwrite the original files\r\nDo you want to continue?");
const QString RedEyeMissing = QStringLiteral("(The red-eye fixer is not part of this build yet.)");
const QString EditorMissing =
    QStringLiteral("(The processor editor is not part of this build yet.)");

}  // namespace

TBoxDispatch::TBoxDispatch(QWidget& panel, TQuickBox& quickBox)
    : panel_(panel), quickBox_(quickBox) {
  for (int i = 0; i < QuickTargetCount; ++i)
    if (TProgressBar* bar = quickBox_.ProgressBar(static_cast<TQuickTarget>(i)))
      connect(bar, &TProgressBar::Clicked, this, &TBoxDispatch::ProgRotateLeftClick);
  quickBox_.OnDestroying = [this](TPicBoxWindow* box) { bridge_.Finish(box, nullptr); };
  connect(&notice_, &TFailureNotice::Clicked, this,
          [this] { errorWindow_.ShowLines(quickErrors_); });
  SetRedEyeFixer(nullptr);
  SetProcessorEditor(nullptr);
}

TBoxDispatch::~TBoxDispatch() {
  quickBox_.OnDestroying = nullptr;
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
  bar->SetTag(0);
  auto processor = std::make_unique<TProcessor>();
  row.Setter(*processor);
  bridge_.Start(&quickBox_, QString(), files, std::move(processor), bar, nullptr,
                [this](const TBatchResult& result) { QuickBatchFinished(result); });
}

void TBoxDispatch::RunCustomTarget(const QStringList& files) {
  TCustomRun run = runProcessorEditor_(files);
  if (!run.Processor) return;  // the editor was cancelled
  if (run.CreateBox && NewCustomBox) NewCustomBox(*run.Processor);
  TProgressBar* bar = quickBox_.ProgressBar(TQuickTarget::CustomBox);
  bar->SetTag(0);
  bridge_.Start(&quickBox_, QString(), files, std::move(run.Processor), bar, nullptr,
                [this](const TBatchResult& result) { QuickBatchFinished(result); });
}

// Failures of batches that end while the notice is up add to it; a notice that went away
// starts afresh.
void TBoxDispatch::QuickBatchFinished(const TBatchResult& result) {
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

}  // namespace tw
