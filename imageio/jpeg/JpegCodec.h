#pragma once
// JPEG through libjpeg-turbo: baseline, progressive, gray, CMYK and YCCK sources decode to
// 24-bit colour; metadata (EXIF, XMP, IPTC, ICC, comment) and density are recorded and
// written back.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <utility>

#include "imageio/IOParams.h"
#include "imageio/ImageBitmap.h"
#include "imageio/ImageLimits.h"

namespace tw {

bool LooksLikeJpeg(std::span<const std::uint8_t> head);

// Decodes a whole JPEG file. Fills io's size, depth, density, progressive flag, quality
// (estimated from the quantisation tables), luma sampling and metadata. Throws TError "Corrupt or
// truncated JPEG data" on bad input.
TImageBitmap ReadJpeg(std::span<const std::uint8_t> file, TIOParams& io,
                      const TDecodeLimits& limits = {});

// What ReadJpeg records, without decoding the pixels (no pixel limit applies).
TIOParams ReadJpegHeader(std::span<const std::uint8_t> file);

// The least width and height a reduced decode must keep, from the file's own size.
using TMinimumSize = std::function<std::pair<int, int>(int width, int height)>;

// Decodes at the smallest of libjpeg-turbo's DCT scales (1/8 to 8/8) whose result keeps
// the size minimum gives, for previews and shrinks that need no more: much faster on
// large shrinks, but not the pixels of a full decode followed by a resample. io gets the
// file's own size, and ReducedOnLoad when the bitmap is smaller.
TImageBitmap ReadJpegReduced(std::span<const std::uint8_t> file, TIOParams& io,
                             const TMinimumSize& minimum, const TDecodeLimits& limits = {});

// The scale n/8 (n = 1..8) that ReadJpegReduced decodes a width × height file at: the
// smallest whose result keeps both sides of minimum, 8 when none smaller does.
int ReducedJpegScale(int width, int height, std::pair<int, int> minimum);

// Takes a picture band by band from the top: Begin with its size once the header is read,
// then Rows with each band, whose first count rows are the picture's rows first ..
// first + count - 1. Rows may run on a pool thread while the next band is decoded, one
// call at a time and in order. When several decoders share the picture, those after the
// first hand their bands to Prepare instead, on their own threads, several at once and
// in any order; once Rows has had every band above them, Prepare's results go to
// PreparedRows in order, one call at a time.
struct TBandSink {
  std::function<void(int width, int height)> Begin;
  std::function<void(const TImageBitmap& band, int count, int first)> Rows;
  std::function<TImageBitmap(const TImageBitmap& band, int count, int first)> Prepare;
  std::function<void(const TImageBitmap& prepared, int count, int first)> PreparedRows;
};

// ReadJpeg, but the rows go to sink in bands as they are decoded instead of into one
// bitmap, so the whole picture is never held, and the sink works on one band while the
// next is decoded.
void ReadJpegBands(std::span<const std::uint8_t> file, TIOParams& io, const TBandSink& sink,
                   const TDecodeLimits& limits = {});

// ReadJpeg and ReadJpegBands split a large picture over several decoders at once, as many
// as the pool's threads and the picture's size make worth it, each starting at the first
// row of its band; the rows are those of a single decoder. These take the first rows of
// the bands from the caller instead (empty: chosen as there), rounded down to the file's
// groups of rows; progressive files, ink and files with a scan a component still use one.
TImageBitmap ReadJpegSplitAt(std::span<const std::uint8_t> file, TIOParams& io,
                             std::span<const int> firstRows, const TDecodeLimits& limits = {});
void ReadJpegBandsSplitAt(std::span<const std::uint8_t> file, TIOParams& io, const TBandSink& sink,
                          std::span<const int> firstRows, const TDecodeLimits& limits = {});

// Encodes with io's quality, luma sampling, progressive mode, Huffman optimisation, smoothing
// and density, and writes io's metadata.
void WriteJpeg(const TImageBitmap& image, const TIOParams& io, std::FILE* out);

}  // namespace tw
