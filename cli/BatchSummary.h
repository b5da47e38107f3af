#pragma once
// The line a run ends with on a terminal: "12 written, 1 failed, 2 skipped in 3.4 s".
#include <string>

namespace tw::cli {

struct TBatchCounts {
  int Written = 0;     // files whose result was written
  int Failed = 0;      // files that got an error line
  int Skipped = 0;     // kept destinations, and files after No to All
  int NotStarted = 0;  // files an interruption left untouched
};

// NotStarted is named only when an interruption left some files.
std::string SummaryLine(const TBatchCounts& counts, double seconds);

}  // namespace tw::cli
