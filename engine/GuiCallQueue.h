#pragma once
// Calls of worker threads onto the GUI thread, run in the order they were queued. The GUI
// side says how it is woken (wake runs on the caller's thread right after a call was
// queued; the Qt panel posts an event) and then runs the queue on its own thread with
// RunPending. While the GUI thread waits for workers it keeps serving them with ServeUntil.
// The overwrite question is the function given at construction (none keeps the file).
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/ProcessorThread.h"

namespace tw {

class TGuiCallQueue : public IGuiThread {
 public:
  // The thread that constructs the queue is its GUI thread.
  using TAsk = std::function<TOverwriteAnswer(const std::string& question)>;
  explicit TGuiCallQueue(std::function<void()> wake, TAsk ask = nullptr);

  // From a worker: queues work and waits until the GUI thread ran it. On the GUI thread
  // itself work runs at once.
  void RunAndWait(const std::function<void()>& work) override;
  void Post(std::function<void()> work) override;
  TOverwriteAnswer AskOverwrite(const std::string& question) override;

  // GUI thread: runs every call queued so far, and those queued while they run. An
  // exception of a posted call is dropped.
  void RunPending();
  // GUI thread: runs calls as they come until done() holds or timeout has passed;
  // returns done().
  bool ServeUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

 private:
  bool RunOne(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::function<void()>> calls_;
  std::function<void()> wake_;
  TAsk ask_;
  std::thread::id guiThread_;
};

}  // namespace tw
