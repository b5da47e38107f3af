#pragma once
// The redeye command: red-eye removal inside a selection, written back in place.
#include "cli/CommandLine.h"

namespace tw::cli {

// Returns the exit status: 0 when every file was fixed and written, 1 otherwise. With -n
// it only says which photos it would replace.
int RunRedEye(const TCommandLine& line);

}  // namespace tw::cli
