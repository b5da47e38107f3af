/*
 * Ties each file type to its extensions, codec functions and save settings, and searches these
 * rows by type, extension or content. The three lookups walk the same table from the top and
 * return a pointer to a static row, or null when none matches, so a result stays valid for the
 * whole run and is not freed. For content the order decides, since the first row to accept wins.
 * The HEIF and AVIF rows hold forwarding functions, which load the codec module when a picture is
 * first read or written.
 */
#include "imageio/ImageFormats.h"

#include <algorithm>

#include "imageio/HeifAvifCodecs.h"
#include "imageio/bmp/BmpCodec.h"
#include "imageio/gif/GifCodec.h"
#include "imageio/jp2/Jp2Codec.h"
#include "imageio/jpeg/JpegCodec.h"
#include "imageio/pcx/PcxCodec.h"
#include "imageio/png/PngCodec.h"
#include "imageio/tiff/TiffCodec.h"
#include "imageio/webp/WebpCodec.h"
#include "platform/AsciiCase.h"

namespace tw {

namespace {

// The rows keep spans into these arrays, so the arrays must have static lifetime. Entries must be
// lower case, because the lookup folds only the extension it is given.
constexpr std::string_view kJpegExtensions[] = {".jpg", ".jpeg"};
constexpr std::string_view kPngExtensions[] = {".png"};
constexpr std::string_view kTiffExtensions[] = {".tif", ".tiff"};
constexpr std::string_view kGifExtensions[] = {".gif"};
constexpr std::string_view kJpeg2000Extensions[] = {".jp2", ".j2k", ".j2c"};
constexpr std::string_view kBmpExtensions[] = {".bmp"};
constexpr std::string_view kPcxExtensions[] = {".pcx"};
constexpr std::string_view kHeifExtensions[] = {".heic", ".heif"};
constexpr std::string_view kWebpExtensions[] = {".webp"};
constexpr std::string_view kAvifExtensions[] = {".avif"};

// AVIF stands before HEIF, so content that both sniffs accept goes to the AVIF reader. Rows that
// leave out the last value do not write alpha. The save codes are independent of the row order:
// PNG is second here but has code 5.
constexpr TImageFormat kFormats[] = {
    {TFileType::Jpeg, "JPEG", kJpegExtensions, LooksLikeJpeg, ReadJpeg, WriteJpeg, "JPEGSettings",
     1},
    {TFileType::Png, "PNG", kPngExtensions, LooksLikePng, ReadPng, WritePng, "PNGSettings", 5,
     true},
    {TFileType::Tiff, "TIFF", kTiffExtensions, LooksLikeTiff, ReadTiff, WriteTiff, "TIFSettings", 4,
     true},
    {TFileType::Gif, "GIF", kGifExtensions, LooksLikeGif, ReadGif, WriteGif, "GIFSettings", 2,
     true},
    {TFileType::Jpeg2000, "JPEG 2000", kJpeg2000Extensions, LooksLikeJpeg2000, ReadJpeg2000,
     nullptr, "JP2KSettings", 0},
    {TFileType::Webp, "WebP", kWebpExtensions, LooksLikeWebp, ReadWebp, WriteWebp, "WEBPSettings",
     7, true},
    {TFileType::Avif, "AVIF", kAvifExtensions, LooksLikeAvif, ReadAvifOnDemand, WriteAvifOnDemand,
     "AVIFSettings", 8, true},
    // Read only, with no options to carry.
    {TFileType::Heif, "HEIF", kHeifExtensions, LooksLikeHeif, ReadHeifOnDemand, nullptr, "", 0},
    {TFileType::Bmp, "BMP", kBmpExtensions, LooksLikeBmp, ReadBmp, WriteBmp, "BMPSettings", 3},
    {TFileType::Pcx, "PCX", kPcxExtensions, LooksLikePcx, ReadPcx, WritePcx, "PCXSettings", 6},
};

}  // namespace

// Initialised at compile time, so static initialisers in other source files can already use the
// table.
constinit const std::span<const TImageFormat> ImageFormats{kFormats};

const TImageFormat* FindFormat(TFileType type) {
  auto found = std::ranges::find(ImageFormats, type, &TImageFormat::Type);
  return found == ImageFormats.end() ? nullptr : &*found;
}

const TImageFormat* FindFormatByExtension(std::string_view extension) {
  // ".JPG" becomes ".jpg" and finds the JPEG row; "jpg" without its dot finds nothing.
  const std::string lower = ToLowerAscii(extension);
  auto found = std::ranges::find_if(ImageFormats, [&](const TImageFormat& format) {
    return std::ranges::find(format.Extensions, lower) != format.Extensions.end();
  });
  return found == ImageFormats.end() ? nullptr : &*found;
}

const TImageFormat* SniffFormat(std::span<const std::uint8_t> head) {
  auto found = std::ranges::find_if(ImageFormats,
                                    [&](const TImageFormat& format) { return format.Sniff(head); });
  return found == ImageFormats.end() ? nullptr : &*found;
}

}  // namespace tw
