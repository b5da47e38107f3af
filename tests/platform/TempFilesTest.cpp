#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/LegacyTempFiles.h"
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

// A file of ours dated age ago with the mode given.
void WriteOld(const fs::path& path, std::chrono::hours age, fs::perms mode = fs::perms(0600)) {
  test::WriteFileBytes(path, "debris");
  fs::permissions(path, mode);
  fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

// Earlier versions' temporaries go only when nothing else can have made them: a day old,
// still mode 0600 as mkstemp made them, beside the file they were to replace, with a
// random part that is no word.
TEST(TempFiles, SweepRemovesEarlierVersionsDebrisOnlyWhenItCannotBeAnythingElse) {
  test::TTempDir dir;
  test::WriteFileBytes(dir / "a.jpg", "photo");
  struct TCase {
    std::string name;
    std::chrono::hours age;
    fs::perms mode;
    bool removed;
  } cases[] = {
      {".a.jpg.Xy3kQ9", 30h, fs::perms(0600), true},
      {".tarnwell-step-Ab12Cd", 30h, fs::perms(0600), true},
      {".a.jpg.Qz7Rt2", 2h, fs::perms(0600), false},     // may be a running writer's
      {".a.jpg.Mn4Bv8", 30h, fs::perms(0644), false},    // not as mkstemp left it
      {".a.jpg.backup", 30h, fs::perms(0600), false},    // a word, not chance
      {".b.jpg.Xy3kQ9", 30h, fs::perms(0600), false},    // nothing it was to replace
      {".a.jpg.Xy3kQ9.x", 30h, fs::perms(0600), false},  // another name altogether
  };
  for (const TCase& c : cases) WriteOld(dir / c.name, c.age, c.mode);
  SweepStaleTemporaries(dir.Path());
  std::vector<std::string> left{"a.jpg"};
  for (const TCase& c : cases)
    if (!c.removed) left.push_back(c.name);
  std::ranges::sort(left);
  EXPECT_EQ(Names(dir.Path()), left);
}

// The command line's old recipe folders in the temporary folder: a day-old one holding
// only its recipe goes; a new one, or one holding anything else, stays.
TEST(TempFiles, OldRecipeFoldersOfTheCommandLineAreRemoved) {
  test::TTempDir dir;
  const char* saved = std::getenv("TMPDIR");
  const std::string previous = saved ? saved : "";
  ::setenv("TMPDIR", dir.Path().c_str(), 1);
  struct TCase {
    const char* folder;
    const char* file;
    std::chrono::hours age;
    bool removed;
  } cases[] = {
      {"tarnwell-cli-Ab12Cd", "recipe.bps", 30h, true},
      {"tarnwell-cli-Ef34Gh", ".recipe.bps.Zx9Yw8", 30h, true},
      {"tarnwell-cli-Ij56Kl", "recipe.bps", 2h, false},
      {"tarnwell-cli-Mn78Op", "notes.txt", 30h, false},
      {"tarnwell-cli-keep", "recipe.bps", 30h, false},
  };
  for (const TCase& c : cases) {
    fs::create_directory(dir / c.folder);
    WriteOld(dir / c.folder / c.file, c.age);
    fs::last_write_time(dir / c.folder, fs::file_time_type::clock::now() - c.age);
  }
  SweepLegacyTemporaryFolders();
  if (saved)
    ::setenv("TMPDIR", previous.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  std::vector<std::string> left;
  for (const TCase& c : cases)
    if (!c.removed) left.push_back(c.folder);
  std::ranges::sort(left);
  EXPECT_EQ(Names(dir.Path()), left);
}

// As a second interruption uses it: in a process that ends right after.
TEST(TempFiles, RemoveLiveTemporariesClearsThisProcesssFiles) {
  test::TTempDir dir;
  const pid_t child = ::fork();
  if (child == 0) {
    TTempFile file(dir.Path());
    RemoveLiveTemporaries();
    ::_exit(0);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

}  // namespace
}  // namespace tw
