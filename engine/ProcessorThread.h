#pragma once
// The batch worker: one thread per drop that runs a processor over its own copy of the
// file list, steps a progress bar shared with other workers of the same box, stops when
// the bar is clicked, and hands its error lines to the box's error list at the end.
//
// The engine knows no GUI toolkit: the bar, the error list and "run this on the GUI
// thread and wait" are the small interfaces below, implemented with Qt by the panel and
// directly by the command line and the tests. Those objects are touched only on the GUI
// thread (inside IGuiThread::RunAndWait) and during Start.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tw {

class TProcessor;

class IProgressBar {
 public:
  virtual ~IProgressBar() = default;
  virtual int Position() const = 0;
  virtual void SetPosition(int position) = 0;
  virtual int Max() const = 0;
  virtual void SetMax(int max) = 0;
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
  // Runs work on the GUI thread and returns when it has run.
  virtual void RunAndWait(const std::function<void()>& work) = 0;
};

class TProcessorThread {
 public:
  // Starts a worker; call on the GUI thread. It takes over processor, or, when processor
  // is null, loads presetPath into a new one (a missing file gives the defaults). bar,
  // errors and the onFinished callback may be null; gui must outlive the worker.
  // onFinished runs on the GUI thread after the error lines are handed over. The worker
  // frees itself when done; nothing escapes it.
  static void Start(const std::string& presetPath, std::vector<std::string> files,
                    std::unique_ptr<TProcessor> processor, IProgressBar* bar, IErrorList* errors,
                    IGuiThread& gui, std::function<void()> onFinished = nullptr);

  ~TProcessorThread();

 private:
  TProcessorThread(std::vector<std::string> files, std::unique_ptr<TProcessor> processor,
                   IProgressBar* bar, IErrorList* errors, IGuiThread& gui,
                   std::function<void()> onFinished);
  void AttachToBar();
  void Execute();
  void StepProgress();
  void ProcessOne(const std::string& path);
  void FinishBatch();

  std::unique_ptr<TProcessor> processor_;
  std::vector<std::string> files_;
  IProgressBar* bar_;
  IErrorList* errors_;
  IGuiThread& gui_;
  std::function<void()> onFinished_;
  bool cancelled_ = false;
};

}  // namespace tw
