/*
 * Joins the outcome counts into one line and ends it with the elapsed time rounded to a tenth, so
 * 3.44 seconds reads "in 3.4 s".
 */
#include "cli/BatchSummary.h"

#include <cstdio>

namespace tw::cli {

std::string SummaryLine(const TBatchCounts& counts, double seconds) {
  std::string line = std::to_string(counts.Written) + " written, " + std::to_string(counts.Failed) +
                     " failed, " + std::to_string(counts.Skipped) + " skipped";
  if (counts.NotStarted > 0) line += ", " + std::to_string(counts.NotStarted) + " not started";
  char time[32];
  std::snprintf(time, sizeof time, " in %.1f s", seconds);
  return line + time;
}

}  // namespace tw::cli
