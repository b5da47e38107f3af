/*
 * Shared helpers that choose a stored depth, emit little-endian fields, expand indexed rows and
 * write bytes out. TPaletteExpander settles the row layout once, at construction, and ExpandRow
 * follows it, so callers must size each row for what Layout() reports.
 */
#include "imageio/quantize/PaletteCodecSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "imageio/PixelBits.h"
#include "platform/Error.h"

namespace tw {

namespace {

constexpr TPaletteEntry kBlack{0, 0, 0};
constexpr TPaletteEntry kWhite{255, 255, 255};

}  // namespace

int PaletteFormatDepth(const TIOParams& io) {
  // One sample of 2 bits gives 2 and is stored as 4; three of 8 give 24.
  const int bits = io.SamplesPerPixel * io.BitsPerSample;
  if (bits <= 1) return 1;
  if (bits <= 4) return 4;
  if (bits <= 8) return 8;
  return 24;
}

void AppendLe16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void AppendLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  // Low half first: 0x12345678 goes out as 78 56 34 12.
  AppendLe16(out, value & 0xFFFF);
  AppendLe16(out, value >> 16);
}

TPaletteExpander::TPaletteExpander(std::vector<TPaletteEntry> palette, bool allowBilevel)
    : palette_(std::move(palette)), layout_(TPixelLayout::Rgb24) {
  // Must run before the resize below, which makes every palette 256 entries long.
  if (allowBilevel && palette_.size() == 2 &&
      ((palette_[0] == kBlack && palette_[1] == kWhite) ||
       (palette_[0] == kWhite && palette_[1] == kBlack))) {
    layout_ = TPixelLayout::Bits1;
    whiteIndex_ = palette_[0] == kWhite ? 0 : 1;
  }
  // With 256 entries, any 8-bit index is in range, so ExpandRow needs no bounds check.
  palette_.resize(256, kBlack);  // indices beyond the file's palette show black
}

void TPaletteExpander::ExpandRow(std::span<const std::uint8_t> indices,
                                 std::span<std::uint8_t> row) const {
  if (layout_ == TPixelLayout::Bits1) {
    // Only white pixels are set below, so old bits must be cleared first.
    std::fill(row.begin(), row.end(), 0);
    for (std::size_t x = 0; x < indices.size(); ++x)
      if (indices[x] == whiteIndex_) SetBit(row.data(), x, true);
    return;
  }
  // Needs three bytes of row per index.
  std::uint8_t* out = row.data();
  for (std::uint8_t index : indices) {
    const TPaletteEntry& c = palette_[index];
    *out++ = c.B;
    *out++ = c.G;
    *out++ = c.R;
  }
}

void WriteChecked(std::FILE* out, std::span<const std::uint8_t> bytes, std::string_view format) {
  if (bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
    throw TError("Could not write the " + std::string(format) + " file: " + std::strerror(errno));
}

}  // namespace tw
