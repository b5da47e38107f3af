/*
 * Builds the processor a run uses. Recipe starts from a preset file or, without one, from
 * QuickProcessor's in-place operation, then lays the --set values over it. Problems leave by two
 * ways: a thrown TError, or a printed message and an empty result when an existing preset cannot
 * be loaded.
 */
#include "cli/Recipe.h"

#include <cstdio>
#include <filesystem>

#include "platform/Error.h"

namespace tw::cli {

namespace fs = std::filesystem;

namespace {

// Starts from a default processor and sets the one step the name stands for; angles are clockwise,
// so a left turn is 270.
TProcessor QuickProcessor(const std::string& operation) {
  TProcessor processor;
  if (operation == "rotate-left")
    processor.SetRotate(270);
  else if (operation == "rotate-right")
    processor.SetRotate(90);
  else if (operation == "rotate-180")
    processor.SetRotate(180);
  else if (operation == "flip-h")
    processor.SetFlip(true, false);
  else if (operation == "flip-v")
    processor.SetFlip(false, true);
  else if (operation == "auto-level")
    processor.SetAutoLevel();
  else if (operation == "auto-contrast")
    processor.SetAutoContrast();
  else if (operation != "redeye")  // redeye's processor carries only the settings
    throw TError("unknown operation " + operation);
  processor.KeepFileOptions = true;  // the file is rewritten in place
  return processor;
}

}  // namespace

std::optional<TProcessor> Recipe(const TCommandLine& line) {
  TProcessor recipe;
  if (!line.PresetPath.empty()) {
    std::error_code error;
    // Checked outside the try block so that a missing file reaches the caller as a TError instead
    // of ending as nullopt. A failed check also counts as missing, since exists then returns
    // false.
    if (!fs::exists(line.PresetPath, error))
      throw TError("preset file " + line.PresetPath + " does not exist");
    try {
      recipe.LoadPreset(line.PresetPath);
    } catch (const TError& e) {
      std::fprintf(stderr, "tarnwell-cli: %s\n", e.what());
      // The message is already out at this point, so the caller has only the empty result to act
      // on.
      return std::nullopt;
    }
  } else {
    recipe = QuickProcessor(line.Operation);
  }
  // Must come after the base recipe is in place, because the assignment of a quick processor would
  // discard values set earlier. Settings apply to quick operations and redeye too, and a TError
  // thrown here is not caught.
  for (const TSetting& setting : line.Settings)
    recipe.SetPresetValue(setting.Section, setting.Key, setting.Value);
  return recipe;
}

}  // namespace tw::cli
