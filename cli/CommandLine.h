#pragma once
// The command line of tarnwell-cli, parsed.
#include <optional>
#include <string>
#include <vector>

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
  int Jobs = 1;
  bool Quiet = false;
  bool Help = false;
  bool Version = false;
  std::optional<std::vector<int>> Select;  // redeye --select X1,Y1,X2,Y2
  std::vector<std::string> Files;
};

// The quick-box operations the command line offers by name.
const std::vector<std::string>& QuickOperations();

// Parses argv; throws TError with a usage message on a mistake.
TCommandLine ParseCommandLine(int argc, char** argv);

}  // namespace tw::cli
