/*
 * Saves a picture through a codec's encode callback and adds the descriptive metadata afterwards.
 * Without such metadata the codec writes straight to the output; otherwise it writes into a
 * memory-backed stdio stream, and EmbedMetadata turns those bytes into the final file. The
 * stream's callbacks share one vector and one position, so a codec can go back and patch what it
 * wrote.
 */
#include "imageio/metadata/EmbeddedMetadata.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "imageio/metadata/Metadata.h"
#include "platform/Error.h"

namespace tw {

namespace {

// A growing memory buffer behind a stdio stream that seeks, reads and writes like a
// file (glibc's memory streams report their size as the current position, which breaks
// writers such as libtiff that go back to patch offsets).
class TMemoryStream {
 public:
  TMemoryStream() {
    cookie_io_functions_t functions{};
    functions.write = [](void* cookie, const char* data, std::size_t size) -> ssize_t {
      return static_cast<TMemoryStream*>(cookie)->Write(data, size);
    };
    functions.read = [](void* cookie, char* data, std::size_t size) -> ssize_t {
      return static_cast<TMemoryStream*>(cookie)->Read(data, size);
    };
    functions.seek = [](void* cookie, off64_t* offset, int whence) -> int {
      return static_cast<TMemoryStream*>(cookie)->Seek(offset, whence);
    };
    // The stream keeps this object's address as its cookie, so the object must not be copied or
    // moved while the stream is open.
    stream_ = ::fopencookie(this, "w+b", functions);
    if (!stream_) throw TError("Out of memory");
  }
  ~TMemoryStream() { std::fclose(stream_); }
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;

  std::FILE* Stream() const { return stream_; }
  // Everything written; valid until the next write.
  std::span<const std::uint8_t> Bytes() {
    if (std::fflush(stream_) != 0) throw TError("Out of memory");
    return data_;
  }

 private:
  ssize_t Write(const char* data, std::size_t size) {
    // Writing after a seek past the end fills the gap with zeros: with 6 bytes held and the
    // position at 10, 4 bytes grow the buffer to 14.
    if (at_ + size > data_.size()) data_.resize(at_ + size);
    std::copy_n(data, size, data_.begin() + static_cast<std::ptrdiff_t>(at_));
    at_ += size;
    return static_cast<ssize_t>(size);
  }
  ssize_t Read(char* data, std::size_t size) {
    const std::size_t count = at_ < data_.size() ? std::min(size, data_.size() - at_) : 0;
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(at_), count, data);
    at_ += count;
    return static_cast<ssize_t>(count);
  }
  int Seek(off64_t* offset, int whence) {
    const off64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? static_cast<off64_t>(at_)
                                              : static_cast<off64_t>(data_.size());
    if (base + *offset < 0) return -1;
    // A seek callback must hand the resulting position back through offset.
    at_ = static_cast<std::size_t>(base + *offset);
    *offset = static_cast<off64_t>(at_);
    return 0;
  }

  std::vector<std::uint8_t> data_;
  std::size_t at_ = 0;
  std::FILE* stream_ = nullptr;
};

}  // namespace

void WriteWithEmbeddedMetadata(const TImageBitmap& image, const TIOParams& io, std::FILE* out,
                               TEncodePixels encode) {
  if (!io.Metadata.HasDescription()) {
    encode(image, io, out);
    return;
  }
  TMemoryStream pixels;
  TIOParams pixelsOnly = io;
  // This drops the colour profile too; EmbedMetadata puts it back from io.
  pixelsOnly.Metadata = {};
  encode(image, pixelsOnly, pixels.Stream());
  const std::vector<std::uint8_t> file = EmbedMetadata(pixels.Bytes(), io.Metadata);
  // Nothing reaches out before this point, so a failed encode or embedding leaves it untouched.
  if (std::fwrite(file.data(), 1, file.size(), out) != file.size())
    throw TError("Cannot write the image file");
}

}  // namespace tw
