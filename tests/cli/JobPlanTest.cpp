#include <gtest/gtest.h>

#include <filesystem>

#include "cli/JobPlan.h"
#include "tests/support/TestSupport.h"

namespace tw::cli {
namespace {

struct TPlanCase {
  int Requested;
  std::size_t Files;
  int Cores;
  bool QuestionOff;
  int Jobs;
  int ThreadsPerJob;
};

class PlanJobsTest : public testing::TestWithParam<TPlanCase> {};

TEST_P(PlanJobsTest, JobsTimesThreadsStaysNearTheCores) {
  const TPlanCase& c = GetParam();
  const TJobPlan plan = PlanJobs(c.Requested, c.Files, c.Cores, c.QuestionOff);
  EXPECT_EQ(plan.Jobs, c.Jobs);
  EXPECT_EQ(plan.ThreadsPerJob, c.ThreadsPerJob);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanJobsTest,
    testing::Values(TPlanCase{0, 12, 15, true, 12, 1},  // a file per core
                    TPlanCase{0, 4, 15, true, 4, 3},    // fewer files: threads shared out
                    TPlanCase{0, 1, 15, true, 1, 0},    // one file: all cores on it
                    TPlanCase{0, 12, 15, false, 1, 0},  // a question may come: one at a time
                    TPlanCase{0, 12, 1, true, 1, 0},    // one core
                    TPlanCase{8, 12, 15, false, 8, 1},  // --jobs is taken as given
                    TPlanCase{8, 3, 15, true, 3, 5}));  // never more jobs than files

TEST(GroupBySharedPathsTest, FilesSharingAPathOrAFileRunTogetherInListOrder) {
  test::TTempDir dir;
  test::WriteFileBytes(dir / "a.jpg", "a");
  test::WriteFileBytes(dir / "b.jpg", "b");
  std::filesystem::create_hard_link(dir / "a.jpg", dir / "c.jpg");
  std::filesystem::create_directory(dir / "out");
  const std::string out = (dir / "out").string();
  const std::vector<std::vector<std::string>> paths = {
      {(dir / "a.jpg").string(), out + "/x.png"},
      {(dir / "b.jpg").string(), out + "/y.png"},
      {(dir / "c.jpg").string(), out + "/z.png"},         // the same file as a.jpg
      {(dir / "d.jpg").string(), out + "/../out/y.png"},  // the same destination as b.jpg
      {(dir / "e.jpg").string()},                         // no destination planned
  };
  const std::vector<std::vector<std::size_t>> expected = {{0, 2}, {1, 3}, {4}};
  EXPECT_EQ(GroupBySharedPaths(paths), expected);
}

}  // namespace
}  // namespace tw::cli
