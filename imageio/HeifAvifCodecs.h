#pragma once
// The HEIF and AVIF codecs live in a module of their own, tarnwell-heif-avif.so, loaded on
// the first HEIF or AVIF file: the libraries behind them (and the AV1 and HEVC coders they
// pull in) cost every program run milliseconds of start-up, while most runs touch no such
// file. The format table lists both formats without the module; their sniffs are here,
// their read and write functions load it.
#include <cstdint>
#include <cstdio>
#include <span>

#include "imageio/IOParams.h"
#include "imageio/ImageBitmap.h"
#include "imageio/ImageLimits.h"

namespace tw {

// What the module hands over: the codec functions the format table needs.
struct THeifAvifCodecs {
  TImageBitmap (*ReadHeif)(std::span<const std::uint8_t> file, TIOParams& io,
                           const TDecodeLimits& limits);
  TImageBitmap (*ReadAvif)(std::span<const std::uint8_t> file, TIOParams& io,
                           const TDecodeLimits& limits);
  void (*WriteAvif)(const TImageBitmap& image, const TIOParams& io, std::FILE* out);
};

// The module's one entry point, looked up by this name in the module, which lies in the
// folder TW_MODULE_DIR_FROM_BIN (set by the build) from the running program's.
inline constexpr char kHeifAvifEntryPoint[] = "tw_heif_avif_codecs";
inline constexpr char kHeifAvifModule[] = "tarnwell-heif-avif.so";

bool LooksLikeHeif(std::span<const std::uint8_t> head);
bool LooksLikeAvif(std::span<const std::uint8_t> head);

// Load the module on first use (once per process, also when it fails) and forward to it.
// Without a usable module they throw TError "HEIF support is not installed: <reason>"
// (AVIF likewise).
TImageBitmap ReadHeifOnDemand(std::span<const std::uint8_t> file, TIOParams& io,
                              const TDecodeLimits& limits);
TImageBitmap ReadAvifOnDemand(std::span<const std::uint8_t> file, TIOParams& io,
                              const TDecodeLimits& limits);
void WriteAvifOnDemand(const TImageBitmap& image, const TIOParams& io, std::FILE* out);

}  // namespace tw
