#pragma once
// What the command line does about existing destinations: whether the overwrite question
// is asked, answered by --overwrite, or answered No because nobody can answer it.
#include <string>

#include "cli/CommandLine.h"

namespace tw::cli {

struct TOverwritePolicy {
  // Ask only when standard input is a terminal.
  TOverwriteMode Mode = TOverwriteMode::Ask;
  // A destination kept without --overwrite no fails its file: a run without a terminal
  // that wrote nothing must not look like a success.
  bool KeptIsFailure = false;
};

TOverwritePolicy OverwritePolicy(const TCommandLine& line);

// "Processing NAME : skipped, OUT exists (use --overwrite yes)".
std::string KeptLine(const std::string& source, const std::string& destination);

}  // namespace tw::cli
