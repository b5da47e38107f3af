#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/TempFiles.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The id of a process that has ended.
pid_t EndedProcess() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

std::string NameOfProcess(pid_t pid) {
  return TempNamePrefix(pid) + "Ab12Cd";
}

TEST(TempFiles, AtomicWritesUseARecognisableNameWhileTheyRun) {
  test::TTempDir dir;
  TAtomicFile file(dir / "photo.jpg");
  EXPECT_EQ(file.TempPath().parent_path(), dir.Path());
  EXPECT_EQ(file.TempPath().filename().string().rfind(TempNamePrefix(), 0), 0u);
  EXPECT_NE(TempNamePrefix().find(".tarnwell-tmp."), std::string::npos);
}

TEST(TempFiles, StaleNamesAreThoseOfEndedWritersOnThisBootOrOlderThanADay) {
  const std::string ended = NameOfProcess(EndedProcess());
  const std::string running = NameOfProcess(::getpid());
  const std::string elsewhere = ".tarnwell-tmp.other-host.00ff.1.Ab12Cd";
  struct TCase {
    std::string name;
    std::chrono::hours age;
    bool stale;
  } cases[] = {
      {ended, 0h, true},          {running, 0h, false},
      {elsewhere, 0h, false},     {elsewhere, 25h, true},
      {running, 25h, true},       {".a.jpg.Ab12Cd", 100h, false},
      {"photo.jpg", 100h, false}, {".tarnwell-tmp.x", 100h, false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(IsStaleTemporary(c.name, c.age), c.stale) << c.name << " " << c.age.count();
}

TEST(TempFiles, SweepRemovesStaleFilesOnly) {
  test::TTempDir dir;
  const std::string ended = NameOfProcess(EndedProcess());
  test::WriteFileBytes(dir / ended, "debris");
  test::WriteFileBytes(dir / NameOfProcess(::getpid()), "in use");
  test::WriteFileBytes(dir / "photo.jpg", "photo");
  SweepStaleTemporaries(dir.Path());
  std::vector<std::string> left;
  for (auto& entry : fs::directory_iterator(dir.Path()))
    left.push_back(entry.path().filename().string());
  std::ranges::sort(left);
  EXPECT_EQ(left, (std::vector<std::string>{NameOfProcess(::getpid()), "photo.jpg"}));
}

TEST(TempFiles, RemoveLiveTemporariesClearsThisProcesssFiles) {
  test::TTempDir dir;
  TTempFile file(dir.Path());
  RemoveLiveTemporaries();
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

}  // namespace
}  // namespace tw
