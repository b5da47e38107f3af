#pragma once
// The loader and saver every caller uses. Loading picks the codec from the file's
// content, never its name; saving picks it from the destination's extension.
//
// Loaded bitmaps are 1-bit for black-and-white sources and 24-bit otherwise, with an
// alpha plane when the source has transparency. A file no codec recognises loads as an
// empty bitmap with FileType None; a recognised but damaged file throws TError with a
// message for the user ("Corrupt or truncated JPEG data"). Safe to call from several
// threads at once on different files.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "imageio/IOParams.h"
#include "imageio/ImageBitmap.h"
#include "imageio/ImageLimits.h"
#include "imageio/jpeg/JpegCodec.h"

namespace tw {

// Reads and decodes the file at path; io is reset, then receives what the codec
// recorded. Throws TError when the file cannot be read.
TImageBitmap LoadImageFile(const std::filesystem::path& path, TIOParams& io,
                           const TDecodeLimits& limits = {});

// LoadImageFile for callers that need a picture: a file no codec recognises throws
// TError "Unknown Image File!".
TImageBitmap LoadKnownImageFile(const std::filesystem::path& path, TIOParams& io,
                                const TDecodeLimits& limits = {});

// LoadKnownImageFile, but a JPEG file is decoded at a reduced scale that keeps the size
// minimum gives (ReadJpegReduced); other formats are decoded whole.
TImageBitmap LoadKnownImageFileReduced(const std::filesystem::path& path, TIOParams& io,
                                       const TMinimumSize& minimum,
                                       const TDecodeLimits& limits = {});

// LoadKnownImageFile for a consumer that takes rows in bands: a JPEG file goes to sink
// band by band as it is decoded (ReadJpegBands) and nothing is returned; other formats
// are decoded whole and returned, sink unused.
std::optional<TImageBitmap> LoadKnownImageFileOrBands(const std::filesystem::path& path,
                                                      TIOParams& io, const TBandSink& sink,
                                                      const TDecodeLimits& limits = {});

// The same for a file already in memory.
TImageBitmap LoadImageData(std::span<const std::uint8_t> data, TIOParams& io,
                           const TDecodeLimits& limits = {});

// The format the saver writes for an extension (with its dot, any letter case): a
// writable row of the format table owns it; None for others.
TFileType SaveTypeForExtension(std::string_view extension);

// Writes image to path in the format of its extension with io's save parameters and the
// metadata MetadataToWrite makes of io's (its rules KeepMetadata and StripGps, the image's
// size), atomically: a failed save leaves any previous file untouched, and a replaced file
// keeps its permission bits. An alpha plane is written only when io.WriteAlpha asks and the
// format's row WritesAlpha; the pipeline flattens it otherwise. Throws TError for an extension the
// saver cannot write and for every write failure.
void SaveImageFile(const TImageBitmap& image, const std::filesystem::path& path,
                   const TIOParams& io);

// The bytes SaveImageFile would write to a file with that extension, encoded in memory.
// Throws TError as SaveImageFile does.
std::vector<std::uint8_t> EncodeImageData(const TImageBitmap& image, std::string_view extension,
                                          const TIOParams& io);

}  // namespace tw
