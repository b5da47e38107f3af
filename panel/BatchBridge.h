#pragma once
// The panel's side of the batch workers. Every worker's GUI call (a progress step, the
// overwrite question, the end of its batch) reaches the GUI thread as a queued Qt event;
// the overwrite question is the panel's message box. The batches are owned here: a box
// about to go and the closing panel cancel theirs at the next file and wait for them,
// with a small "Finishing N files" note when that takes more than a moment, so no worker
// ever touches a destroyed widget. GUI thread only.
#include <QObject>
#include <QStringList>
#include <memory>

#include "engine/Batches.h"
#include "engine/GuiCallQueue.h"

class QWidget;

namespace tw {

class TProcessor;

class TBatchBridge : public QObject {
  Q_OBJECT

 public:
  explicit TBatchBridge(QObject* parent = nullptr);
  ~TBatchBridge() override;

  // Starts a batch of owner (the box whose bar and error list it uses); see
  // TProcessorThread for the rest.
  void Start(const QWidget* owner, const QString& presetPath, const QStringList& files,
             std::unique_ptr<TProcessor> processor, IProgressBar* bar, IErrorList* errors,
             TProcessorThread::TFinished onFinished = nullptr);
  // Running batches of owner; nullptr counts every batch.
  int Running(const QWidget* owner = nullptr) const { return batches_.Running(owner); }
  // Cancels owner's batches (every batch for nullptr) at their next file and returns
  // when they have ended. The note stands centred over noteOver (or the screen).
  void Finish(const QWidget* owner, const QWidget* noteOver);

  // The note's text for n files still being finished.
  static QString FinishingText(int files);

 private:
  TGuiCallQueue queue_;
  TBatches batches_;
};

}  // namespace tw
