#pragma once
// The shared thread pool that heavy operations split their rows over. Results never
// depend on the thread count: kernels write disjoint rows and read only the source.
#include <functional>

namespace tw {

// Runs body(begin, end) over consecutive slices of [0, count), on the pool and the
// calling thread, and returns when all are done. Runs body(0, count) on the caller
// alone when count is below 2 × minPerSlice, when the pool has one thread, or when the
// caller is itself a pool thread or inside a TSingleThreadScope. When a slice throws, the
// slices already running finish, the rest are skipped, and the first exception is
// rethrown on the caller.
void ParallelFor(int count, const std::function<void(int begin, int end)>& body,
                 int minPerSlice = 16);

// Threads the pool uses, the caller included: 0 = one per core (the default), 1 = none.
void SetPoolThreadCount(int threads);
int PoolThreadCount();

// While it lives, ParallelFor on this thread runs on this thread only: used when several
// files are processed in parallel, one per thread.
class TSingleThreadScope {
 public:
  TSingleThreadScope();
  ~TSingleThreadScope();
  TSingleThreadScope(const TSingleThreadScope&) = delete;
  TSingleThreadScope& operator=(const TSingleThreadScope&) = delete;

 private:
  bool previous_;
};

}  // namespace tw
