#include "engine/SaveOptions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <utility>

#include "imageops/Color.h"

namespace tw {

namespace {

std::string ToLower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The TIFSettings keywords, matched exactly (letter case significant).
std::optional<TTiffCompression> TiffCompressionKeyword(const std::string& text) {
  static const std::array<std::pair<const char*, TTiffCompression>, 5> keywords{{
      {"Uncompressed", TTiffCompression::None},
      {"JPEG", TTiffCompression::Jpeg},
      {"LZW", TTiffCompression::Lzw},
      {"Huffman", TTiffCompression::CcittHuffman},
      {"RLE", TTiffCompression::PackBits},
  }};
  for (const auto& [keyword, compression] : keywords)
    if (text == keyword) return compression;
  return std::nullopt;
}

void ApplyJpeg(TIOParams& io, const TEffParams& set) {
  io.JpegQuality = set.GetInt("Quality", 80);
  io.JpegProgressive = set.GetBool("Progressive", false);
  io.JpegOptimizeHuffman = set.GetBool("Huffman", false);
  io.JpegKeepExif = set.GetBool("KeepEXIF", true);
  io.JpegSmoothing = set.GetInt("Smooth", 0);
}

void ApplyTiff(TIOParams& io, const TEffParams& set) {
  if (auto compression = TiffCompressionKeyword(set.GetStr("Compression", "Uncompressed")))
    io.TiffCompression = *compression;
  io.TiffJpegQuality = set.GetInt("JPEGQuality", 80);
}

void ApplyGif(TIOParams& io, const TEffParams& set) {
  io.GifInterlaced = set.GetBool("Interlaced", false);
  io.SamplesPerPixel = 1;
  io.BitsPerSample = set.GetInt("ColorBit", 8);
}

// BMP and PCX: 24 gives 3 x 8, 8 gives 1 x 8, 4 gives 1 x 4, 1 gives 1 x 1.
void ApplyPaletteFormat(TIOParams& io, const TEffParams& set, int& compression) {
  compression = set.GetInt("Compression", 0);
  const int colorBit = set.GetInt("ColorBit", 24);
  io.SamplesPerPixel = colorBit > 8 ? 3 : 1;
  io.BitsPerSample = colorBit / io.SamplesPerPixel;
}

void ApplyPng(TIOParams& io, const TEffParams& set) {
  io.PngCompression = set.GetInt("Compression", 7);
  io.PngFilter = set.GetInt("Filter", 0);
  io.PngInterlaced = set.GetBool("Interlaced", false);
  const TRGBTriple background = ColorToRGBTriple(set.GetInt("BckCol", clWhite));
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
