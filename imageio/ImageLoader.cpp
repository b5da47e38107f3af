/*
 * Turns files or bytes into bitmaps and bitmaps into files or bytes, picking the codec from the
 * format table. A load resets io, then passes the complete data to a codec, which records what it
 * finds there; two of the loaders send JPEG data to a reduced or banded decoder instead. Both
 * savers pass through WriterFor and ForWriting, so they share the same checks and metadata rules
 * and differ only in the destination, an atomic file or a memory file.
 */
#include "imageio/ImageLoader.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "imageio/ImageFormats.h"
#include "imageio/metadata/Metadata.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/RegularFile.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

// The writable row of an extension, or null.
const TImageFormat* SaveFormatFor(std::string_view extension) {
  // A read-only row counts as no match: ".heic" and ".jp2" are found in the table but give null
  // here.
  const TImageFormat* format = FindFormatByExtension(extension);
  return format && format->Write ? format : nullptr;
}

// The row that writes image under extension; throws when there is none or nothing to write.
const TImageFormat& WriterFor(const TImageBitmap& image, std::string_view extension) {
  const TImageFormat* format = SaveFormatFor(extension);
  if (!format) throw TError("Unknown image format " + std::string(extension));
  if (image.Empty()) throw TError("Cannot save an empty image");
  return *format;
}

// Closing the stream also closes the descriptor that fdopen attached to it.
struct TFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// io is a reference read only in the body, after the load in the first argument has filled it. The
// test is on FileType, not on an empty bitmap, so a reader that left it at None would have its
// picture rejected.
TImageBitmap Known(TImageBitmap image, const TIOParams& io) {
  if (io.FileType == TFileType::None) throw TError("Unknown Image File!");
  return image;
}

// io with the metadata a save of image writes.
TIOParams ForWriting(const TImageBitmap& image, const TIOParams& io) {
  // Works on a copy, so the caller's metadata stays complete for a later save with other rules.
  TIOParams written = io;
  written.Metadata =
      MetadataToWrite(io.Metadata, io.KeepMetadata, io.StripGps, image.Width(), image.Height());
  return written;
}

}  // namespace

TImageBitmap LoadImageData(std::span<const std::uint8_t> data, TIOParams& io,
                           const TDecodeLimits& limits) {
  // Clears what an earlier load left, so an unrecognised file ends with FileType None.
  io = TIOParams{};
  const TImageFormat* format = SniffFormat(data);
  return format ? format->Read(data, io, limits) : TImageBitmap{};
}

TImageBitmap LoadImageFile(const fs::path& path, TIOParams& io, const TDecodeLimits& limits) {
  const TFileBytes data = TRegularFile(path).ReadAll();
  return LoadImageData(data.View(), io, limits);
}

TImageBitmap LoadKnownImageFile(const fs::path& path, TIOParams& io, const TDecodeLimits& limits) {
  return Known(LoadImageFile(path, io, limits), io);
}

TImageBitmap LoadKnownImageFileReduced(const fs::path& path, TIOParams& io,
                                       const TMinimumSize& minimum, const TDecodeLimits& limits) {
  const TFileBytes data = TRegularFile(path).ReadAll();
  // JPEG is the first row of the format table, so this test agrees with the choice SniffFormat
  // would make.
  if (!LooksLikeJpeg(data.View())) return Known(LoadImageData(data.View(), io, limits), io);
  // This path bypasses LoadImageData, so the reset the codec expects is done here.
  io = TIOParams{};
  return ReadJpegReduced(data.View(), io, minimum, limits);
}

std::optional<TImageBitmap> LoadKnownImageFileOrBands(const fs::path& path, TIOParams& io,
                                                      const TBandSink& sink,
                                                      const TDecodeLimits& limits) {
  const TFileBytes data = TRegularFile(path).ReadAll();
  if (!LooksLikeJpeg(data.View())) return Known(LoadImageData(data.View(), io, limits), io);
  io = TIOParams{};
  ReadJpegBands(data.View(), io, sink, limits);
  // No value, as opposed to an empty bitmap, tells the caller that the rows went to sink.
  return std::nullopt;
}

TFileType SaveTypeForExtension(std::string_view extension) {
  const TImageFormat* format = SaveFormatFor(extension);
  return format ? format->Type : TFileType::None;
}

void SaveImageFile(const TImageBitmap& image, const fs::path& path, const TIOParams& io) {
  // Checked before the output is opened, so an unsuitable extension or an empty image fails
  // without touching the destination.
  const TImageFormat& format = WriterFor(image, path.extension().string());
  const TIOParams written = ForWriting(image, io);
  TAtomicFile file(path);
  try {
    format.Write(image, written, file.Stream());
  } catch (const TError&) {
    // The codec's own words ("Write Error") do not say why: the system's reason does.
    if (file.WriteErrno())
      throw TError(SystemErrorMessage("Cannot write " + path.string(), file.WriteErrno()));
    // No system error was recorded, so the codec's own message goes on unchanged.
    throw;
  }
  // Reached only when the codec returned normally; an exception skips it and the previous file
  // stays.
  file.Commit();
}

std::vector<std::uint8_t> EncodeImageData(const TImageBitmap& image, std::string_view extension,
                                          const TIOParams& io) {
  const TImageFormat& format = WriterFor(image, extension);
  // A memory file: codecs may seek and read back what they wrote, as in a real file.
  const int fd = memfd_create("encoded-image", MFD_CLOEXEC);
  if (fd < 0) throw TError(SystemErrorMessage("Cannot encode the image", errno));
  std::unique_ptr<std::FILE, TFileCloser> stream(fdopen(fd, "w+b"));
  if (!stream) {
    // Saved first, because close may overwrite errno. The descriptor is closed by hand as no
    // stream owns it.
    const int error = errno;
    close(fd);
    throw TError(SystemErrorMessage("Cannot encode the image", error));
  }
  format.Write(image, ForWriting(image, io), stream.get());
  // The flush brings out write errors still hidden in the buffer. The seek is needed because a
  // codec may have gone back to patch earlier bytes, and ftell must give the full length.
  if (std::fflush(stream.get()) != 0 || std::fseek(stream.get(), 0, SEEK_END) != 0)
    throw TError(SystemErrorMessage("Cannot encode the image", errno));
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::ftell(stream.get())));
  std::rewind(stream.get());
  if (std::fread(bytes.data(), 1, bytes.size(), stream.get()) != bytes.size())
    throw TError(SystemErrorMessage("Cannot encode the image", errno));
  return bytes;
}

}  // namespace tw
