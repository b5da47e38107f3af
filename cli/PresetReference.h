#pragma once
// The reference of every preset section and key, made from the parameter table so that it
// cannot drift from what the engine reads: as Markdown (docs/presets.md, `--keys`) or as
// man-page text (the PRESETS section of tarnwell-cli(1)).
#include <string>

namespace tw::cli {

enum class TReferenceForm { Markdown, Man };

std::string PresetReference(TReferenceForm form);

}  // namespace tw::cli
