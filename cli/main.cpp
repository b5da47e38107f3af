// tarnwell-cli: the processing engine on the command line.
#include <cstdio>
#include <cstdlib>

#include "cli/BatchRunner.h"
#include "cli/CommandLine.h"
#include "cli/HelpText.h"
#include "cli/Interruption.h"
#include "cli/PresetReference.h"
#include "cli/RedEye.h"
#include "platform/Error.h"
#include "platform/LegacyTempFiles.h"
#include "platform/Parallel.h"

namespace {

int UsageError(const char* message) {
  std::fprintf(stderr, "tarnwell-cli: %s\nTry 'tarnwell-cli --help' for more information.\n",
               message);
  // Status 2 sets mistakes on the command line apart from the 1 that RunRedEye returns when a
  // photo fails.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tw::cli;
  WatchInterruptions();
  TCommandLine line;
  try {
    line = ParseCommandLine(argc, argv);
  } catch (const tw::TError& e) {
    return UsageError(e.what());
  }
  // Help, Keys and Version end the run before the thread setting and the folder sweep. When
  // several are set, Help wins over Keys and Keys over Version.
  if (line.Help) {
    std::fwrite(HelpText().data(), 1, HelpText().size(), stdout);
    return 0;
  }
  if (line.Keys) {
    const std::string reference = PresetReference(*line.Keys);
    std::fwrite(reference.data(), 1, reference.size(), stdout);
    return 0;
  }
  if (line.Version) {
    std::printf("tarnwell-cli %s\n", TW_VERSION);
    return 0;
  }
  // TARNWELL_THREADS limits the threads one image's operations use (benchmarks use 1).
  if (const char* threads = std::getenv("TARNWELL_THREADS"))
    tw::SetPoolThreadCount(std::atoi(threads));
  tw::SweepLegacyTemporaryFolders();
  // The command runs in a try of its own because a mistaken --set comes to light only when Recipe
  // applies it, after parsing; it ends in the same usage message.
  try {
    return line.Operation == "redeye" ? RunRedEye(line) : RunBatch(line);
  } catch (const tw::TError& e) {
    return UsageError(e.what());
  }
}
