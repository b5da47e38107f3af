#pragma once
// The shared thread pool that heavy operations split their rows over. Results never
// depend on the thread count: kernels write disjoint rows and read only the source.
#include <functional>
#include <memory>

namespace tw {

// Runs body(begin, end) over consecutive slices of [0, count), on the pool and the
// calling thread, and returns when all are done. Runs body(0, count) on the caller
// alone when count is below 2 × minPerSlice, when the pool has one thread, or when the
// caller is itself a pool thread or inside a TThreadLimitScope of 1. When a slice throws, the
// slices already running finish, the rest are skipped, and the first exception is
// rethrown on the caller.
void ParallelFor(int count, const std::function<void(int begin, int end)>& body,
                 int minPerSlice = 16);

// The threads ParallelFor called on this thread would use, the caller included: 1 when it
// runs on the caller alone (a pool of one thread, a limit of one, or inside a pool thread).
int ThreadsForThisCaller();

// Runs task on a pool thread while the caller goes on with other work: a pipeline of two
// stages, the caller producing and the task consuming. Wait returns once task has run (on
// the caller, when no pool thread has taken it yet) and rethrows what it threw. With
// ThreadsForThisCaller() below 2, task runs at once in the constructor. Inside
// task, ParallelFor runs on its thread alone. The destructor waits too, dropping an
// exception that Wait did not rethrow.
class TBackgroundTask {
 public:
  explicit TBackgroundTask(std::function<void()> task);
  ~TBackgroundTask();
  TBackgroundTask(const TBackgroundTask&) = delete;
  TBackgroundTask& operator=(const TBackgroundTask&) = delete;
  void Wait();

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

// Threads the pool uses, the caller included: 0 = one per core the calling thread may run
// on (the default), 1 = none.
void SetPoolThreadCount(int threads);
int PoolThreadCount();

// While it lives, ParallelFor called on this thread uses at most that many threads, the
// caller included (1: the caller alone): used when several files are processed at once,
// so that files times threads stays near the number of cores.
class TThreadLimitScope {
 public:
  explicit TThreadLimitScope(int threads);
  ~TThreadLimitScope();
  TThreadLimitScope(const TThreadLimitScope&) = delete;
  TThreadLimitScope& operator=(const TThreadLimitScope&) = delete;

 private:
  int previous_;
};

}  // namespace tw
