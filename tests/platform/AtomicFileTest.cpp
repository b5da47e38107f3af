/*
 * Replaces files through TAtomicFile and WriteFileAtomically and checks that the target shows
 * either its old content or the complete new one. Data goes into the object's stream, and Commit
 * makes it the file's content; leaving the scope without Commit drops it. Failures to create the
 * file surface as TError.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TTempDir;

TEST(AtomicFile, ReplacesContentAndKeepsPermissionBits) {
  TTempDir dir;
  fs::path file = dir / "a.txt";
  test::WriteFileBytes(file, "old");
  ::chmod(file.c_str(), 0640);
  WriteFileAtomically(file, "new content");
  EXPECT_EQ(ReadFileBytes(file), "new content");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // One entry in the folder means the target is alone, with no temporary left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, UncommittedWriteLeavesOldFileAndNoTemporary) {
  TTempDir dir;
  fs::path file = dir / "a.txt";
  test::WriteFileBytes(file, "old");
  {
    // The scope ends without Commit, so the destructor has to discard "half".
    TAtomicFile atomic(file);
    std::fputs("half", atomic.Stream());
  }
  EXPECT_EQ(ReadFileBytes(file), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

// Writers such as libtiff go back to patch what they wrote.
TEST(AtomicFile, StreamSeeksAndReadsBack) {
  TTempDir dir;
  fs::path file = dir / "a.bin";
  TAtomicFile atomic(file);
  std::fputs("hello world", atomic.Stream());
  ASSERT_EQ(::fseeko(atomic.Stream(), 0, SEEK_SET), 0);
  std::fputs("J", atomic.Stream());
  ASSERT_EQ(::fseeko(atomic.Stream(), 0, SEEK_END), 0);
  // The position is still 11, the length of "hello world", because J replaced h and inserted
  // nothing.
  EXPECT_EQ(::ftello(atomic.Stream()), 11);
  ASSERT_EQ(::fseeko(atomic.Stream(), 6, SEEK_SET), 0);
  char word[6] = {};
  EXPECT_EQ(std::fread(word, 1, 5, atomic.Stream()), 5u);
  EXPECT_STREQ(word, "world");
  atomic.Commit();
  EXPECT_EQ(ReadFileBytes(file), "Jello world");
}

TEST(AtomicFile, MissingFolderThrowsWithSystemMessage) {
  TTempDir dir;
  try {
    WriteFileAtomically(dir / "missing" / "a.txt", "x");
    FAIL() << "no error";
  } catch (const TError& e) {
    EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace tw
