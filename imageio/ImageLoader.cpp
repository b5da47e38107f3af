#include "imageio/ImageLoader.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "imageio/bmp/BmpCodec.h"
#include "imageio/gif/GifCodec.h"
#include "imageio/jp2/Jp2Codec.h"
#include "imageio/jpeg/JpegCodec.h"
#include "imageio/pcx/PcxCodec.h"
#include "imageio/png/PngCodec.h"
#include "imageio/tiff/TiffCodec.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/RegularFile.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

// 1, 4, 8 or 24 bits per pixel for BMP and PCX from the saved depth: samples times bits,
// rounded up to the next depth those formats store.
int PaletteFormatDepth(const TIOParams& io) {
  const int bits = io.SamplesPerPixel * io.BitsPerSample;
  if (bits <= 1) return 1;
  if (bits <= 4) return 4;
  if (bits <= 8) return 8;
  return 24;
}

// Codecs that write through a stream go to the atomic file's temporary file; TIFF writes
// it by name, since libtiff seeks and rewrites its directory.
void WriteFormat(TFileType type, const TImageBitmap& image, const TIOParams& io,
                 TAtomicFile& file) {
  switch (type) {
    case TFileType::Jpeg:
      WriteJpeg(image, io, file.Stream());
      return;
    case TFileType::Png:
      WritePng(image, io, file.Stream());
      return;
    case TFileType::Gif:
      WriteGif(image, io, file.Stream());
      return;
    case TFileType::Bmp:
      WriteBmp(image, PaletteFormatDepth(io), io.BmpCompression == 1, file.Stream(), io.DpiX,
               io.DpiY);
      return;
    case TFileType::Pcx:
      WritePcx(image, PaletteFormatDepth(io), io.PcxCompression == 1, file.Stream(), io.DpiX,
               io.DpiY);
      return;
    case TFileType::Tiff:
      file.CloseStream();
      WriteTiff(image, io, file.TempPath());
      return;
    case TFileType::Jpeg2000:
    case TFileType::None:
      break;
  }
}

}  // namespace

TImageBitmap LoadImageData(std::span<const std::uint8_t> data, TIOParams& io,
                           std::uint64_t maxPixels) {
  io = TIOParams{};
  const auto limit = static_cast<std::int64_t>(maxPixels);
  if (LooksLikeJpeg(data)) return ReadJpeg(data, io, maxPixels);
  if (LooksLikePng(data)) return ReadPng(data, io, maxPixels);
  if (LooksLikeTiff(data)) return ReadTiff(data, io, maxPixels);
  if (LooksLikeGif(data)) return ReadGif(data, io, maxPixels);
  if (LooksLikeJpeg2000(data)) return ReadJpeg2000(data, io, maxPixels);
  if (LooksLikeBmp(data)) return ReadBmp(data, io, limit);
  // PCX has the weakest signature (a few header bytes), so it is tried last.
  if (LooksLikePcx(data)) return ReadPcx(data, io, limit);
  return {};
}

TImageBitmap LoadImageFile(const fs::path& path, TIOParams& io, std::uint64_t maxPixels) {
  const std::vector<std::uint8_t> data = TRegularFile(path).ReadAll();
  return LoadImageData(data, io, maxPixels);
}

TFileType SaveTypeForExtension(std::string_view extension) {
  std::string lower(extension);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == ".jpg" || lower == ".jpeg") return TFileType::Jpeg;
  if (lower == ".png") return TFileType::Png;
  if (lower == ".tif" || lower == ".tiff") return TFileType::Tiff;
  if (lower == ".gif") return TFileType::Gif;
  if (lower == ".bmp") return TFileType::Bmp;
  if (lower == ".pcx") return TFileType::Pcx;
  return TFileType::None;
}

void SaveImageFile(const TImageBitmap& image, const fs::path& path, const TIOParams& io) {
  const std::string extension = path.extension().string();
  const TFileType type = SaveTypeForExtension(extension);
  if (type == TFileType::None) throw TError("Unknown image format " + extension);
  if (image.Empty()) throw TError("Cannot save an empty image");
  TAtomicFile file(path);
  try {
    WriteFormat(type, image, io, file);
  } catch (const TError&) {
    // The codec's own words ("Write Error") do not say why: the system's reason does.
    if (file.WriteErrno())
      throw TError(SystemErrorMessage("Cannot write " + path.string(), file.WriteErrno()));
    throw;
  }
  file.Commit();
}

}  // namespace tw
