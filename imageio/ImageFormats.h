#pragma once
// The format table: one row per image format the loader reads or the saver writes, with
// everything the rest of the program knows about a format. A new format is one codec
// folder (its sniff, read and write functions with the signatures below) and one row.
//
// Rows are in the order the loader tries them on a file's content; a format with a weak
// signature (PCX: a few header bytes) comes last.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

#include "imageio/IOParams.h"
#include "imageio/ImageBitmap.h"
#include "imageio/ImageLimits.h"

namespace tw {

// True when the first bytes of a file (any number, also none) start like the format.
using TSniffImage = bool (*)(std::span<const std::uint8_t> head);
// Decodes a whole file held in memory and records what it learnt in io (which the
// caller has reset). Throws TError with a message for the user on bad input.
using TReadImage = TImageBitmap (*)(std::span<const std::uint8_t> file, TIOParams& io,
                                    const TDecodeLimits& limits);
// Encodes image (any layout) with io's save parameters to out, a seekable stream opened
// for writing. Throws TError when the image cannot be stored or the stream fails.
using TWriteImage = void (*)(const TImageBitmap& image, const TIOParams& io, std::FILE* out);

struct TImageFormat {
  TFileType Type;
  std::string_view Name;  // as messages and captions show it: "JPEG"
  // Lower case with the dot; the first is the one written.
  std::span<const std::string_view> Extensions;
  TSniffImage Sniff;
  TReadImage Read;
  TWriteImage Write;  // null: read only
  // The processor's save-option section (carried through presets also for read-only
  // formats); the engine's option rules are keyed by it.
  std::string_view OptionsSection;
  // The processor's SaveFormat code offering the format as output; 0: not offered.
  int SaveFormatCode;
  // The writer stores an alpha plane when TIOParams::WriteAlpha asks for it.
  bool WritesAlpha = false;

  constexpr std::string_view WrittenExtension() const { return Extensions.front(); }
};

extern const std::span<const TImageFormat> ImageFormats;

// The row of a file type, or null for None.
const TImageFormat* FindFormat(TFileType type);
// The row owning an extension (with its dot, any ASCII letter case), or null.
const TImageFormat* FindFormatByExtension(std::string_view extension);
// The first row whose sniff accepts the content, or null.
const TImageFormat* SniffFormat(std::span<const std::uint8_t> head);

}  // namespace tw
