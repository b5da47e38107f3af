#pragma once
// What a drop on a box does. Every drop first brings the panel to the front.
//
// Quick box: the seven in-place targets (rotate left, right, 180, flip horizontal and
// vertical, auto level, auto contrast) ask their confirmation unless its "Do not ask me
// again" box was ticked (the five rotate and flip targets share one), then run one batch
// per drop on the target's bar with a one-procedure processor that replaces each file.
// A click on a bar cancels its batches before their next file. The quick box keeps no
// error lines of its own: when a batch of it has failures, a notice beside the panel
// leads to the error list window. The red-eye target opens the red-eye fixer and the
// custom target the processor editor; each stays disabled, with a hint, until its window
// is set here.
//
// GUI thread only.
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

#include "engine/ProcessorThread.h"
#include "panel/BatchBridge.h"
#include "panel/FailureNotice.h"
#include "panel/QuickBox.h"
#include "panel/ShowErrorForm.h"

class QWidget;

namespace tw {

class TProcessor;

class TBoxDispatch : public QObject {
  Q_OBJECT

 public:
  // panel is the main panel (brought to the front, parent of the dialogs).
  TBoxDispatch(QWidget& panel, TQuickBox& quickBox);
  ~TBoxDispatch() override;

  void BoxQuickProcessorReceiveFiles(TPicBoxWindow* sender, const QStringList& files);
  // Every bar's click: the cancel request of the batches on it.
  void ProgRotateLeftClick(TProgressBar* bar);

  // The red-eye fixer for files dropped on the red-eye target (shown without waiting).
  using TOpenRedEyeFixer = std::function<void(const QStringList& files)>;
  void SetRedEyeFixer(TOpenRedEyeFixer open);

  // The processor editor for files dropped on the custom target: shown modally in its
  // "process files" mode with a new processor; returns that processor when the user
  // pressed Process (none when cancelled) and whether a custom box is to hold it.
  struct TCustomRun {
    std::unique_ptr<TProcessor> Processor;
    bool CreateBox = false;
  };
  using TRunProcessorEditor = std::function<TCustomRun(const QStringList& files)>;
  void SetProcessorEditor(TRunProcessorEditor run);
  // Adds a custom box holding a copy of processor (the box manager).
  std::function<void(const TProcessor& processor)> NewCustomBox;

  // Closing the panel: cancels every batch at its next file and waits for them. Refuses
  // (false) while a window of the program is modal over running batches (an open
  // overwrite question must be answered first); that window is brought to the front.
  bool FinishAll();

  TBatchBridge& Bridge() { return bridge_; }
  TfmShowError& ErrorWindow() { return errorWindow_; }
  TFailureNotice& Notice() { return notice_; }

 private:
  void RunInPlace(TQuickTarget target, const QStringList& files);
  void RunCustomTarget(const QStringList& files);
  void QuickBatchFinished(const TBatchResult& result);
  void SayUnavailable(TQuickTarget target);

  QWidget& panel_;
  TQuickBox& quickBox_;
  TfmShowError errorWindow_;  // hidden, kept for the whole run
  TFailureNotice notice_;
  QStringList quickErrors_;  // the failures the notice stands for
  int quickFailed_ = 0;
  int quickFiles_ = 0;
  TOpenRedEyeFixer openRedEyeFixer_;
  TRunProcessorEditor runProcessorEditor_;
  // Last, so it goes first: the end of a batch still running then may use every member.
  TBatchBridge bridge_;
};

}  // namespace tw
