#include "imageio/gif/GifCodec.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "imageio/CodecSupport.h"
#include "imageio/PixelBits.h"
#include "imageio/quantize/ColorQuantizer.h"
#include "platform/Error.h"

namespace tw {

namespace {

constexpr char kFormat[] = "GIF";
constexpr int kMaxGifSide = 65535;

// Interlaced frames store rows in four passes: every 8th row from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1.
constexpr std::array<int, 4> kPassStart{0, 4, 2, 1};
constexpr std::array<int, 4> kPassStep{8, 8, 4, 2};

// Calls visit with each row of a frame in the order the file stores the rows.
template <typename Visit>
void ForEachStoredRow(int height, bool interlaced, Visit visit) {
  if (!interlaced) {
    for (int y = 0; y < height; ++y) visit(y);
    return;
  }
  for (std::size_t pass = 0; pass < kPassStart.size(); ++pass)
    for (int y = kPassStart[pass]; y < height; y += kPassStep[pass]) visit(y);
}

struct TGifSource {
  std::span<const std::uint8_t> Data;
  std::size_t Offset = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
  auto* source = static_cast<TGifSource*>(gif->UserData);
  const std::size_t count =
      std::min<std::size_t>(std::max(length, 0), source->Data.size() - source->Offset);
  std::memcpy(out, source->Data.data() + source->Offset, count);
  source->Offset += count;
  return static_cast<int>(count);
}

int WriteToFile(GifFileType* gif, const GifByteType* data, int length) {
  return static_cast<int>(std::fwrite(data, 1, static_cast<std::size_t>(length),
                                      static_cast<std::FILE*>(gif->UserData)));
}

struct TGifReader {
  GifFileType* Gif = nullptr;
  TGifReader() = default;
  TGifReader(const TGifReader&) = delete;
  TGifReader& operator=(const TGifReader&) = delete;
  ~TGifReader() {
    int error = 0;
    if (Gif) DGifCloseFile(Gif, &error);
  }
};

struct TGifWriter {
  GifFileType* Gif = nullptr;
  TGifWriter() = default;
  TGifWriter(const TGifWriter&) = delete;
  TGifWriter& operator=(const TGifWriter&) = delete;
  ~TGifWriter() {
    int error = 0;
    if (Gif) EGifCloseFile(Gif, &error);
  }
  // Writes the trailer and closes; false when that failed.
  bool Close() {
    int error = 0;
    const bool closed = EGifCloseFile(Gif, &error) == GIF_OK;
    Gif = nullptr;
    return closed;
  }
};

struct TColorMap {
  ColorMapObject* Map = nullptr;
  explicit TColorMap(ColorMapObject* map) : Map(map) {}
  TColorMap(const TColorMap&) = delete;
  TColorMap& operator=(const TColorMap&) = delete;
  ~TColorMap() { GifFreeMapObject(Map); }
};

// Reads records up to the first image descriptor; returns the transparent index of the
// graphic control block before it, or NO_TRANSPARENT_COLOR.
int SkipToFirstImage(GifFileType* gif) {
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) != GIF_OK) ThrowCorrupt(kFormat);
    if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) != GIF_OK) ThrowCorrupt(kFormat);
      return transparent;
    }
    if (type != EXTENSION_RECORD_TYPE) ThrowCorrupt(kFormat);  // a file without a frame
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK) ThrowCorrupt(kFormat);
    if (code == GRAPHICS_EXT_FUNC_CODE && block) {
      GraphicsControlBlock control{};
      if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
        transparent = control.TransparentColor;
    }
    while (block)
      if (DGifGetExtensionNext(gif, &block) != GIF_OK) ThrowCorrupt(kFormat);
  }
}

TRgb8 Entry(const ColorMapObject* map, int index) {
  if (index < 0 || index >= map->ColorCount) return {};  // out of range shows black
  const GifColorType& c = map->Colors[index];
  return {c.Red, c.Green, c.Blue};
}

struct TFrame {
  int Left, Top, Width, Height;
  bool Interlaced;
  const ColorMapObject* Map;
  int Transparent;
  std::size_t DataBytes;  // what the file holds from the frame's data on
};

bool Covers(const TFrame& frame, int width, int height) {
  return frame.Left == 0 && frame.Top == 0 && frame.Width == width && frame.Height == height;
}

bool IsBilevelFrame(const TFrame& frame, int width, int height) {
  return frame.Map->ColorCount == 2 && frame.Transparent == NO_TRANSPARENT_COLOR &&
         Covers(frame, width, height) && IsBlackWhitePair(Entry(frame.Map, 0), Entry(frame.Map, 1));
}

