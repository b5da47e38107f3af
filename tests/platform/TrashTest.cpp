/*
 * Checks that MoveToTrash moves a photo into the files part of a trash folder and writes a
 * matching .trashinfo record into the info part. XDG_DATA_HOME points into a temporary folder, so
 * the home trash starts out empty in each test. A photo on another volume goes to a trash at the
 * top of that volume instead.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Error.h"
#include "platform/Trash.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

TEST(Trash, HomeTrashTakesFilesWithTheirRecordAndFreeNames) {
  test::TTempDir dir;
  test::TScopedEnv data("XDG_DATA_HOME", (dir / "data").string());
  // The space and the percent sign must stay as they are in the trashed name but appear as %20 and
  // %25 in the record.
  const fs::path photo = dir / "my 100% photo.jpg";
  test::WriteFileBytes(photo, "first");
  const fs::path trashed = MoveToTrash(photo);
  EXPECT_FALSE(fs::exists(photo));
  EXPECT_EQ(trashed, dir / "data" / "Trash" / "files" / "my 100% photo.jpg");
  EXPECT_EQ(test::ReadFileBytes(trashed), "first");
  const std::string info =
      test::ReadFileBytes(dir / "data" / "Trash" / "info" / "my 100% photo.jpg.trashinfo");
  // "[Trash Info]", the escaped absolute path, and a local date like 2026-12-21T03:10:00.
  const std::string head = "[Trash Info]\nPath=/", name = "/my%20100%25%20photo.jpg\n";
  const std::string date = "DeletionDate=";
  ASSERT_EQ(info.rfind(head, 0), 0u) << info;
  EXPECT_NE(info.find(name), std::string::npos) << info;
  const std::size_t at = info.find(date);
  ASSERT_NE(at, std::string::npos) << info;
  // Runs to the end of the record, so a size of 20 also shows that the date is its last line.
  const std::string stamp = info.substr(at + date.size());
  EXPECT_EQ(stamp.size(), 20u) << info;  // 19 characters and the line end
  EXPECT_EQ(stamp.substr(4, 1) + stamp.substr(7, 1) + stamp.substr(10, 1) + stamp.substr(13, 1),
            "--T:")
      << info;

  test::WriteFileBytes(photo, "second");  // the same name again gets a name of its own
  EXPECT_EQ(MoveToTrash(photo).filename(), "my 100% photo.2.jpg");
  EXPECT_EQ(test::ReadFileBytes(trashed), "first");
}

TEST(Trash, AFileThatCannotMoveLeavesNoRecord) {
  test::TTempDir dir;
  test::TScopedEnv data("XDG_DATA_HOME", (dir / "data").string());
  EXPECT_THROW(MoveToTrash(dir / "missing.jpg"), TError);
  // Either outcome will do: the info folder was not made, or it was made and holds nothing.
  EXPECT_TRUE(!fs::exists(dir / "data" / "Trash" / "info") ||
              fs::is_empty(dir / "data" / "Trash" / "info"));
}

// A file on another volume than the home folder goes to that volume's own trash.
TEST(Trash, OtherVolumeUsesItsTopDirectoryTrash) {
  test::TTempDir dir;
  test::TScopedEnv data("XDG_DATA_HOME", (dir / "data").string());
  const fs::path volume = "/dev/shm";
  struct stat a {
  }, b{};
  // On the same device the home trash would take the photo, so equal st_dev values leave nothing
  // to test.
  if (::stat(volume.c_str(), &a) != 0 || ::stat(dir.Path().c_str(), &b) != 0 ||
      a.st_dev == b.st_dev || ::access(volume.c_str(), W_OK) != 0)
    GTEST_SKIP() << "no writable second volume at /dev/shm";
  const fs::path photo = volume / ("tw-trash-test-" + std::to_string(::getpid()) + ".jpg");
  test::WriteFileBytes(photo, "x");
  const fs::path trashed = MoveToTrash(photo);
  const fs::path own = volume / (".Trash-" + std::to_string(::getuid()));
  EXPECT_EQ(trashed.parent_path(), own / "files");
  // The temporary folder does not cover this volume, so the test removes the photo and its record
  // itself.
  fs::remove(trashed);
  fs::remove(own / "info" / (photo.filename().string() + ".trashinfo"));
}

}  // namespace
}  // namespace tw
