#include "imageio/ImageLoader.h"

#include <string>
#include <vector>

#include "imageio/ImageFormats.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/RegularFile.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

// The writable row of an extension, or null.
const TImageFormat* SaveFormatFor(std::string_view extension) {
  const TImageFormat* format = FindFormatByExtension(extension);
  return format && format->Write ? format : nullptr;
}

}  // namespace

TImageBitmap LoadImageData(std::span<const std::uint8_t> data, TIOParams& io,
                           const TDecodeLimits& limits) {
  io = TIOParams{};
  const TImageFormat* format = SniffFormat(data);
  return format ? format->Read(data, io, limits) : TImageBitmap{};
}

TImageBitmap LoadImageFile(const fs::path& path, TIOParams& io, const TDecodeLimits& limits) {
  const TFileBytes data = TRegularFile(path).ReadAll();
  return LoadImageData(data.View(), io, limits);
}

TImageBitmap LoadKnownImageFile(const fs::path& path, TIOParams& io, const TDecodeLimits& limits) {
  TImageBitmap image = LoadImageFile(path, io, limits);
  if (io.FileType == TFileType::None) throw TError("Unknown Image File!");
  return image;
}

TFileType SaveTypeForExtension(std::string_view extension) {
  const TImageFormat* format = SaveFormatFor(extension);
  return format ? format->Type : TFileType::None;
}

void SaveImageFile(const TImageBitmap& image, const fs::path& path, const TIOParams& io) {
  const std::string extension = path.extension().string();
  const TImageFormat* format = SaveFormatFor(extension);
  if (!format) throw TError("Unknown image format " + extension);
  if (image.Empty()) throw TError("Cannot save an empty image");
  TAtomicFile file(path);
  try {
    format->Write(image, io, file.Stream());
  } catch (const TError&) {
    // The codec's own words ("Write Error") do not say why: the system's reason does.
    if (file.WriteErrno())
      throw TError(SystemErrorMessage("Cannot write " + path.string(), file.WriteErrno()));
    throw;
  }
  file.Commit();
}

}  // namespace tw
