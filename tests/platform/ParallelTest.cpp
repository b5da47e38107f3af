#include <dirent.h>
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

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

TEST(ParallelTest, PoolUsesOnlyTheThreadsItMay) {
  // A sanitizer runtime starts a helper thread of its own with the first thread created:
  // create one before counting.
  std::thread([] {}).join();
  int before = ThreadsOfThisProcess();
  SetPoolThreadCount(1);
  EXPECT_EQ(ThreadsRunning().size(), 1u);
  EXPECT_EQ(ThreadsOfThisProcess(), before) << "a one-thread pool started threads";

  SetPoolThreadCount(3);
  EXPECT_LE(ThreadsRunning().size(), 3u);
  EXPECT_LE(ThreadsOfThisProcess(), before + 2);

  SetPoolThreadCount(2);  // workers started for three stay idle beyond the limit
  EXPECT_LE(ThreadsRunning().size(), 2u);
  SetPoolThreadCount(0);
}

}  // namespace
}  // namespace tw
