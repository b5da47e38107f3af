#pragma once
// Processing one file with a processor's recipe: the output name and folder, the lossless
// JPEG road or the full road (load, procedures in running order, flatten the alpha plane,
// save with the format's options), then the source and date rules.
//
// The processor is used by one thread at a time; the overwrite question goes through its
// OverwriteQuestion (without one, an existing destination is kept).
#include <string>

#include "engine/Processor.h"

namespace tw {

// Processes one source file into its destination by the output settings; every failure
// becomes one line of processor.Errors, "Processing NAME : REASON"; nothing is thrown.
void ProcessFile(TProcessor& processor, const std::string& source);

// Loads source, runs the enabled procedures and writes destination (or transforms a JPEG
// losslessly when only Rotate is on, both files are JPEG and no new name is made). Throws
// TError on failure; a source or an existing destination is never damaged by a failed
// write. With Rename on, "/W" and "/H" in the file-name part of destination (from
// fileNameStart; by default after its last "/") become the result's size.
TProcessResult ProcessTo(TProcessor& processor, const std::string& source,
                         const std::string& destination,
                         std::size_t fileNameStart = std::string::npos);

}  // namespace tw
