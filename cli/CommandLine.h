#pragma once
// The command line of tarnwell-cli, parsed.
#include <optional>
#include <string>
#include <vector>

#include "cli/PresetReference.h"

namespace tw::cli {

enum class TOverwriteMode { Ask, Yes, No };

struct TSetting {
  std::string Section, Key, Value;
};

struct TCommandLine {
  std::string PresetPath;          // --preset
  std::string Operation;           // a quick-box operation or "redeye"
  std::vector<TSetting> Settings;  // --set, in order
  std::optional<TOverwriteMode> Overwrite;
  int Jobs = 0;            // --jobs; 0: not given
  bool Quiet = false;      // no progress bar, no summary line
  bool DryRun = false;     // -n: say what would happen, touch nothing
  bool Recursive = false;  // -r: folders give the supported files below them
  bool Help = false;
  bool Version = false;
  std::optional<TReferenceForm> Keys;      // --keys: print the preset reference
  std::optional<std::vector<int>> Select;  // redeye --select X1,Y1,X2,Y2
  std::vector<std::string> Files;
};

// The quick-box operations the command line offers by name.
const std::vector<std::string>& QuickOperations();

// Parses argv the getopt way (--jobs=4, -j4, -j 4, bundled short options, "--" ends the
// options); throws TError with a usage message on a mistake.
TCommandLine ParseCommandLine(int argc, char** argv);

}  // namespace tw::cli
