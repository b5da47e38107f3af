/*
 * Sizes, allocates, fills, copies and compares the pixel buffers that codecs and pixel operations
 * work on. Both Allocate overloads set width, height, layout and stride together, so that data_
 * holds stride_ * height_ bytes and Row can index it by multiplication alone. Buffers of
 * kLargeBufferBytes or more reach AllocateLarge through the vector's allocator, and ReleaseRows
 * depends on that alignment to give memory back. The alpha plane is a TImageBitmap too, so copying
 * and comparing recurse into it.
 */
#include "imageio/ImageBitmap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace tw {

namespace {
constexpr std::size_t kBlock = 2u << 20;
}  // namespace

void* AllocateLarge(std::size_t bytes) {
  // Rounded up to whole blocks, so that the last block is not shared with another allocation:
  // 5,000,000 bytes become 3 blocks, 6,291,456 bytes.
  const std::size_t rounded = (bytes + kBlock - 1) / kBlock * kBlock;
  void* memory = std::aligned_alloc(kBlock, rounded);
  if (!memory) throw std::bad_alloc();
  return memory;
}

void FreeLarge(void* memory) {
  std::free(memory);
}

// A negative width counts as 0. For width 10 the layouts need 2, 10 and 30 bytes; the 2 bytes of
// Bits1 leave 6 bits unused.
std::size_t RowBytes(TPixelLayout layout, int width) {
  std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  switch (layout) {
    case TPixelLayout::Bits1:
      return (w + 7) / 8;
    case TPixelLayout::Gray8:
      return w;
    case TPixelLayout::Rgb24:
      return w * 3;
  }
  return 0;
}

TImageBitmap::TImageBitmap(int width, int height, TPixelLayout layout) {
  Allocate(width, height, layout);
}

TImageBitmap::TImageBitmap(int width, int height, TPixelLayout layout, TUninitialized) {
  Allocate(width, height, layout, TUninitialized{});
}

// The alpha plane is cloned, not shared, so changing one bitmap's alpha leaves the other's alone.
TImageBitmap::TImageBitmap(const TImageBitmap& other)
    : width_(other.width_),
      height_(other.height_),
      layout_(other.layout_),
      stride_(other.stride_),
      data_(other.data_),
      alpha_(other.alpha_ ? std::make_unique<TImageBitmap>(*other.alpha_) : nullptr) {}

TImageBitmap& TImageBitmap::operator=(const TImageBitmap& other) {
  if (this != &other) {
    // Copy first, then move: if an allocation throws, this bitmap still has its old pixels.
    TImageBitmap copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void TImageBitmap::Allocate(int width, int height, TPixelLayout layout) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  layout_ = layout;
  stride_ = RowBytes(layout, width_);
  data_.assign(stride_ * static_cast<std::size_t>(height_), 0);
  alpha_.reset();
}

void TImageBitmap::Allocate(int width, int height, TPixelLayout layout, TUninitialized) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  layout_ = layout;
  stride_ = RowBytes(layout, width_);
  // A fresh vector given only a count constructs its elements without a value, which the allocator
  // leaves uninitialised. The old buffer is freed only after the new one exists, so both count
  // towards peak memory.
  data_ = decltype(data_)(stride_ * static_cast<std::size_t>(height_));
  alpha_.reset();
}

void TImageBitmap::ReleaseRows(int count) {
  if (data_.size() < kLargeBufferBytes) return;  // on the heap, beside other data
  const std::size_t bytes = stride_ * static_cast<std::size_t>(std::clamp(count, 0, height_));
  // The buffer starts on a 2 MiB boundary, so whole blocks below the row are the bitmap's.
  const std::size_t whole = bytes / kBlock * kBlock;
  // Rounded down because the block that straddles the boundary still holds rows to keep. With a
  // stride of 12,000 and count 1000, 12,000,000 bytes give 5 whole blocks; the remaining 1,514,240
  // bytes stay until a later call with a larger count covers their block.
  if (whole > 0) ::madvise(data_.data(), whole, MADV_DONTNEED);
}

void TImageBitmap::Fill(std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  switch (layout_) {
    case TPixelLayout::Bits1:
      std::fill(data_.begin(), data_.end(), b ? 0xFF : 0x00);
      break;
    case TPixelLayout::Gray8:
      std::fill(data_.begin(), data_.end(), b);
      break;
    case TPixelLayout::Rgb24:
      for (int y = 0; y < height_; ++y) {
        std::uint8_t* p = Row(y).data();
        for (int x = 0; x < width_; ++x, p += 3) {
          p[0] = b;
          p[1] = g;
          p[2] = r;
        }
      }
      break;
  }
}

TImageBitmap& TImageBitmap::Alpha() {
  if (!alpha_) {
    alpha_ = std::make_unique<TImageBitmap>(width_, height_, TPixelLayout::Gray8);
    // Starts opaque, so asking for the plane does not change how the image looks.
    alpha_->Fill(255, 255, 255);
  }
  return *alpha_;
}

void TImageBitmap::SetAlpha(TImageBitmap plane) {
  if (plane.Layout() != TPixelLayout::Gray8 || plane.Width() != width_ || plane.Height() != height_)
    throw std::invalid_argument("alpha plane must be 8-bit gray of the image's size");
  alpha_ = std::make_unique<TImageBitmap>(std::move(plane));
}

bool TImageBitmap::SameContent(const TImageBitmap& other) const {
  if (width_ != other.width_ || height_ != other.height_ || layout_ != other.layout_) return false;
  if (HasAlpha() != other.HasAlpha()) return false;
  if (alpha_ && !alpha_->SameContent(*other.alpha_)) return false;
  std::size_t full =
      layout_ == TPixelLayout::Bits1 ? static_cast<std::size_t>(width_) / 8 : stride_;
  int restBits = layout_ == TPixelLayout::Bits1 ? width_ % 8 : 0;
  // The mask keeps the leftmost restBits bits of the last byte. For width 13, full is 1 and
  // restBits is 5: 0xFF00 >> 5 is 0x07F8, cut to 0xF8.
  std::uint8_t restMask = static_cast<std::uint8_t>(0xFF00 >> restBits);
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* a = Row(y).data();
    const std::uint8_t* b = other.Row(y).data();
    if (std::memcmp(a, b, full) != 0) return false;
    // The restBits test comes first because for a width divisible by 8 a[full] would lie beyond
    // the row.
    if (restBits && ((a[full] ^ b[full]) & restMask)) return false;
  }
  return true;
}

}  // namespace tw
