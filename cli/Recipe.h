#pragma once
// The recipe a command line asks for.
#include <optional>

#include "cli/CommandLine.h"
#include "engine/Processor.h"

namespace tw::cli {

// The preset file's processor or the quick operation's (redeye's: a plain one), with the --set
// values applied in order, each checked against the parameter table. Throws TError for usage
// mistakes: a preset file that does not exist, an unknown section or key, a value the key does not
// take. A preset that exists but cannot be read is not one: its line is printed and
// nothing comes back.
std::optional<TProcessor> Recipe(const TCommandLine& line);

}  // namespace tw::cli
