#pragma once
// From the processor's per-format option sets to the saver's parameters.
#include <string_view>

#include "engine/Processor.h"
#include "imageio/IOParams.h"

namespace tw {

// True for the extensions of the formats the saver writes (the format table's writable
// rows): ".jpg", ".jpeg", ".tif", ".tiff", ".bmp", ".gif", ".pcx", ".png", ".webp",
// ".avif", in any letter case.
bool IsSupportedExt(std::string_view extension);

// The JPEG options' KeepEXIF: the one metadata switch, for every output format and the
// lossless road.
bool KeepsMetadata(const TProcessor& processor);

// The processor's metadata rules for io (KeepsMetadata, General.StripGPS), which hold for
// every save, also one that keeps the file's own options.
void ApplyMetadataRules(const TProcessor& processor, TIOParams& io);

// Copies the processor's option set of the format that extension (with its dot) names in
// the format table into io, with the keys and defaults of ParamTable.h. Every format first gets
// 24-bit colour (8 bits x 3 samples), the JPEG encoder's default sampling (4:2:0) and no
// alpha; PNG and TIFF then write alpha when KeepTransparency is set; GIF then takes 1 sample of
// ColorBit bits, BMP and PCX 3 samples when ColorBit is above 8, else 1, of ColorBit / samples
// bits; a TIFF compression keyword that is not listed keeps the loaded compression. Other
// extensions get only the 24-bit setting, and every format the metadata rules. What no
// option sets (resolution, metadata) stays as loaded.
void ApplySaveOptions(const TProcessor& processor, TIOParams& io, std::string_view extension);

}  // namespace tw
