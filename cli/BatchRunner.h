#pragma once
// Running a recipe over the files of the command line, several at a time.
#include "cli/CommandLine.h"

namespace tw::cli {

// Processes every file; error lines go to stderr in file order. Returns the exit status:
// 0 when no file failed, 1 when some did or the recipe cannot be read, 128 + the signal
// when an interruption stopped the batch. Throws TError for usage mistakes (a preset file
// that does not exist, a --set the parameter table refuses).
int RunBatch(const TCommandLine& line);

}  // namespace tw::cli
