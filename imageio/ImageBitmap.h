#pragma once
// The in-memory image: width, height, pixel layout, rows top to bottom with a row
// stride, and an optional 8-bit alpha plane (0 transparent, 255 opaque).
//
// Layouts: 24-bit RGB stored blue, green, red; 1-bit bilevel with the most significant
// bit leftmost and a set bit white; 8-bit gray. Codecs produce and consume this type,
// and every pixel operation works on it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace tw {

enum class TPixelLayout : std::uint8_t { Bits1, Gray8, Rgb24 };

// Memory for large buffers, aligned to 2 MiB so that whole 2 MiB blocks of it can be given
// back. It is not offered for transparent huge pages: where the kernel defragments memory
// for such a request, a fault can stall for a compaction, which cost seconds of system time
// on a photo once the page cache had fragmented memory.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* memory);
inline constexpr std::size_t kLargeBufferBytes = 4u << 20;

// An allocator that leaves bytes uninitialised unless a value is given, so that a large
// bitmap that is about to be overwritten is not zeroed first (its pages are then touched
// by the threads that write them). Large buffers come from AllocateLarge.
template <typename T>
struct TDefaultInitAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = TDefaultInitAllocator<U>;
  };
  using std::allocator<T>::allocator;
  T* allocate(std::size_t n) {
    if (n * sizeof(T) < kLargeBufferBytes) return std::allocator<T>::allocate(n);
    return static_cast<T*>(AllocateLarge(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n * sizeof(T) < kLargeBufferBytes)
      std::allocator<T>::deallocate(p, n);
    else
      FreeLarge(p);
  }
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// Bytes one row of that layout needs (rows are packed, no padding beyond the last byte).
std::size_t RowBytes(TPixelLayout layout, int width);

class TImageBitmap {
 public:
  TImageBitmap() = default;
  // A bitmap of that size and layout, every byte zero (black).
  TImageBitmap(int width, int height, TPixelLayout layout);
  // A bitmap of that size and layout whose bytes are left uninitialised, for operations
  // that write every byte of it.
  struct TUninitialized {};
  TImageBitmap(int width, int height, TPixelLayout layout, TUninitialized);
  TImageBitmap(const TImageBitmap& other);
  TImageBitmap& operator=(const TImageBitmap& other);
  TImageBitmap(TImageBitmap&&) noexcept = default;
  TImageBitmap& operator=(TImageBitmap&&) noexcept = default;

  int Width() const { return width_; }
  int Height() const { return height_; }
  TPixelLayout Layout() const { return layout_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }
  std::size_t Stride() const { return stride_; }

  std::span<std::uint8_t> Row(int y) {
    return {data_.data() + static_cast<std::size_t>(y) * stride_, stride_};
  }
  std::span<const std::uint8_t> Row(int y) const {
    return {data_.data() + static_cast<std::size_t>(y) * stride_, stride_};
  }
  std::uint8_t* Data() { return data_.data(); }
  const std::uint8_t* Data() const { return data_.data(); }

  // Reallocates to a new size and layout, every byte zero; the alpha plane is dropped.
  void Allocate(int width, int height, TPixelLayout layout);
  // The same with the bytes left uninitialised, for decoders that write every row.
  void Allocate(int width, int height, TPixelLayout layout, TUninitialized);
  // Sets every pixel of a 24-bit bitmap to (b, g, r), of a gray one to b, of a 1-bit one
  // to white when b is non-zero.
  void Fill(std::uint8_t b, std::uint8_t g, std::uint8_t r);

  bool HasAlpha() const { return alpha_ != nullptr; }
  // The alpha plane, created filled with 255 on first request.
  TImageBitmap& Alpha();
  const TImageBitmap* AlphaPlane() const { return alpha_.get(); }
  TImageBitmap* AlphaPlane() { return alpha_.get(); }
  void RemoveAlpha() { alpha_.reset(); }
  // Takes plane as the alpha plane; it must be 8-bit gray of the same size.
  void SetAlpha(TImageBitmap plane);

  // Gives the memory of the first count rows back to the system, in whole 2 MiB blocks of a
  // large bitmap (smaller ones keep theirs), for an owner that reads none of those rows
  // again: their content is lost. The size stays; rows from count on are untouched.
  void ReleaseRows(int count);

  // Pixels (and alpha) equal, ignoring the unused bits at the end of 1-bit rows.
  bool SameContent(const TImageBitmap& other) const;

 private:
  int width_ = 0;
  int height_ = 0;
  TPixelLayout layout_ = TPixelLayout::Rgb24;
  std::size_t stride_ = 0;
  std::vector<std::uint8_t, TDefaultInitAllocator<std::uint8_t>> data_;
  std::unique_ptr<TImageBitmap> alpha_;
};

}  // namespace tw
