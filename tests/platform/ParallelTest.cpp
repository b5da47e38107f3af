#include <dirent.h>
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/Parallel.h"

namespace tw {
namespace {

int ThreadsOfThisProcess() {
  int n = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') ++n;
    closedir(dir);
  }
  return n;
}

// The threads that ran a parallel loop long enough for every pool thread to join.
std::set<std::thread::id> ThreadsRunning() {
  std::mutex mutex;
  std::set<std::thread::id> seen;
  ParallelFor(
      64,
      [&](int, int) {
        {
          std::lock_guard lock(mutex);
          seen.insert(std::this_thread::get_id());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      },
      1);
  return seen;
}

// True when a second thread joins a parallel loop: each slice waits for it, up to a
// deadline, so a loaded machine that is slow to wake the workers does not count as none.
bool SecondThreadJoins() {
  std::mutex mutex;
  std::condition_variable joined;
  std::set<std::thread::id> seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  ParallelFor(
      64,
      [&](int, int) {
        std::unique_lock lock(mutex);
        seen.insert(std::this_thread::get_id());
        joined.notify_all();
        joined.wait_until(lock, deadline, [&] { return seen.size() > 1; });
      },
      1);
  return seen.size() > 1;
}

TEST(ParallelTest, PoolUsesOnlyTheThreadsItMay) {
  // A sanitizer runtime starts a helper thread of its own with the first thread created:
  // create one before counting. A thread just joined, or an idle worker of an earlier
  // pool, may still be listed at the first count and gone at the second: hence at most.
  std::thread([] {}).join();
  int before = ThreadsOfThisProcess();
  SetPoolThreadCount(1);
  EXPECT_EQ(ThreadsRunning().size(), 1u);
  EXPECT_LE(ThreadsOfThisProcess(), before) << "a one-thread pool started threads";

  SetPoolThreadCount(3);
  EXPECT_LE(ThreadsRunning().size(), 3u);
  EXPECT_LE(ThreadsOfThisProcess(), before + 2);

  SetPoolThreadCount(2);  // workers started for three stay idle beyond the limit
  EXPECT_LE(ThreadsRunning().size(), 2u);

  SetPoolThreadCount(4);
  {
    TThreadLimitScope limit(2);
    EXPECT_LE(ThreadsRunning().size(), 2u);
    TThreadLimitScope alone(1);
    EXPECT_EQ(ThreadsRunning().size(), 1u);
  }
  EXPECT_TRUE(SecondThreadJoins());
  SetPoolThreadCount(0);
}

// Pinned to one processor (as taskset does), the default is one thread, not one per
// processor of the machine.
TEST(ParallelTest, DefaultCountsOnlyTheProcessorsAllowed) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  int first = 0;
  while (!CPU_ISSET(first, &allowed)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  SetPoolThreadCount(0);
  EXPECT_EQ(PoolThreadCount(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
  SetPoolThreadCount(0);
  EXPECT_EQ(PoolThreadCount(), CPU_COUNT(&allowed));
}

// Two files processed at once, each with half of a four-thread pool: each gets a worker
// of its own instead of both sharing one. Every slice waits until four threads are in,
// which only a worker per caller makes happen.
TEST(ParallelTest, ConcurrentCallersShareThePoolOut) {
  SetPoolThreadCount(4);
  std::mutex mutex;
  std::condition_variable arrived;
  std::set<std::thread::id> seen;
  auto slice = [&](int, int) {
    std::unique_lock lock(mutex);
    seen.insert(std::this_thread::get_id());
    arrived.notify_all();
    arrived.wait_for(lock, std::chrono::seconds(20), [&] { return seen.size() == 4; });
  };
  auto file = [&] {
    TThreadLimitScope half(2);
    ParallelFor(2, slice, 1);
  };
  std::thread first(file);
  file();
  first.join();
  EXPECT_EQ(seen.size(), 4u);
  SetPoolThreadCount(0);
}

// Four pool threads whatever the machine, so that slices do run on workers.
class ParallelForTest : public testing::Test {
 protected:
  void SetUp() override { SetPoolThreadCount(4); }
  void TearDown() override { SetPoolThreadCount(0); }
};

// A slice on a worker thread throws: the exception reaches the caller instead of ending
// the process, and no slice is still running once ParallelFor has returned (the body
// refers to the caller's stack).
TEST_F(ParallelForTest, ThrowingWorkerSliceReachesCallerAfterRunningSlicesFinish) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> started{0}, finished{0}, thrownOnWorker{0};
  auto body = [&](int, int) {
    ++started;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (std::this_thread::get_id() != caller) {
      ++thrownOnWorker;
      throw std::runtime_error("slice failed");
    }
    ++finished;
  };
  try {
    ParallelFor(4000, body, 100);
    FAIL() << "no exception reached the caller";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "slice failed");
  }
  EXPECT_GT(thrownOnWorker.load(), 0);
  EXPECT_EQ(started.load(), finished.load() + thrownOnWorker.load());
}

// Every slice throws: one exception, the first, reaches the caller; the pool then runs
// the next call in full.
TEST_F(ParallelForTest, PoolWorksAfterEverySliceThrew) {
  EXPECT_THROW(ParallelFor(
                   1000, [](int, int) { throw std::logic_error("bad"); }, 10),
               std::logic_error);
  std::vector<int> hits(1000, 0);
  ParallelFor(
      1000,
      [&](int begin, int end) {
        for (int i = begin; i < end; ++i) ++hits[i];
      },
      10);
  EXPECT_EQ(std::count(hits.begin(), hits.end(), 1), 1000);
}

// The serial road (too few rows to split) throws straight through as well.
TEST_F(ParallelForTest, ThrowingSerialBodyReachesCaller) {
  EXPECT_THROW(ParallelFor(
                   5, [](int, int) { throw std::runtime_error("serial"); }, 16),
               std::runtime_error);
}

// The task runs on a worker while the caller goes on: the two meet halfway, which the
// caller could not do if the task ran on its own thread.
TEST_F(ParallelForTest, BackgroundTaskRunsBesideTheCaller) {
  std::mutex mutex;
  std::condition_variable signalled;
  bool started = false, callerWentOn = false, sawCaller = false;
  std::thread::id ranOn;
  TBackgroundTask task([&] {
    std::unique_lock lock(mutex);
    started = true;
    ranOn = std::this_thread::get_id();
    signalled.notify_all();
    sawCaller = signalled.wait_for(lock, std::chrono::seconds(20), [&] { return callerWentOn; });
  });
  {
    std::unique_lock lock(mutex);
    EXPECT_TRUE(signalled.wait_for(lock, std::chrono::seconds(20), [&] { return started; }));
    callerWentOn = true;
  }
  signalled.notify_all();
  task.Wait();
  EXPECT_TRUE(sawCaller);
  EXPECT_NE(ranOn, std::this_thread::get_id());
}

// A one-thread pool runs the task at once on the caller; a task's exception reaches the
// caller in Wait, whichever thread ran it.
TEST_F(ParallelForTest, BackgroundTaskRunsAtOnceAloneAndRethrowsInWait) {
  for (int threads : {1, 4}) {
    SetPoolThreadCount(threads);
    bool ran = false;
    TBackgroundTask task([&] {
      ran = true;
      throw std::runtime_error("task failed");
    });
    if (threads == 1) {
      EXPECT_TRUE(ran);
    }
    EXPECT_THROW(task.Wait(), std::runtime_error) << threads << " threads";
    EXPECT_NO_THROW(task.Wait());
  }
}

}  // namespace
}  // namespace tw
