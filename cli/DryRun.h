#pragma once
// -n: what a run would do to each file, said without doing it.
#include <vector>

#include "cli/FileArguments.h"
#include "cli/OverwritePolicy.h"
#include "engine/Processor.h"

namespace tw::cli {

// One line per file on stdout ("SOURCE: would write OUT", "... would replace OUT and move
// SOURCE to the trash", "... would ask before replacing OUT"); the error and skip lines
// the run would give go to stderr. Returns the exit status the run would have.
int RunDryRun(const TProcessor& recipe, const std::vector<TFileArgument>& files,
              const TOverwritePolicy& policy);

}  // namespace tw::cli