void StoreLine(const std::vector<GifPixelType>& line, const TFrame& frame, TImageBitmap& bitmap,
               int y) {
  std::uint8_t* out = bitmap.Row(frame.Top + y).data();
  if (bitmap.Layout() == TPixelLayout::Bits1) {
    const GifPixelType white = Entry(frame.Map, 1).R == 255 ? 1 : 0;
    for (int x = 0; x < frame.Width; ++x)
      if (line[x] == white) SetBit(out, x, true);
    return;
  }
  std::uint8_t* alpha =
      bitmap.HasAlpha() ? bitmap.Alpha().Row(frame.Top + y).data() + frame.Left : nullptr;
  out += 3 * static_cast<std::size_t>(frame.Left);
  for (int x = 0; x < frame.Width; ++x, out += 3) {
    const TRgb8 c = Entry(frame.Map, line[x]);
    out[0] = c.B;
    out[1] = c.G;
    out[2] = c.R;
    if (alpha) alpha[x] = line[x] == frame.Transparent ? 0 : 255;
  }
}

// The logical screen holds the frame; a screen smaller than the frame is widened.
TImageBitmap DecodeFrame(GifFileType* gif, const TFrame& frame, TIOParams& io,
                         std::uint64_t maxPixels) {
  if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0)
    ThrowCorrupt(kFormat);
  const int width = std::max<int>(gif->SWidth, frame.Left + frame.Width);
  const int height = std::max<int>(gif->SHeight, frame.Top + frame.Height);
  CheckImageSize(width, height, kFormat, maxPixels, 4);  // colour and alpha
  // LZW strings grow by one pixel a code between clear codes, so a byte of data makes a
  // few thousand pixels at most: the data must be able to fill the frame.
  constexpr std::uint64_t kMaxPixelsPerByte = 4096;
  if (frame.DataBytes * kMaxPixelsPerByte <
      static_cast<std::uint64_t>(frame.Width) * static_cast<std::uint64_t>(frame.Height))
    ThrowCorrupt(kFormat);
  io.FileType = TFileType::Gif;
  io.Width = width;
  io.Height = height;
  io.BitsPerSample = frame.Map->BitsPerPixel;
  io.SamplesPerPixel = 1;
  io.GifInterlaced = frame.Interlaced;
  const bool bilevel = IsBilevelFrame(frame, width, height);
  const bool alpha =
      !bilevel && (frame.Transparent != NO_TRANSPARENT_COLOR || !Covers(frame, width, height));
  // A colour frame covering the screen writes every byte, row by row as its data arrives:
  // a header claiming more than the data holds costs only the rows the data makes.
  TImageBitmap bitmap =
      bilevel || alpha
          ? TImageBitmap(width, height, bilevel ? TPixelLayout::Bits1 : TPixelLayout::Rgb24)
          : TImageBitmap(width, height, TPixelLayout::Rgb24, TImageBitmap::TUninitialized{});
  if (alpha) bitmap.Alpha().Fill(0, 0, 0);  // what the frame leaves uncovered is transparent
  std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
  ForEachStoredRow(frame.Height, frame.Interlaced, [&](int y) {
    if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK) ThrowCorrupt(kFormat);
    StoreLine(line, frame, bitmap, y);
  });
  return bitmap;
}

int PaletteBits(const TIOParams& io) {
  return std::clamp(io.BitsPerSample, 1, 8);
}

// The palette padded with black to the full 2^bits entries a GIF stores.
std::vector<GifColorType> GifPalette(const TPalettedImage& paletted, int bits) {
  std::vector<GifColorType> colors(std::size_t{1} << bits, GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < paletted.Palette.size() && i < colors.size(); ++i)
    colors[i] = {paletted.Palette[i].R, paletted.Palette[i].G, paletted.Palette[i].B};
  return colors;
}

// Alpha below this is written as the transparent colour.
constexpr std::uint8_t kOpaqueFrom = 128;

// The image's colours with every transparent pixel painted in the first opaque pixel's
// colour, so that transparency takes no share of the palette.
TImageBitmap OpaqueColors(const TImageBitmap& image) {
  const TImageBitmap& alpha = *image.AlphaPlane();
  const auto width = static_cast<std::size_t>(image.Width());
  TImageBitmap colors(image.Width(), image.Height(), TPixelLayout::Rgb24);
  TColorRows rows(image, false);
  for (int y = 0; y < image.Height(); ++y)
    std::memcpy(colors.Row(y).data(), rows.Row(y), 3 * width);
  std::array<std::uint8_t, 3> fill{};
  bool found = false;
  for (int y = 0; y < image.Height() && !found; ++y)
    for (std::size_t x = 0; x < width && !found; ++x)
      if ((found = alpha.Row(y)[x] >= kOpaqueFrom))
        std::memcpy(fill.data(), colors.Row(y).data() + 3 * x, 3);
  for (int y = 0; y < image.Height(); ++y)
    for (std::size_t x = 0; x < width; ++x)
      if (alpha.Row(y)[x] < kOpaqueFrom) std::memcpy(colors.Row(y).data() + 3 * x, fill.data(), 3);
  return colors;
}

