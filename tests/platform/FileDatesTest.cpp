/*
 * Sets and reads a file's creation time, and checks that a missing file yields no date and a
 * failed set.
 */
#include <gtest/gtest.h>

#include "platform/FileDates.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

TEST(FileDates, SetThenGetRoundTripsToTheSecond) {
  test::TTempDir dir;
  auto file = dir / "a.jpg";
  test::WriteFileBytes(file, "x");
  // A whole number of seconds, so the exact comparison below needs no finer precision.
  TFileTime when = std::chrono::system_clock::from_time_t(1'500'000'000);
  ASSERT_TRUE(SetCreationTime(file, when));
  EXPECT_EQ(GetCreationTime(file), when);
}

TEST(FileDates, MissingFileHasNoDateAndCannotBeDated) {
  test::TTempDir dir;
  EXPECT_FALSE(GetCreationTime(dir / "missing"));
  EXPECT_FALSE(SetCreationTime(dir / "missing", std::chrono::system_clock::now()));
}

}  // namespace
}  // namespace tw
