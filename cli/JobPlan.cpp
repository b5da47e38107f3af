/*
 * Settles how a batch may run in parallel. PlanJobs turns the request, the file count and the core
 * count into a number of jobs and threads for each. GroupBySharedPaths separately finds the files
 * that must not overlap: it reduces each path to an identity text and merges files with a common
 * identity in a union-find forest, where Root names the group.
 */
#include "cli/JobPlan.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <numeric>
#include <optional>

#include "platform/FileIdentity.h"

namespace tw::cli {

namespace {

// The same text for the same file: its device and inode when it exists (hard links and
// symbolic links included), its absolute normal form when it does not.
std::string IdentityOf(const std::string& path) {
  // The prefixes "file " and "path " keep the two kinds of identity apart, so an inode text can
  // never equal a path text.
  if (const std::optional<TFileId> id = FileIdentity(path))
    return "file " + std::to_string(id->Device) + ":" + std::to_string(id->Inode);
  std::error_code error;
  std::filesystem::path normal = std::filesystem::weakly_canonical(path, error);
  return "path " + (error ? std::filesystem::absolute(path, error) : normal).string();
}

// Finds the representative of i's tree and halves the path on the way: with 3→2→1→0, entry 3 is
// relinked to 1 and the walk goes on from there to 0.
std::size_t Root(std::vector<std::size_t>& parent, std::size_t i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

}  // namespace

TJobPlan PlanJobs(int requestedJobs, std::size_t files, int cores, bool questionOff) {
  cores = std::max(cores, 1);
  int jobs = requestedJobs > 0 ? requestedJobs : files > 1 && questionOff ? cores : 1;
  // No more jobs than files, and at least one even for an empty list. With 8 cores, 3 files and no
  // request, 8 jobs shrink to 3 with 8 / 3 = 2 threads each; 16 requested jobs on 20 files stay 16
  // with 1 thread each.
  jobs = static_cast<int>(std::clamp<std::size_t>(files, 1, static_cast<std::size_t>(jobs)));
  return {jobs, jobs > 1 ? std::max(1, cores / jobs) : 0};
}

std::vector<std::vector<std::size_t>> GroupBySharedPaths(
    const std::vector<std::vector<std::string>>& pathsOfFiles) {
  std::vector<std::size_t> parent(pathsOfFiles.size());
  std::iota(parent.begin(), parent.end(), 0);
  std::map<std::string, std::size_t> firstWith;
  for (std::size_t i = 0; i < pathsOfFiles.size(); ++i)
    for (const std::string& path : pathsOfFiles[i]) {
      auto [it, fresh] = firstWith.try_emplace(IdentityOf(path), i);
      // Joins whole trees by linking root to root, so sharing is transitive. If file 2 has a path
      // in common with file 0 and another with file 1, all three end in one group, though 0 and 1
      // share nothing.
      if (!fresh) parent[Root(parent, i)] = Root(parent, it->second);
    }
  std::vector<std::vector<std::size_t>> groups;
  std::map<std::size_t, std::size_t> groupOfRoot;
  for (std::size_t i = 0; i < pathsOfFiles.size(); ++i) {
    // groups.size() is read before the new group is appended, so it is the index that group will
    // get; walking files in list order gives the promised order of groups and members.
    auto [it, fresh] = groupOfRoot.try_emplace(Root(parent, i), groups.size());
    if (fresh) groups.emplace_back();
    groups[it->second].push_back(i);
  }
  return groups;
}

}  // namespace tw::cli