// The palette image to write: with alpha, the colours take all entries but the last,
// which the transparent pixels take.
TPalettedImage PaletteImage(const TImageBitmap& image, int bits, bool alpha) {
  if (!alpha) return QuantizeColors(image, 1 << bits, true);
  TPalettedImage paletted = QuantizeColors(OpaqueColors(image), (1 << bits) - 1, true);
  const std::uint8_t transparent = static_cast<std::uint8_t>((1 << bits) - 1);
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* a = image.AlphaPlane()->Row(y).data();
    std::uint8_t* indices = paletted.Indices.data() + static_cast<std::size_t>(y) * image.Width();
    for (int x = 0; x < image.Width(); ++x)
      if (a[x] < kOpaqueFrom) indices[x] = transparent;
  }
  return paletted;
}

bool PutTransparentIndex(GifFileType* gif, int index) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSAL_UNSPECIFIED;
  control.TransparentColor = index;
  GifByteType block[4];
  const std::size_t length = EGifGCBToExtension(&control, block);
  return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), block) == GIF_OK;
}

[[noreturn]] void ThrowWriteError(int error) {
  throw TError(std::string("Cannot write GIF data: ") + GifErrorString(error));
}

}  // namespace

bool LooksLikeGif(std::span<const std::uint8_t> head) {
  return head.size() >= 6 &&
         (std::memcmp(head.data(), "GIF87a", 6) == 0 || std::memcmp(head.data(), "GIF89a", 6) == 0);
}

TImageBitmap ReadGif(std::span<const std::uint8_t> file, TIOParams& io,
                     const TDecodeLimits& limits) {
  TGifSource source{file};
  TGifReader reader;
  int error = 0;
  reader.Gif = DGifOpen(&source, ReadFromMemory, &error);
  if (!reader.Gif) ThrowCorrupt(kFormat);
  GifFileType* gif = reader.Gif;
  const int transparent = SkipToFirstImage(gif);
  const GifImageDesc& desc = gif->Image;
  const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  if (!map || map->ColorCount <= 0) ThrowCorrupt(kFormat);
  const TFrame frame{desc.Left,      desc.Top, desc.Width,  desc.Height,
                     desc.Interlace, map,      transparent, file.size() - source.Offset};
  return DecodeFrame(gif, frame, io, limits.MaxPixels);
}

void WriteGif(const TImageBitmap& image, const TIOParams& io, std::FILE* out) {
  if (image.Empty()) throw TError("Cannot save an empty image");
  if (image.Width() > kMaxGifSide || image.Height() > kMaxGifSide)
    throw TError("GIF images cannot be larger than 65535 x 65535 pixels");
  const bool alpha = io.WriteAlpha && image.HasAlpha();
  // Transparency needs an entry of its own beside at least one colour.
  const int bits = alpha ? std::max(PaletteBits(io), 2) : PaletteBits(io);
  TPalettedImage paletted = PaletteImage(image, bits, alpha);
  std::vector<GifColorType> colors = GifPalette(paletted, bits);
  TColorMap map(GifMakeMapObject(static_cast<int>(colors.size()), colors.data()));
  if (!map.Map) throw TError("Out of memory writing a GIF file");

  TGifWriter writer;
  int error = 0;
  writer.Gif = EGifOpen(out, WriteToFile, &error);
  if (!writer.Gif) ThrowWriteError(error);
  GifFileType* gif = writer.Gif;
  if (alpha) EGifSetGifVersion(gif, true);
  if (EGifPutScreenDesc(gif, image.Width(), image.Height(), bits, 0, map.Map) != GIF_OK ||
      (alpha && !PutTransparentIndex(gif, (1 << bits) - 1)) ||
      EGifPutImageDesc(gif, 0, 0, image.Width(), image.Height(), io.GifInterlaced, nullptr) !=
          GIF_OK)
    ThrowWriteError(gif->Error);
  ForEachStoredRow(image.Height(), io.GifInterlaced, [&](int y) {
    GifPixelType* row = paletted.Indices.data() + static_cast<std::size_t>(y) * image.Width();
    if (EGifPutLine(gif, row, image.Width()) != GIF_OK) ThrowWriteError(gif->Error);
  });
  if (!writer.Close()) throw TError("Cannot write GIF data");
}

}  // namespace tw
