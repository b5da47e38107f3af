#pragma once
// What the loader recorded about a file and what the saver writes: the file type, the
// metadata blocks kept for writing back, and every per-format save parameter.
//
// The loader fills the fields it can learn from the source (type, size, depth,
// resolution, metadata, and per format: progressive JPEG, PNG interlace and background,
// TIFF compression, GIF interlace, BMP/PCX compression); the engine's save options then
// overwrite the fields its option table sets, and the saver writes what stands here.
#include <cstdint>
#include <optional>

#include "imageio/metadata/ImageMetadata.h"

namespace tw {

enum class TFileType : std::uint8_t {
  None,
  Jpeg,
  Png,
  Tiff,
  Gif,
  Bmp,
  Pcx,
  Jpeg2000,
  Heif,
  Webp,
  Avif,
};

// TIFF compression schemes the loader recognises and the saver can write. CCITT schemes
// need a bilevel picture: the saver reduces colour images to 1 bit first.
enum class TTiffCompression : std::uint8_t {
  None,
  Lzw,
  Jpeg,
  Deflate,
  PackBits,
  CcittHuffman,  // CCITT modified Huffman (one-dimensional run lengths)
  CcittFax3,
  CcittFax4,
};

struct TRgb8 {
  std::uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const TRgb8&, const TRgb8&) = default;
};

struct TIOParams {
  TFileType FileType = TFileType::None;
  int Width = 0;
  int Height = 0;
  // Loaded: the bitmap was decoded at a reduced scale, smaller than Width × Height.
  bool ReducedOnLoad = false;
  // Loaded: the source's depth. Saved: the depth to write where the format has a choice
  // (GIF: 1 sample of 1..8 bits; BMP, PCX: 1x1, 1x4, 1x8 or 3x8); 8 x 3 is 24-bit colour.
  int BitsPerSample = 8;
  int SamplesPerPixel = 3;
  double DpiX = 0;  // 0: unknown
  double DpiY = 0;

  // Loaded: what the file told about the photo. Saved: written back as far as the format
  // holds it, after the saver applied the two rules below and matched the pixel size.
  TImageMetadata Metadata;
  bool KeepMetadata = true;  // false: only the colour profile is written
  bool StripGps = false;     // true: the GPS position is left out

  // JPEG
  int JpegQuality = 80;          // 1..100
  bool JpegProgressive = false;  // loaded: the source was progressive
  bool JpegOptimizeHuffman = false;
  int JpegSmoothing = 0;  // 0..100

  // PNG
  int PngCompression = 7;      // deflate level 0..9
  int PngFilter = -1;          // 0 None, 1 Sub, 2 Paeth; anything else: the encoder's default
  bool PngInterlaced = false;  // loaded: the source was Adam7-interlaced
  std::optional<TRgb8> PngBackground;  // the background chunk (bKGD)

  // TIFF
  TTiffCompression TiffCompression = TTiffCompression::None;  // loaded: the source's
  int TiffJpegQuality = 80;

  // GIF
  bool GifInterlaced = false;  // loaded: the first frame was interlaced

  // BMP and PCX: 0 uncompressed, 1 RLE (where the format allows it for the depth).
  int BmpCompression = 0;
  int PcxCompression = 0;

  // WebP: lossy at WebpQuality (0..100) unless WebpLossless; WebpMethod is the effort,
  // 0 fastest to 6 smallest.
  int WebpQuality = 80;
  bool WebpLossless = false;
  int WebpMethod = 4;

  // AVIF: AvifQuality 0..100 (100 is the finest quantizer), AvifSpeed 0 slowest and
  // smallest to 10 fastest, AvifSubsampling 420 or 444 (chroma at half or full size).
  int AvifQuality = 60;
  int AvifSpeed = 6;
  int AvifSubsampling = 420;

  // What an in-place rewrite keeps of the source beyond the options above (see
  // imageio/LoadedOptions.h). JPEG: the luma sampling factors the loader found (2 x 2 is
  // 4:2:0, 2 x 1 is 4:2:2, 1 x 1 is 4:4:4; chroma is always 1 x 1); the loader also sets
  // JpegQuality to the quality its quantisation tables were made with.
  int JpegSamplingH = 2;
  int JpegSamplingV = 2;
  // Write the alpha plane where the format holds one (PNG, TIFF as unassociated alpha;
  // GIF as its transparent colour for alpha below 128) instead of leaving it out.
  bool WriteAlpha = false;
};

}  // namespace tw
