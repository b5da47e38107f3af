#include "engine/GuiCallQueue.h"

#include <exception>
#include <future>
#include <optional>

#include "engine/Processor.h"
#include "platform/Error.h"

namespace tw {

TGuiCallQueue::TGuiCallQueue(std::function<void()> wake, TAsk ask)
    : wake_(std::move(wake)), ask_(std::move(ask)), guiThread_(std::this_thread::get_id()) {}

TOverwriteAnswer TGuiCallQueue::AskOverwrite(const std::string& question) {
  return ask_ ? ask_(question) : TOverwriteAnswer::No;
}

void TGuiCallQueue::RunAndWait(const std::function<void()>& work) {
  if (std::this_thread::get_id() == guiThread_) return work();
  // The failure crosses as its text: an exception object shared by two threads is freed
  // by whichever lets go last, which the standard library does not order for us.
  std::promise<std::optional<std::string>> done;
  std::future<std::optional<std::string>> ran = done.get_future();
  Post([&] {
    std::optional<std::string> failure;
    try {
      work();
    } catch (const std::exception& e) {
      failure = e.what();
    } catch (...) {
      failure = "Unknown error";
    }
    done.set_value(std::move(failure));
  });
  if (std::optional<std::string> failure = ran.get()) throw TError(*failure);
}

void TGuiCallQueue::Post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(work));
  }
  queued_.notify_all();
  if (wake_) wake_();
}

// Runs the oldest call with the lock released, so that calls may queue more calls (and a
// call that opens a dialog lets the others run from the dialog's event loop).
bool TGuiCallQueue::RunOne(std::unique_lock<std::mutex>& lock) {
  if (calls_.empty()) return false;
  std::function<void()> call = std::move(calls_.front());
  calls_.pop_front();
  lock.unlock();
  try {
    call();
  } catch (...) {
    // A posted call has nobody to report to; RunAndWait's calls carry their own errors.
  }
  lock.lock();
  return true;
}

void TGuiCallQueue::RunPending() {
  std::unique_lock lock(mutex_);
  while (RunOne(lock)) {
  }
}

bool TGuiCallQueue::ServeUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(mutex_);
  for (;;) {
    lock.unlock();
    if (done()) return true;
    lock.lock();
    if (RunOne(lock)) continue;
    if (queued_.wait_until(lock, deadline) == std::cv_status::timeout && calls_.empty()) {
      lock.unlock();
      return done();
    }
  }
}

}  // namespace tw
