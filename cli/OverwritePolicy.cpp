/*
 * Turns --overwrite and the state of standard input into the policy for existing destinations, and
 * words the line printed for a file that is kept.
 */
#include "cli/OverwritePolicy.h"

#include <filesystem>

#include "cli/Terminal.h"

namespace tw::cli {

TOverwritePolicy OverwritePolicy(const TCommandLine& line) {
  TOverwritePolicy policy;
  policy.Mode = line.Overwrite.value_or(TOverwriteMode::Ask);
  // An explicit --overwrite ask is turned into No here as well when standard input is not a
  // terminal.
  if (policy.Mode == TOverwriteMode::Ask && !StdinIsTerminal()) policy.Mode = TOverwriteMode::No;
  // Compares the option itself, not the resolved mode: an empty optional differs from No, so a No
  // that was only fallen back to counts as failure, while a requested one does not.
  policy.KeptIsFailure = policy.Mode == TOverwriteMode::No && line.Overwrite != TOverwriteMode::No;
  return policy;
}

std::string KeptLine(const std::string& source, const std::string& destination) {
  return "Processing " + std::filesystem::path(source).filename().string() + " : skipped, " +
         destination + " exists (use --overwrite yes)";
}

}  // namespace tw::cli
