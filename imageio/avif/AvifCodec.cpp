/*
 * Reads and writes AVIF through libavif. Reading parses the container, checks the size, decodes
 * the first image, converts it to a BGR bitmap and only then turns and mirrors it. Writing
 * converts the bitmap to 8-bit YUV, attaches the metadata and hands the result to the encoder. The
 * decoder, encoder and image are held in unique_ptrs with their libavif destroy functions, so an
 * exception at any step releases them.
 */
#include "imageio/avif/AvifCodec.h"

#include <avif/avif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "imageio/CodecSupport.h"
#include "imageio/metadata/Metadata.h"
#include "platform/Error.h"

namespace tw {

namespace {

constexpr char kFormat[] = "AVIF";
// The decoder's peak per pixel: the bitmap with its alpha plane, the decoder's YUVA
// planes (up to 16 bits each) and the deep RGBA rows they are converted into.
constexpr double kDecodeBytesPerPixel = 20;

using TDecoder = std::unique_ptr<avifDecoder, decltype(&avifDecoderDestroy)>;
using TEncoder = std::unique_ptr<avifEncoder, decltype(&avifEncoderDestroy)>;
using TImage = std::unique_ptr<avifImage, decltype(&avifImageDestroy)>;

// Results other than a missing decoder or exhausted memory are reported as corrupt data, whichever
// step of reading they come from.
[[noreturn]] void ThrowDecodeFailure(avifResult result) {
  if (result == AVIF_RESULT_NO_CODEC_AVAILABLE)
    throw TError("Cannot read AVIF: no AV1 decoder is installed");
  if (result == AVIF_RESULT_OUT_OF_MEMORY) throw TError("Out of memory reading an AVIF file");
  ThrowCorrupt(kFormat);
}

void Check(avifResult result) {
  if (result != AVIF_RESULT_OK) ThrowDecodeFailure(result);
}

// RGB rows that may belong to the library or to a bitmap. Owned must be set only after the library
// allocated them; in the direct case pixels points into the bitmap, which frees that memory
// itself.
struct TRgbPixels : avifRGBImage {
  bool Owned = false;
  ~TRgbPixels() {
    if (Owned) avifRGBImageFreePixels(this);
  }
};

// 8-bit colour without alpha converts straight into the bitmap's rows; anything else
// goes through the library's RGB(A) rows at the image's depth.
TImageBitmap Convert(const avifImage& image, bool alpha) {
  const int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
  TImageBitmap bitmap(width, height, TPixelLayout::Rgb24, TImageBitmap::TUninitialized{});
  TRgbPixels rgb{};
  // The defaults take size and depth from the image and reset the format, so they must come before
  // the format is chosen. A 10-bit image gets depth 10 here and so leaves the direct path.
  avifRGBImageSetDefaults(&rgb, &image);
  rgb.format = alpha ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_BGR;
  const bool direct = rgb.depth == 8 && !alpha;
  if (direct) {
    rgb.pixels = bitmap.Data();
    rgb.rowBytes = static_cast<std::uint32_t>(bitmap.Stride());
  } else {
    avifRGBImageAllocatePixels(&rgb);
    // From here the destructor frees the rows, also when the conversion check below throws.
    rgb.Owned = true;
  }
  Check(avifImageYUVToRGB(&image, &rgb));
  if (direct) return bitmap;
  const TInterleavedLayout layout{.Bgr = true, .Alpha = alpha, .Bits = static_cast<int>(rgb.depth)};
  for (int y = 0; y < height; ++y)
    StoreInterleavedRow(rgb.pixels + static_cast<std::size_t>(y) * rgb.rowBytes, layout, bitmap, y);
  return bitmap;
}

// The file's rotation (irot: quarter turns anticlockwise) and then mirror (imir), which
// the library reports but leaves to its caller.
struct TOrientation {
  int Turns = 0;
  int Mirror = -1;  // -1 none, 0 top and bottom exchanged, 1 left and right
};

TOrientation OrientationOf(const avifImage& image) {
  TOrientation orientation;
  // The flags tell which of the two boxes the file has; without its flag a field is ignored and
  // the default, no change, stands.
  if (image.transformFlags & AVIF_TRANSFORM_IROT) orientation.Turns = image.irot.angle & 3;
  if (image.transformFlags & AVIF_TRANSFORM_IMIR) orientation.Mirror = image.imir.mode & 1;
  return orientation;
}

// The stored pixel that lands on (x, y) of the turned and mirrored picture.
std::pair<int, int> StoredPixel(int x, int y, int width, int height, TOrientation o) {
  const bool sideways = o.Turns % 2 != 0;
  const int shownWidth = sideways ? height : width, shownHeight = sideways ? width : height;
  // The picture is turned first and mirrored second, so going back from the shown pixel undoes the
  // mirror first, in shown coordinates. For a stored 4 x 3 image with one turn, shown (0, 0) comes
  // from stored (3, 0): the top right corner moves to the top left.
  if (o.Mirror == 0) y = shownHeight - 1 - y;
  if (o.Mirror == 1) x = shownWidth - 1 - x;
  switch (o.Turns) {
    case 1:
      return {width - 1 - y, x};
    case 2:
      return {width - 1 - x, height - 1 - y};
    case 3:
      return {y, height - 1 - x};
  }
  return {x, y};
}

TImageBitmap Oriented(TImageBitmap stored, TOrientation o) {
  // An image without turn or mirror is handed back without a second bitmap being made.
  if (o.Turns == 0 && o.Mirror < 0) return stored;
  const int width = stored.Width(), height = stored.Height();
  const bool sideways = o.Turns % 2 != 0;
  // An odd number of turns swaps the sides. The 3-byte steps below rely on the Rgb24 layout that
  // Convert produces, and alpha is moved with the same coordinates as the colour.
  TImageBitmap shown(sideways ? height : width, sideways ? width : height, TPixelLayout::Rgb24,
                     TImageBitmap::TUninitialized{});
  const TImageBitmap* alpha = stored.AlphaPlane();
  for (int y = 0; y < shown.Height(); ++y) {
    std::uint8_t* out = shown.Row(y).data();
    std::uint8_t* outAlpha = alpha ? shown.Alpha().Row(y).data() : nullptr;
    for (int x = 0; x < shown.Width(); ++x) {
      const auto [sx, sy] = StoredPixel(x, y, width, height, o);
      std::memcpy(out + 3 * x, stored.Row(sy).data() + 3 * sx, 3);
      if (outAlpha) outAlpha[x] = alpha->Row(sy)[sx];
    }
  }
  return shown;
}

void Assign(std::vector<std::uint8_t>& block, const avifRWData& data) {
  // With size zero the block keeps what it held before.
  if (data.size) block.assign(data.data, data.data + data.size);
}

// AV1's quantizer runs from 0 (finest) to 63; quality 100 is the finest.
int Quantizer(int quality) {
  // Adding 50 rounds to the nearest step: quality 80 gives (20 * 63 + 50) / 100 = 13, and quality
  // 0 gives 63.
  return ((100 - std::clamp(quality, 0, 100)) * AVIF_QUANTIZER_WORST_QUALITY + 50) / 100;
}

TImage ToYuv(const TImageBitmap& image, const TIOParams& io) {
  // Settings other than 444 are written as 4:2:0.
  const avifPixelFormat format =
      io.AvifSubsampling == 444 ? AVIF_PIXEL_FORMAT_YUV444 : AVIF_PIXEL_FORMAT_YUV420;
  TImage yuv(avifImageCreate(static_cast<std::uint32_t>(image.Width()),
                             static_cast<std::uint32_t>(image.Height()), 8, format),
             avifImageDestroy);
  if (!yuv) throw TError("Out of memory writing an AVIF file");
  avifRGBImage rgb;
  avifRGBImageSetDefaults(&rgb, yuv.get());
  rgb.depth = 8;
  const bool alpha = io.WriteAlpha && image.HasAlpha();
  rgb.format = alpha ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_BGR;
  // Declared outside the branch because rgb.pixels may point into it until the conversion to YUV
  // is done.
  std::vector<std::uint8_t> pixels;
  if (image.Layout() == TPixelLayout::Rgb24 && !alpha) {
    // The library only reads from these rows.
    rgb.pixels = const_cast<std::uint8_t*>(image.Data());
    rgb.rowBytes = static_cast<std::uint32_t>(image.Stride());
  } else {
    pixels = InterleavedBgr(image, alpha);
    rgb.pixels = pixels.data();
    rgb.rowBytes = static_cast<std::uint32_t>(image.Width() * (alpha ? 4 : 3));
  }
  if (avifImageRGBToYUV(yuv.get(), &rgb) != AVIF_RESULT_OK)
    throw TError("Cannot convert the image for AVIF");
  if (!io.Metadata.IccProfile.empty())
    avifImageSetProfileICC(yuv.get(), io.Metadata.IccProfile.data(), io.Metadata.IccProfile.size());
  if (!io.Metadata.Exif.empty())
    avifImageSetMetadataExif(yuv.get(), io.Metadata.Exif.data(), io.Metadata.Exif.size());
  if (!io.Metadata.Xmp.empty())
    avifImageSetMetadataXMP(yuv.get(),
                            reinterpret_cast<const std::uint8_t*>(io.Metadata.Xmp.data()),
                            io.Metadata.Xmp.size());
  return yuv;
}

}  // namespace

TImageBitmap ReadAvif(std::span<const std::uint8_t> file, TIOParams& io,
                      const TDecodeLimits& limits) {
  TDecoder decoder(avifDecoderCreate(), avifDecoderDestroy);
  if (!decoder) throw TError("Out of memory reading an AVIF file");
  // No side limit of the library's own: the pixel rule below decides. (Its pixel count
  // limit, 16384 x 16384, stays: the AV1 decoders are bounded by it.)
  decoder->imageDimensionLimit = 0;
  // The library reads from the caller's memory without copying it, so file must stay valid as long
  // as the decoder is used.
  Check(avifDecoderSetIOMemory(decoder.get(), file.data(), file.size()));
  Check(avifDecoderParse(decoder.get()));
  // The image belongs to the decoder, so this reference is good only while the decoder lives.
  const avifImage& image = *decoder->image;
  // Parsing has given the size but decoded no pixels yet, so an image over the limit is refused
  // before the costly step.
  CheckImageSize(image.width, image.height, kFormat, limits.MaxPixels, kDecodeBytesPerPixel);
  Check(avifDecoderNextImage(decoder.get()));
  const bool alpha = decoder->alphaPresent && image.alphaPlane;
  TImageBitmap bitmap = Oriented(Convert(image, alpha), OrientationOf(image));
  io.FileType = TFileType::Avif;
  // The size is that of the turned picture, while the depth below is the file's own and not the
  // bitmap's 8 bits.
  io.Width = bitmap.Width();
  io.Height = bitmap.Height();
  io.BitsPerSample = static_cast<int>(image.depth);
  io.SamplesPerPixel = (image.yuvFormat == AVIF_PIXEL_FORMAT_YUV400 ? 1 : 3) + (alpha ? 1 : 0);
  // Subsamplings other than 4:4:4, gray included, are recorded as 420, matching the two choices
  // ToYuv has.
  io.AvifSubsampling = image.yuvFormat == AVIF_PIXEL_FORMAT_YUV444 ? 444 : 420;
  Assign(io.Metadata.IccProfile, image.icc);
  Assign(io.Metadata.Exif, image.exif);
  io.Metadata.Xmp.assign(reinterpret_cast<const char*>(image.xmp.data), image.xmp.size);
  MarkUpright(io.Metadata);  // the rotation and mirror boxes are applied above
  return bitmap;
}

void WriteAvif(const TImageBitmap& image, const TIOParams& io, std::FILE* out) {
  TImage yuv = ToYuv(image, io);
  TEncoder encoder(avifEncoderCreate(), avifEncoderDestroy);
  if (!encoder) throw TError("Out of memory writing an AVIF file");
  encoder->speed = std::clamp(io.AvifSpeed, AVIF_SPEED_SLOWEST, AVIF_SPEED_FASTEST);
  // Equal bounds pin the quantizer to one value for the whole image; alpha gets the same one as
  // colour.
  encoder->minQuantizer = encoder->maxQuantizer = Quantizer(io.AvifQuality);
  encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = Quantizer(io.AvifQuality);
  avifRWData output = AVIF_DATA_EMPTY;
  const avifResult result = avifEncoderWrite(encoder.get(), yuv.get(), &output);
  if (result == AVIF_RESULT_NO_CODEC_AVAILABLE)
    throw TError("Cannot write AVIF: no AV1 encoder is installed");
  if (result != AVIF_RESULT_OK)
    throw TError(std::string("Cannot encode the AVIF image: ") + avifResultToString(result));
  // The outcome is kept in a variable so that the encoder's buffer is freed before a short write
  // throws.
  const bool written = std::fwrite(output.data, 1, output.size, out) == output.size;
  avifRWDataFree(&output);
  if (!written) throw TError("Write Error");
}

}  // namespace tw
