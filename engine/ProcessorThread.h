#pragma once
// The batch worker: one thread per drop that runs a processor over its own copy of the
// file list, steps a progress bar shared with other workers of the same box, stops when
// the bar is clicked or its owner cancels it, and hands its error lines to the box's
// error list at the end.
//
// The engine knows no GUI toolkit: the bar, the error list and "run this on the GUI
// thread" are the small interfaces below, implemented with Qt by the panel and directly
// by the tests. Those objects are touched only on the GUI thread (inside the GUI calls)
// and during construction. The image work always stays on the worker's thread; only the
// overwrite question goes to the GUI thread, so the GUI never freezes for a file.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tw {

class TProcessor;
enum class TOverwriteAnswer;

class IProgressBar {
 public:
  virtual ~IProgressBar() = default;
  virtual int Position() const = 0;
  virtual void SetPosition(int position) = 0;
  virtual int Max() const = 0;
  virtual void SetMax(int max) = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  // Non-zero once the user asked to cancel (a click on the bar).
  virtual int Tag() const = 0;
};

class IErrorList {
 public:
  virtual ~IErrorList() = default;
  virtual void Clear() = 0;
  virtual void Append(const std::vector<std::string>& lines) = 0;
};

class IGuiThread {
 public:
  virtual ~IGuiThread() = default;
  // Runs work on the GUI thread and returns when it has run; an exception of work comes
  // back here as a TError with its message.
  virtual void RunAndWait(const std::function<void()>& work) = 0;
  // Queues work for the GUI thread and returns at once.
  virtual void Post(std::function<void()> work) = 0;
  // Runs on the GUI thread: asks whether an existing file may be replaced.
  virtual TOverwriteAnswer AskOverwrite(const std::string& question) = 0;
};

// What a finished batch did, handed to its end-of-batch callback.
struct TBatchResult {
  int Files = 0;  // files in the batch
  std::vector<std::string> Errors;
  bool Cancelled = false;  // stopped before its last file
};

class TProcessorThread {
 public:
  using TFinished = std::function<void(const TBatchResult&)>;

  // Starts a worker; call on the GUI thread. It takes over processor, or, when processor
  // is null, loads presetPath into a new one (a missing file gives the defaults; one that
  // exists but cannot be read fails the batch with one error line and processes nothing). bar,
  // errors and onFinished may be null; gui must outlive the worker. The end-of-batch work (bar,
  // error list, then onFinished) runs on the GUI thread after the last file; the thread ends right
  // after it was queued. The overwrite question is asked on the GUI thread: the processor's own
  // OverwriteQuestion when it has one, otherwise gui's.
  TProcessorThread(const std::string& presetPath, std::vector<std::string> files,
                   std::unique_ptr<TProcessor> processor, IProgressBar* bar, IErrorList* errors,
                   IGuiThread& gui, TFinished onFinished = nullptr);
  // Joins the thread: destroy a worker only after its end-of-batch work has run (the
  // GUI thread would otherwise wait for a worker that waits for it).
  ~TProcessorThread();
  TProcessorThread(const TProcessorThread&) = delete;
  TProcessorThread& operator=(const TProcessorThread&) = delete;

  // Any thread: stop before the next file. The file in hand is finished; an overwrite
  // question it still has to ask is answered No (the existing file stays).
  void Cancel() { cancelRequested_ = true; }
  int FileCount() const { return static_cast<int>(files_.size()); }

 private:
  void AttachToBar();
  void AskOnGuiThread();
  void Execute();
  void StepProgress();
  void FinishBatch();

  std::unique_ptr<TProcessor> processor_;
  std::vector<std::string> files_;
  IProgressBar* bar_;
  IErrorList* errors_;
  IGuiThread& gui_;
  TFinished onFinished_;
  bool cancelled_ = false;  // worker thread, and the GUI thread inside its calls
  std::atomic<bool> cancelRequested_ = false;
  std::thread thread_;
};

}  // namespace tw
