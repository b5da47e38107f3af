#include "platform/Parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tw {

namespace {

thread_local bool serialOnThisThread = false;
thread_local int threadLimitOnThisThread = 0;  // 0: the pool's own count

// One ParallelFor call: slices are claimed with an atomic counter by whichever thread
// comes first, so a slow thread never holds up the others. A slice that throws never
// leaves its thread: the first exception is kept for the caller, slices not yet begun
// are skipped, and the ones already running finish.
struct TJob {
  const std::function<void(int, int)>* body;
  int count;
  int slices;
  int helpers;  // pool threads that may join the caller; changed under the pool's mutex
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  std::atomic<bool> failed{false};
  std::exception_ptr error;  // the first exception; written once, under mutex
  std::mutex mutex;
  std::condition_variable finished;

  // Runs slices until none is left.
  void Work() {
    for (int s; (s = next.fetch_add(1)) < slices;) {
      if (!failed.load()) RunSlice(s);
      if (done.fetch_add(1) + 1 == slices) {
        std::lock_guard lock(mutex);
        finished.notify_all();
      }
    }
  }

  void RunSlice(int s) {
    int begin = static_cast<int>(static_cast<long long>(count) * s / slices);
    int end = static_cast<int>(static_cast<long long>(count) * (s + 1) / slices);
    try {
      (*body)(begin, end);
    } catch (...) {
      std::lock_guard lock(mutex);
      if (!error) error = std::current_exception();
      failed.store(true);
    }
  }
};

class TPool {
 public:
  // Never destroyed: the workers end with the process. Joining them at exit would only
  // add work there (each stack freed costs a TLB flush on every core the process ran on).
  static TPool& Instance() {
    static TPool* pool = new TPool;
    return *pool;
  }

  int Threads() const { return threads_.load(); }
  // Workers start with the first job that can use them, so a pool limited to one thread
  // never starts any.
  void SetThreads(int n) { threads_.store(n > 0 ? n : DefaultThreads()); }

  // Workers hold their own reference, so a job outlives a worker that picked it up
  // just as the last slice finished.
  void Run(const std::shared_ptr<TJob>& shared) {
    Start(shared);
    Finish(shared);
  }

  // Queues the job for the workers; the caller may go on with other work.
  void Start(const std::shared_ptr<TJob>& shared) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(shared);
      StartWorkersForQueue();
    }
    wake_.notify_all();
  }

  // The caller takes the slices left, waits for those on workers and rethrows the first
  // exception.
  void Finish(const std::shared_ptr<TJob>& shared) {
    TJob& job = *shared;
    const bool wasSerial = std::exchange(serialOnThisThread, true);  // nested calls run inline
    job.Work();
    serialOnThisThread = wasSerial;
    {
      std::unique_lock lock(job.mutex);
      job.finished.wait(lock, [&] { return job.done.load() == job.slices; });
    }
    {
      std::lock_guard lock(mutex_);
      std::erase(queue_, shared);
    }
    if (job.error) std::rethrow_exception(job.error);
  }

 private:
  TPool() { SetThreads(0); }

  // One per processor this process may run on (taskset, a cgroup's cpuset), not one per
  // processor of the machine: threads beyond those only take turns on them.
  static int DefaultThreads() {
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
      return std::max(1, CPU_COUNT(&allowed));
    return std::max(1u, std::thread::hardware_concurrency());
  }

  // Several callers may run jobs at once (files processed in parallel, each with a share
  // of the threads): there are workers for the helpers all queued jobs still want, never
  // more than the pool's threads besides a caller. Called with mutex_ held.
  void StartWorkersForQueue() {
    int wanted = 0;
    for (auto& job : queue_) wanted += job->helpers;
    const int most = Threads() - 1;
    while (wanted > idle_ && static_cast<int>(workers_.size()) < most) {
      workers_.emplace_back([this] { WorkerLoop(); });
      ++idle_;  // counted from the start, so that the loop starts no more than needed
    }
  }

  void WorkerLoop() {
    serialOnThisThread = true;
    std::unique_lock lock(mutex_);
    for (;;) {
      // Keep the job the wait found: the caller claims slices without the lock, so a
      // second look may find none left.
      std::shared_ptr<TJob> job;
      wake_.wait(lock, [&] { return (job = FindJob()) != nullptr; });
      --idle_;
      lock.unlock();
      job->Work();
      lock.lock();
      ++idle_;
    }
  }

  // A queued job with unclaimed slices that may take one more helper, or null; the
  // helper is counted. Called with mutex_ held.
  std::shared_ptr<TJob> FindJob() {
    for (auto& job : queue_)
      if (job->helpers > 0 && job->next.load() < job->slices) {
        --job->helpers;
        return job;
      }
    return nullptr;
  }

  std::atomic<int> threads_{1};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<TJob>> queue_;
  std::vector<std::thread> workers_;
  int idle_ = 0;  // workers waiting for a job
};

}  // namespace

int ThreadsForThisCaller() {
  if (serialOnThisThread) return 1;
  const int threads = TPool::Instance().Threads();
  return threadLimitOnThisThread > 0 ? std::min(threads, threadLimitOnThisThread) : threads;
}

void ParallelFor(int count, const std::function<void(int, int)>& body, int minPerSlice) {
  if (count <= 0) return;
  const int threads = ThreadsForThisCaller();
  minPerSlice = std::max(minPerSlice, 1);
  if (threads < 2 || count < 2 * minPerSlice) {
    body(0, count);
    return;
  }
  auto job = std::make_shared<TJob>();
  job->body = &body;
  job->count = count;
  // A few slices per thread even out uneven rows without much overhead.
  job->slices = std::min(count / minPerSlice, threads * 4);
  job->helpers = std::min(threads, job->slices) - 1;
  TPool::Instance().Run(job);
}

// The task as a job of one slice that one worker may take.
struct TBackgroundTask::TState {
  std::function<void()> Task;
  std::function<void(int, int)> Body;
  std::shared_ptr<TJob> Job;     // null once waited for, or when the task ran at once
  std::exception_ptr RanAtOnce;  // what the task threw when it ran in the constructor
};

TBackgroundTask::TBackgroundTask(std::function<void()> task) : state_(std::make_unique<TState>()) {
  if (ThreadsForThisCaller() < 2) {
    try {
      task();
    } catch (...) {
      state_->RanAtOnce = std::current_exception();
    }
    return;
  }
  state_->Task = std::move(task);
  state_->Body = [state = state_.get()](int, int) { state->Task(); };
  state_->Job = std::make_shared<TJob>();
  TJob& job = *state_->Job;
  job.body = &state_->Body;
  job.count = 1;
  job.slices = 1;
  job.helpers = 1;
  TPool::Instance().Start(state_->Job);
}

TBackgroundTask::~TBackgroundTask() {
  try {
    Wait();
  } catch (...) {
    // Not waited for: the caller is leaving by an exception of its own.
  }
}

void TBackgroundTask::Wait() {
  if (std::exception_ptr error = std::exchange(state_->RanAtOnce, nullptr))
    std::rethrow_exception(error);
  if (std::shared_ptr<TJob> job = std::move(state_->Job)) TPool::Instance().Finish(job);
}

void SetPoolThreadCount(int threads) {
  TPool::Instance().SetThreads(threads);
}
int PoolThreadCount() {
  return TPool::Instance().Threads();
}

TThreadLimitScope::TThreadLimitScope(int threads) : previous_(threadLimitOnThisThread) {
  threadLimitOnThisThread = std::max(threads, 1);
}
TThreadLimitScope::~TThreadLimitScope() {
  threadLimitOnThisThread = previous_;
}

}  // namespace tw
