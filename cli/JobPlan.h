#pragma once
// How a batch spreads over the cores: how many files run at once, how many threads each
// file's operations use, and which files must run one after another.
#include <cstddef>
#include <string>
#include <vector>

namespace tw::cli {

struct TJobPlan {
  int Jobs = 1;           // files processed at the same time
  int ThreadsPerJob = 0;  // threads of one file's operations; 0: the pool's own count
};

// requestedJobs is --jobs, 0 when not given: then files run one per core when there is
// more than one and no overwrite question can come up (questionOff), one at a time
// otherwise. Threads are divided so that jobs × threads stays near cores.
TJobPlan PlanJobs(int requestedJobs, std::size_t files, int cores, bool questionOff);

// The files (each given by its paths: source, destination) grouped so that files sharing
// a path, or the same file under another path, land in one group; members keep list
// order, groups come in the order of their first member.
std::vector<std::vector<std::size_t>> GroupBySharedPaths(
    const std::vector<std::vector<std::string>>& pathsOfFiles);

}  // namespace tw::cli
