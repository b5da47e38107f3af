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
// Added boxes (Resize, Brightness & Contrast, Hue & Saturation, Color Balance, Custom):
// a drop brings the box's settings file up to date with its quick values (a custom box's
// file is run as it is) and runs one batch with it on the box's bar and error list; the
// error icon shows while the list has lines and opens the error list window. The value
// labels open the value popup, the Resize box's "Dimension" label the size presets.
//
// GUI thread only.
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "engine/ProcessorThread.h"
#include "panel/AddedBox.h"
#include "panel/BatchBridge.h"
#include "panel/FailureNotice.h"
#include "panel/QuickBox.h"
#include "panel/ShowErrorForm.h"

class QWidget;

namespace tw {

class TClickLabel;
class TProcessor;
class Tfmtrackbar;

class TBoxDispatch : public QObject {
  Q_OBJECT

 public:
  // panel is the main panel (brought to the front, parent of the dialogs); valuePopup
  // edits the value labels.
  TBoxDispatch(QWidget& panel, TQuickBox& quickBox, Tfmtrackbar& valuePopup);

  void BoxQuickProcessorReceiveFiles(TPicBoxWindow* sender, const QStringList& files);
  // Files opened with Tarnwell from a file manager: the custom target's road, the
  // processor editor over them and the batch on OK.
  void OpenFilesInEditor(const QStringList& files);
  // Every bar's click: the cancel request of the batches on it.
  void ProgRotateLeftClick(TProgressBar* bar);

  // Wires an added box (its drops, value labels, size presets, error and settings icons)
  // and finishes its batches before it goes. The box manager calls it for every box it
  // makes.
  void AttachBox(TAddedBox& box);
  void BoxResizeReceiveFiles(TPicBoxWindow* sender, const QStringList& files);
  void BoxBCReceiveFiles(TPicBoxWindow* sender, const QStringList& files);
  void BoxHSLReceiveFiles(TPicBoxWindow* sender, const QStringList& files);
  void BoxRGBReceiveFiles(TPicBoxWindow* sender, const QStringList& files);
  void BoxCustomReceiveFiles(TPicBoxWindow* sender, const QStringList& files);
  void ProgAdvanceBoxClick(TProgressBar* bar);
  void Showerrorclick(TClickLabel* icon);
  void Showtrackbarclick(TClickLabel* label);
  void lblSizePresetClick(TClickLabel* label);
  void PresetSizeClick(QAction* item);
  void UseDesktopResolution1Click();
  // The 200 ms tick: each visible box in column shows its error icon while its error
  // list holds a line.
  void UpdateErrorIcons(const QWidget& column);
  QMenu& SizePresetMenu() { return popSize_; }
  // The settings of an added box (the box manager's settings dialog).
  std::function<void(TPicBoxWindow* box)> OpenBoxSettings;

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
  // Adds a custom box holding a copy of processor and returns it (the box manager).
  std::function<TPicBoxWindow*(const TProcessor& processor)> NewCustomBox;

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
  void RunAddedBox(TPicBoxWindow* sender, const QStringList& files);
  void BuildSizePresets();

  QWidget& panel_;
  TQuickBox& quickBox_;
  TfmShowError errorWindow_;  // hidden, kept for the whole run
  TFailureNotice notice_;
  QStringList quickErrors_;  // the failures the notice stands for
  int quickFailed_ = 0;
  int quickFiles_ = 0;
  Tfmtrackbar& valuePopup_;
  QMenu popSize_;
  QPointer<TPicBoxWindow> sizeTarget_;  // the Resize box whose "Dimension" opened popSize_
  TOpenRedEyeFixer openRedEyeFixer_;
  TRunProcessorEditor runProcessorEditor_;
  // Last, so it goes first: the end of a batch still running then may use every member.
  TBatchBridge bridge_;
};

}  // namespace tw
