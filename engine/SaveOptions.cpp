#include "engine/SaveOptions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

#include "engine/ParamTable.h"
#include "imageops/Color.h"

namespace tw {

namespace {

std::string ToLower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The compression of each TIFSettings keyword, in the order of the key's choices.
constexpr std::array<TTiffCompression, TiffOptionKeys::CompressionChoices.size()> TiffCompressions{
    TTiffCompression::None, TTiffCompression::Jpeg, TTiffCompression::Lzw,
    TTiffCompression::CcittHuffman, TTiffCompression::PackBits};

void ApplyJpeg(TIOParams& io, const TEffParams& set) {
  namespace key = JpegOptionKeys;
  io.JpegQuality = key::Quality.ReadInt(set);
  io.JpegProgressive = key::Progressive.ReadBool(set);
  io.JpegOptimizeHuffman = key::Huffman.ReadBool(set);
  io.JpegKeepExif = key::KeepEXIF.ReadBool(set);
  io.JpegSmoothing = key::Smooth.ReadInt(set);
}

// A keyword other than the listed ones (matched exactly) keeps the loaded compression.
void ApplyTiff(TIOParams& io, const TEffParams& set) {
  namespace key = TiffOptionKeys;
  int keyword = key::Compression.ChoiceIndex(key::Compression.ReadText(set));
  if (keyword >= 0) io.TiffCompression = TiffCompressions[keyword];
  io.TiffJpegQuality = key::JPEGQuality.ReadInt(set);
}

void ApplyGif(TIOParams& io, const TEffParams& set) {
  io.GifInterlaced = GifOptionKeys::Interlaced.ReadBool(set);
  io.SamplesPerPixel = 1;
  io.BitsPerSample = GifOptionKeys::ColorBit.ReadInt(set);
}

// BMP and PCX: 24 gives 3 x 8, 8 gives 1 x 8, 4 gives 1 x 4, 1 gives 1 x 1.
void ApplyPaletteFormat(TIOParams& io, const TEffParams& set, int& compression) {
  compression = PaletteOptionKeys::Compression.ReadInt(set);
  const int colorBit = PaletteOptionKeys::ColorBit.ReadInt(set);
  io.SamplesPerPixel = colorBit > 8 ? 3 : 1;
  io.BitsPerSample = colorBit / io.SamplesPerPixel;
}

void ApplyPng(TIOParams& io, const TEffParams& set) {
  namespace key = PngOptionKeys;
  io.PngCompression = key::Compression.ReadInt(set);
  io.PngFilter = key::Filter.ReadInt(set);
  io.PngInterlaced = key::Interlaced.ReadBool(set);
  const TRGBTriple background = ColorToRGBTriple(key::BckCol.ReadInt(set));
  io.PngBackground = TRgb8{background.r, background.g, background.b};
}

}  // namespace

bool IsSupportedExt(std::string_view extension) {
  static constexpr std::array<std::string_view, 8> supported{".jpg", ".jpeg", ".tif", ".tiff",
                                                             ".bmp", ".gif",  ".pcx", ".png"};
  const std::string lower = ToLower(extension);
  return std::find(supported.begin(), supported.end(), lower) != supported.end();
}

void ApplySaveOptions(const TProcessor& processor, TIOParams& io, std::string_view extension) {
  io.BitsPerSample = 8;
  io.SamplesPerPixel = 3;
  if (extension == ".jpg" || extension == ".jpeg")
    ApplyJpeg(io, processor.JPEGSettings);
  else if (extension == ".tif" || extension == ".tiff")
    ApplyTiff(io, processor.TIFSettings);
  else if (extension == ".gif")
    ApplyGif(io, processor.GIFSettings);
  else if (extension == ".bmp")
    ApplyPaletteFormat(io, processor.BMPSettings, io.BmpCompression);
  else if (extension == ".pcx")
    ApplyPaletteFormat(io, processor.PCXSettings, io.PcxCompression);
  else if (extension == ".png")
    ApplyPng(io, processor.PNGSettings);
}

}  // namespace tw
