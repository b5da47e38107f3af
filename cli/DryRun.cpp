/*
 * Reports the effect of a run file by file without carrying it out. RunDryRun passes each argument
 * to DescribeFile, which takes a plan from PlanFile, weighs it against the overwrite policy and
 * leaves the wording to WhatHappens. Planned outcomes go to stdout, errors and kept files to
 * stderr, and the combined verdicts become the exit status.
 */
#include "cli/DryRun.h"

#include <cstdio>

#include "engine/Pipeline.h"

namespace tw::cli {

namespace {

std::string WhatHappens(const TProcessor& recipe, const std::string& source,
                        const TFilePlan& plan) {
  std::string what = (plan.Exists ? "would replace " : "would write ") + plan.Destination;
  if (plan.NewFolder) what += " in a new folder";
  if (plan.RemovesSource)
    what +=
        recipe.DeleteSources ? " and delete " + source : " and move " + source + " to the trash";
  return what;
}

// Says what becomes of one file; false when the run would fail it.
bool DescribeFile(const TProcessor& recipe, const TFileArgument& file,
                  const TOverwritePolicy& policy) {
  TFilePlan plan;
  // An argument that already failed during expansion, such as a folder without -r, keeps its own
  // error line and is never planned.
  if (file.Error.empty())
    plan = PlanFile(recipe, file.Path);
  else
    plan.Error = file.Error;
  if (!plan.Error.empty()) {
    std::fprintf(stderr, "%s\n", plan.Error.c_str());
    return false;
  }
  // The policy counts only when the destination exists and the recipe asks; a recipe that does not
  // ask replaces the file whatever the policy's mode is.
  const bool questioned = plan.Exists && recipe.AskOverwrite;
  if (questioned && policy.Mode == TOverwriteMode::No) {
    std::fprintf(stderr, "%s\n", KeptLine(file.Path, plan.Destination).c_str());
    // A kept file is a failure only when the policy says so, so the same stderr line can go with
    // exit status 0 or 1.
    return !policy.KeptIsFailure;
  }
  const std::string what = questioned && policy.Mode == TOverwriteMode::Ask
                               ? "would ask before replacing " + plan.Destination
                               : WhatHappens(recipe, file.Path, plan);
  std::printf("%s: %s\n", file.Path.c_str(), what.c_str());
  return true;
}

}  // namespace

int RunDryRun(const TProcessor& recipe, const std::vector<TFileArgument>& files,
              const TOverwritePolicy& policy) {
  bool allWell = true;
  for (const TFileArgument& file : files) {
    // DescribeFile stands left of && on purpose: the other way round, the first failure would
    // short-circuit the call and leave the remaining files unreported.
    allWell = DescribeFile(recipe, file, policy) && allWell;
    std::fflush(stdout);  // keeps stdout and stderr lines in file order on one terminal
  }
  return allWell ? 0 : 1;
}

}  // namespace tw::cli
