#pragma once
// The redeye command: red-eye removal inside a selection given in the pixels of the photo
// as it stands upright, written back in place, upright with Orientation 1. The General
// settings of --set and its shorthands hold (AutoOrient=0 works on the stored pixels and
// keeps their orientation; KeepEXIF, StripGPS), and the rewrite keeps what SaveInPlace keeps.
#include "cli/CommandLine.h"

namespace tw::cli {

// Returns the exit status: 0 when every file was fixed and written, 1 otherwise. With -n
// it only says which photos it would replace. Throws TError for a mistaken --set.
int RunRedEye(const TCommandLine& line);

}  // namespace tw::cli
