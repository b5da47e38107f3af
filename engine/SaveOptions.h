#pragma once
// From the processor's per-format option sets to the saver's parameters.
#include <string_view>

#include "engine/Processor.h"
#include "imageio/IOParams.h"

namespace tw {

// True for the extensions the pipeline writes: ".jpg", ".jpeg", ".tif", ".tiff", ".bmp",
// ".gif", ".pcx", ".png", in any letter case.
bool IsSupportedExt(std::string_view extension);

// Copies the processor's option set of the format that extension (lower case, with its
// dot) names into io. Every format first gets 24-bit colour (8 bits x 3 samples), then
// (defaults in brackets):
//   .jpg .jpeg  Quality (80), Progressive (False), Huffman (False), KeepEXIF (True),
//               Smooth (0);
//   .tif .tiff  Compression ("Uncompressed", "JPEG", "LZW", "Huffman", "RLE"; any other
//               text keeps the loaded compression), JPEGQuality (80);
//   .gif        Interlaced (False); 1 sample of ColorBit (8) bits;
//   .bmp .pcx   Compression (0); ColorBit (24) as 3 samples when above 8, else 1, of
//               ColorBit / samples bits;
//   .png        Compression (7), Filter (0), Interlaced (False), BckCol (white).
// Other extensions get only the 24-bit setting; JP2KSettings is carried through presets
// but no output format uses it. What no rule sets (resolution, metadata) stays as loaded.
void ApplySaveOptions(const TProcessor& processor, TIOParams& io, std::string_view extension);

}  // namespace tw
