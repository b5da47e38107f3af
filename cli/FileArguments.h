#pragma once
// The files named on the command line: a folder stands for the photos below it when -r
// is given, and is an error line otherwise.
#include <string>
#include <vector>

namespace tw::cli {

struct TFileArgument {
  std::string Path;
  std::string Error;  // when not empty, the file's error line instead of processing it
};

// Files as given, in order; with recursive, a folder becomes the files below it whose
// extension is one of a format the loader reads, in depth-first order with each folder's
// entries sorted by name in byte order; folders behind symbolic links are not entered.
std::vector<TFileArgument> ExpandFileArguments(const std::vector<std::string>& arguments,
                                               bool recursive);

}  // namespace tw::cli
