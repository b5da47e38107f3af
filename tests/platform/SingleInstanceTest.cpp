/*
 * Checks that one TSingleInstance at a time counts as the first, both inside a process and between
 * processes, and where its lock file lies. XDG_RUNTIME_DIR is set per test to steer that place: a
 * usable runtime folder takes the lock, otherwise the folder passed to the constructor does, under
 * a name with the user id.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/SingleInstance.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using test::TScopedEnv;
using test::TTempDir;

TEST(SingleInstance, SecondHolderIsNotFirstUntilTheFirstEnds) {
  TTempDir runtime;
  TScopedEnv env("XDG_RUNTIME_DIR", runtime.Path().string());
  {
    TSingleInstance first("/nonexistent");
    EXPECT_TRUE(first.IsFirst());
    EXPECT_EQ(first.LockPath(), runtime / "HollyfernSemaphore.lock");
    TSingleInstance second("/nonexistent");
    EXPECT_FALSE(second.IsFirst());
  }
  TSingleInstance again("/nonexistent");
  EXPECT_TRUE(again.IsFirst());
}

TEST(SingleInstance, OtherProcessSeesTheLock) {
  TTempDir runtime;
  TScopedEnv env("XDG_RUNTIME_DIR", runtime.Path().string());
  TSingleInstance first("/nonexistent");
  ASSERT_TRUE(first.IsFirst());
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The file is opened anew because a descriptor inherited over fork shares the parent's lock
    // and would not be refused. LOCK_NB keeps the child from waiting for a parent that waits for
    // it; exit code 0 means the lock was refused.
    int fd = ::open(first.LockPath().c_str(), O_RDWR);
    _exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

fs::path UserLockIn(const TTempDir& folder) {
  return folder / ("HollyfernSemaphore-" + std::to_string(::getuid()) + ".lock");
}

TEST(SingleInstance, FallsBackWhenTheRuntimeFolderIsMissing) {
  TTempDir fallback;
  for (std::optional<std::string> runtime :
       {std::optional<std::string>(), std::optional<std::string>("/nonexistent/runtime"),
        std::optional<std::string>("relative")}) {
    TScopedEnv env("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(SingleInstanceLockPath(fallback.Path()), UserLockIn(fallback));
  }
  TScopedEnv env("XDG_RUNTIME_DIR", std::nullopt);
  TSingleInstance instance(fallback.Path());
  EXPECT_TRUE(instance.IsFirst());
  EXPECT_TRUE(fs::exists(UserLockIn(fallback)));
}

}  // namespace
}  // namespace tw
