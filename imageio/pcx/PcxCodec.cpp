/*
 * Decodes PCX files to bitmaps and encodes bitmaps as PCX. Reading parses the header and any
 * trailing palette into a TPcxInfo, checks the size and data length, and only then allocates; a
 * scan line reader undoes the run lengths, and each line is expanded through the palette or
 * interleaved from its colour planes. Writing goes the other way: the depth picks a plane layout,
 * a line source quantizes the picture up front so that the header can hold its colours, and lines
 * are filled, encoded and written one by one. An 8-bit file ends with its 256-colour palette.
 */
#include "imageio/pcx/PcxCodec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "imageio/CodecSupport.h"
#include "imageio/PixelBits.h"
#include "imageio/quantize/PaletteCodecSupport.h"
#include "platform/Error.h"

namespace tw {

namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::uint8_t kManufacturer = 0x0A;
constexpr std::uint8_t kVersionWithPalette = 5;
constexpr std::uint8_t kVersionDefaultPalette = 3;
constexpr std::uint8_t kPaletteMarker = 0x0C;
// The header's palette kind (offset 68): 1 colour or black and white, 2 gray scale.
constexpr std::uint16_t kGrayPaletteInfo = 2;
// The marker byte and 256 RGB triples, 769 bytes at the very end of the file.
constexpr std::size_t kTrailerSize = 1 + 256 * 3;
// A byte with both top bits set is a run count, held in its low six bits; the byte after it is the
// value to repeat.
constexpr std::uint8_t kRunFlag = 0xC0;
constexpr int kMaxRun = 0x3F;
constexpr int kMaxDimension = 65535;

constexpr std::string_view kFormat = "PCX";

// The 16 colours of an EGA card, for files that store no palette of their own.
constexpr std::array<TPaletteEntry, 16> kEgaPalette{{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

// What ParseHeader learns about a file. Data is a view into the caller's bytes, so an info must
// not outlive the file buffer it was parsed from.
struct TPcxInfo {
  int Version = 0;
  bool Rle = true;
  int BitsPerPlane = 0;
  int Planes = 0;
  std::int64_t Width = 0;
  std::int64_t Height = 0;
  // Stored bytes of one plane of one line, padding included; the distance from one plane to the
  // next.
  std::size_t BytesPerLine = 0;
  int DpiX = 0;
  int DpiY = 0;
  std::vector<TPaletteEntry> Palette;  // empty for 24-bit
  std::span<const std::uint8_t> Data;  // the encoded scan lines

  int BitsPerPixel() const { return BitsPerPlane * Planes; }
  std::size_t ScanLineBytes() const { return BytesPerLine * static_cast<std::size_t>(Planes); }
};

std::vector<TPaletteEntry> ReadColors(const std::uint8_t* p, std::size_t count) {
  std::vector<TPaletteEntry> colors(count);
  for (std::size_t i = 0; i < count; ++i) colors[i] = {p[3 * i], p[3 * i + 1], p[3 * i + 2]};
  return colors;
}

std::vector<TPaletteEntry> GrayRamp() {
  std::vector<TPaletteEntry> ramp(256);
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    ramp[i] = {v, v, v};
  }
  return ramp;
}

// Monochrome files are black and white whatever their header palette holds, except that
// a header palette of white then black inverts them.
std::vector<TPaletteEntry> MonochromePalette(const std::uint8_t* header) {
  const TPaletteEntry black{0, 0, 0}, white{255, 255, 255};
  std::vector<TPaletteEntry> stored = ReadColors(header + 16, 2);
  if (stored[0] == white && stored[1] == black) return stored;
  return {black, white};
}

// The accepted depths are 1 to 4 planes of one bit, one plane of 4 or 8 bits, and three planes of
// 8 bits. Two bits per plane passes LooksLikePcx but is refused here.
bool IsSupportedLayout(int bitsPerPlane, int planes) {
  return (bitsPerPlane == 1 && planes >= 1 && planes <= 4) || (bitsPerPlane == 4 && planes == 1) ||
         (bitsPerPlane == 8 && (planes == 1 || planes == 3));
}

TPcxInfo ParseHeader(std::span<const std::uint8_t> file) {
  // The size check comes first because the fixed offsets below reach up to byte 69.
  if (file.size() < kHeaderSize || !LooksLikePcx(file)) ThrowCorrupt(kFormat);
  const std::uint8_t* h = file.data();
  TPcxInfo info;
  info.Version = h[1];
  info.Rle = h[2] == 1;
  info.BitsPerPlane = h[3];
  info.Planes = h[65];
  const int xMin = LoadLe16(h + 4), yMin = LoadLe16(h + 6);
  const int xMax = LoadLe16(h + 8), yMax = LoadLe16(h + 10);
  if (xMax < xMin || yMax < yMin) ThrowCorrupt(kFormat);
  // The corners are inclusive: xMin 0 and xMax 639 give a width of 640, and equal corners give one
  // pixel.
  info.Width = xMax - xMin + 1;
  info.Height = yMax - yMin + 1;
  info.DpiX = LoadLe16(h + 12);
  info.DpiY = LoadLe16(h + 14);
  info.BytesPerLine = LoadLe16(h + 66);
  if (!IsSupportedLayout(info.BitsPerPlane, info.Planes))
    throw TError("Unsupported PCX format (" + std::to_string(info.Planes) + " planes of " +
                 std::to_string(info.BitsPerPlane) + " bits)");
  // Lines may be padded but never shorter than their pixels: 10 pixels of one bit need (10 + 7) /
  // 8 = 2 bytes. The decoders index by width within each plane and rely on this.
  if (info.BytesPerLine < static_cast<std::size_t>((info.Width * info.BitsPerPlane + 7) / 8))
    ThrowCorrupt(kFormat);

  std::span<const std::uint8_t> data = file.subspan(kHeaderSize);
  // At 24 bits none of the branches below applies and Palette stays empty, which is how ReadPcx
  // recognises true colour.
  const int bits = info.BitsPerPixel();
  if (bits == 1) {
    info.Palette = MonochromePalette(h);
  } else if (bits <= 4) {
    info.Palette = info.Version == kVersionDefaultPalette
                       ? std::vector<TPaletteEntry>(kEgaPalette.begin(), kEgaPalette.end())
                       : ReadColors(h + 16, 16);
  } else if (bits == 8) {
    // The palette is found by counting back from the end of the file, so it counts as present only
    // when the marker sits exactly 769 bytes before the end.
    const bool trailer =
        data.size() >= kTrailerSize && data[data.size() - kTrailerSize] == kPaletteMarker;
    if (trailer) {
      info.Palette = ReadColors(data.data() + data.size() - kTrailerSize + 1, 256);
      // The palette bytes are cut off so that neither the length check nor the reader takes them
      // for scan lines.
      data = data.first(data.size() - kTrailerSize);
    } else if (h[1] < kVersionWithPalette || LoadLe16(h + 68) == kGrayPaletteInfo) {
      info.Palette = GrayRamp();  // gray-scale files carry no palette
    } else {
      ThrowCorrupt(kFormat);  // a colour file whose palette is missing or cut short
    }
  }
  info.Data = data;
  return info;
}

// Before allocating: even at the longest run per two bytes, the data must be able to
// produce every scan line.
void CheckDataLength(const TPcxInfo& info) {
  const std::uint64_t needed =
      static_cast<std::uint64_t>(info.ScanLineBytes()) * static_cast<std::uint64_t>(info.Height);
  const std::uint64_t available = info.Data.size();
  // Two bytes yield at most 63 and an odd last byte at most one: 101 encoded bytes can produce no
  // more than 50 * 63 + 1 = 3151.
  const std::uint64_t producible = info.Rle ? available / 2 * kMaxRun + available % 2 : available;
  if (producible < needed) ThrowCorrupt(kFormat);
}

// Hands out decoded scan lines; runs may continue from one line into the next.
class TScanLineReader {
 public:
  explicit TScanLineReader(const TPcxInfo& info)
      : data_(info.Data), rle_(info.Rle), line_(info.ScanLineBytes()) {}

  // Returns the next line, all its planes in a row. For run-length data the span is the reader's
  // own buffer, overwritten by the next call; for raw data it points into the file.
  std::span<const std::uint8_t> Next() {
    if (!rle_) {  // CheckDataLength made sure every line is there
      std::span<const std::uint8_t> line = data_.subspan(pos_, line_.size());
      pos_ += line_.size();
      return line;
    }
    std::size_t filled = 0;
    while (filled < line_.size()) {
      if (runLeft_ == 0) {
        // CheckDataLength only rules out the hopeless cases, so data with short runs can still end
        // early and is caught here.
        if (pos_ >= data_.size()) ThrowCorrupt(kFormat);
        const std::uint8_t byte = data_[pos_++];
        if ((byte & kRunFlag) != kRunFlag) {
          line_[filled++] = byte;
          continue;
        }
        if (pos_ >= data_.size()) ThrowCorrupt(kFormat);
        // The bytes C5 20 give five times 20, and C1 C8 gives a single C8, a value that could not
        // be stored bare.
        runLeft_ = byte & kMaxRun;  // a run of zero is legal and produces nothing
        runValue_ = data_[pos_++];
      }
      // A run longer than the rest of the line is split: with 10 bytes to fill and a run of 15, 10
      // go here and 5 stay in runLeft_ for the next call.
      const std::size_t n = std::min<std::size_t>(runLeft_, line_.size() - filled);
      std::fill_n(line_.begin() + filled, n, runValue_);
      filled += n;
      runLeft_ -= static_cast<int>(n);
    }
    return line_;
  }

 private:
  std::span<const std::uint8_t> data_;
  bool rle_;
  std::vector<std::uint8_t> line_;
  std::size_t pos_ = 0;
  int runLeft_ = 0;
  std::uint8_t runValue_ = 0;
};

// Palette indices of one scan line: bit planes combine into one index per pixel, the
// lowest plane giving the lowest bit; a single 4- or 8-bit plane holds packed indices.
void LineToIndices(const TPcxInfo& info, std::span<const std::uint8_t> line,
                   std::span<std::uint8_t> indices) {
  if (info.BitsPerPlane == 8) {
    // The size of indices is the picture's width, so padding at the end of the line is left
    // behind.
    std::copy_n(line.begin(), indices.size(), indices.begin());
    return;
  }
  if (info.BitsPerPlane == 4) {
    // The left pixel of each pair is in the high half: 3A gives the indices 3 and 10.
    for (std::size_t x = 0; x < indices.size(); ++x)
      indices[x] = x % 2 ? line[x / 2] & 0x0F : line[x / 2] >> 4;
    return;
  }
  // A pixel whose bit is set in planes 0 and 2 gets index 1 + 4 = 5.
  for (std::size_t x = 0; x < indices.size(); ++x) {
    std::uint8_t index = 0;
    for (int p = 0; p < info.Planes; ++p)
      if (GetBit(line.data() + p * info.BytesPerLine, x)) index |= 1 << p;
    indices[x] = index;
  }
}

void DecodePaletted(const TPcxInfo& info, TImageBitmap& image) {
  // Must be built with the same arguments as the expander in ReadPcx, whose layout the image was
  // allocated with.
  const TPaletteExpander expander(info.Palette, true);
  TScanLineReader reader(info);
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(info.Width));
  for (int y = 0; y < image.Height(); ++y) {
    LineToIndices(info, reader.Next(), indices);
    expander.ExpandRow(indices, image.Row(y));
  }
}

void DecodeTrueColor(const TPcxInfo& info, TImageBitmap& image) {
  TScanLineReader reader(info);
  const std::size_t planeBytes = info.BytesPerLine;
  for (int y = 0; y < image.Height(); ++y) {
    std::span<const std::uint8_t> line = reader.Next();
    std::uint8_t* out = image.Row(y).data();
    for (int x = 0; x < image.Width(); ++x, out += 3) {
      // The file stores red, green and blue planes in that order; the bitmap wants blue first.
      out[0] = line[2 * planeBytes + x];
      out[1] = line[planeBytes + x];
      out[2] = line[x];
    }
  }
}

void RecordParams(const TPcxInfo& info, const TImageBitmap& image, TIOParams& io) {
  io.FileType = TFileType::Pcx;
  io.PcxCompression = info.Rle ? 1 : 0;
  io.Width = image.Width();
  io.Height = image.Height();
  const bool trueColor = info.BitsPerPixel() == 24;
  io.SamplesPerPixel = trueColor ? 3 : 1;
  // Planes count towards the depth: four planes of one bit are recorded as 4 bits per sample.
  io.BitsPerSample = trueColor ? 8 : info.BitsPerPixel();
  io.DpiX = info.DpiX;
  io.DpiY = info.DpiY;
}

// ---- writing ----

std::uint16_t DpiField(double dpi) {
  // Rounded to the nearest whole number and capped at the 16-bit field: 71.6 becomes 72 and 70000
  // becomes 65535. Zero or a negative density is stored as 0.
  return dpi > 0 ? static_cast<std::uint16_t>(std::min(std::lround(dpi), 65535L)) : 0;
}

// How each depth is stored: bits per plane and planes.
struct TPcxLayout {
  int BitsPerPlane;
  int Planes;
};

TPcxLayout LayoutFor(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1:
      return {1, 1};
    case 4:
      return {1, 4};  // four bit planes, as EGA software expects
    case 8:
      return {8, 1};
    case 24:
      return {8, 3};
  }
  throw TError("Unsupported PCX bit depth (" + std::to_string(bitsPerPixel) + " bits per pixel)");
}

// Builds the header by appending, so the order and width of each field decide its offset; they
// must match the offsets ParseHeader reads. The first four bytes are followed by the window at 4,
// density at 12, colours at 16, planes at 65, bytes per line at 66 and palette kind at 68.
std::vector<std::uint8_t> Header(const TImageBitmap& image, TPcxLayout layout, bool rle,
                                 std::size_t bytesPerLine, const std::vector<TPaletteEntry>& colors,
                                 double dpiX, double dpiY) {
  std::vector<std::uint8_t> h{kManufacturer, kVersionWithPalette, static_cast<std::uint8_t>(rle),
                              static_cast<std::uint8_t>(layout.BitsPerPlane)};
  // The window starts at 0, 0 and its far corner is inclusive, so 640 x 480 stores 639 and 479.
  for (std::uint32_t v : {0u, 0u, static_cast<std::uint32_t>(image.Width() - 1),
                          static_cast<std::uint32_t>(image.Height() - 1)})
    AppendLe16(h, v);
  AppendLe16(h, DpiField(dpiX));
  AppendLe16(h, DpiField(dpiY));
  // All 16 entries are written even for a smaller or empty palette, because the fields after them
  // sit at fixed offsets.
  for (std::size_t i = 0; i < 16; ++i) {  // header palette: the first 16 colours
    const TPaletteEntry c = PaletteAt(colors, i);
    h.insert(h.end(), {c.R, c.G, c.B});
  }
  h.push_back(0);
  h.push_back(static_cast<std::uint8_t>(layout.Planes));
  AppendLe16(h, static_cast<std::uint32_t>(bytesPerLine));
  AppendLe16(h, 1);  // colour palette
  h.resize(kHeaderSize, 0);
  return h;
}

// One plane's bytes, run-length encoded: runs of up to 63, and any byte that looks like a
// run count stored as a run of one.
void EncodePlane(std::span<const std::uint8_t> plane, std::vector<std::uint8_t>& out) {
  // A hundred zero bytes become FF 00 (63 of them) and E5 00 (the other 37). A lone 41 stays one
  // byte, while a lone C8 becomes C1 C8.
  for (std::size_t x = 0; x < plane.size();) {
    std::size_t run = 1;
    while (x + run < plane.size() && run < kMaxRun && plane[x + run] == plane[x]) ++run;
    if (run > 1 || (plane[x] & kRunFlag) == kRunFlag)
      out.push_back(static_cast<std::uint8_t>(kRunFlag | run));
    out.push_back(plane[x]);
    x += run;
  }
}

// The scan lines of one output depth, planes one after the other with zero padding: bit
// planes of black and white (1) or of 16 colours (4), packed indices (8), red, green and
// blue planes (24).
class TScanLines {
 public:
  TScanLines(const TImageBitmap& image, int bitsPerPixel, std::size_t bytesPerLine)
      : image_(image),
        bits_(bitsPerPixel),
        bytesPerLine_(bytesPerLine),
        colors_(image, false),
        bilevel_(image) {
    // The palette is settled in the constructor, before any line is filled, because the header
    // that goes out first needs it.
    if (bits_ == 1)
      paletted_.Palette = {{0, 0, 0}, {255, 255, 255}};
    else if (bits_ <= 8)
      paletted_ = QuantizeColors(image, 1 << bits_, true);
  }
  const std::vector<TPaletteEntry>& Palette() const { return paletted_.Palette; }

  // Builds line y in line, which must hold bytesPerLine_ bytes for each plane of the depth.
  void Fill(int y, std::span<std::uint8_t> line) {
    // Clearing is needed for each line: it zeroes the padding, and the bit planes below only ever
    // set bits, so those of the previous line would remain.
    std::fill(line.begin(), line.end(), 0);
    const std::size_t width = static_cast<std::size_t>(image_.Width());
    if (bits_ == 1) {
      std::copy_n(bilevel_.Row(y), RowBytes(TPixelLayout::Bits1, image_.Width()), line.begin());
    } else if (bits_ == 24) {
      // Pixels arrive as blue, green, red; plane 0 takes offset 2, so the planes come out red,
      // green, blue.
      const std::uint8_t* bgr = colors_.Row(y);
      for (std::size_t x = 0; x < width; ++x)
        for (int p = 0; p < 3; ++p) line[p * bytesPerLine_ + x] = bgr[3 * x + 2 - p];
    } else if (bits_ == 8) {
      // Indices are held without row padding, so row y starts at width * y.
      std::copy_n(paletted_.Indices.data() + width * y, width, line.begin());
    } else {
      // The reverse of LineToIndices: index 5 sets the pixel's bit in planes 0 and 2.
      const std::uint8_t* indices = paletted_.Indices.data() + width * y;
      for (std::size_t x = 0; x < width; ++x)
        for (int p = 0; p < 4; ++p)
          if (indices[x] & (1 << p)) SetBit(line.data() + p * bytesPerLine_, x, true);
    }
  }

 private:
  // Held by reference: the image must outlive this object.
  const TImageBitmap& image_;
  int bits_;
  std::size_t bytesPerLine_;
  TColorRows colors_;
  TBilevelRows bilevel_;
  TPalettedImage paletted_;
};

// Always 769 bytes, padded to 256 entries however few colours there are, since a reader finds the
// marker by its distance from the end.
std::vector<std::uint8_t> Trailer(const std::vector<TPaletteEntry>& colors) {
  std::vector<std::uint8_t> t{kPaletteMarker};
  for (std::size_t i = 0; i < 256; ++i) {
    const TPaletteEntry c = PaletteAt(colors, i);
    t.insert(t.end(), {c.R, c.G, c.B});
  }
  return t;
}

}  // namespace

// Needs only the first four bytes, and accepts versions 0 and 2 to 5, raw or run-length encoding,
// and 1, 2, 4 or 8 bits per plane.
bool LooksLikePcx(std::span<const std::uint8_t> head) {
  if (head.size() < 4 || head[0] != kManufacturer) return false;
  const std::uint8_t version = head[1], encoding = head[2], bits = head[3];
  return (version <= 5 && version != 1) && encoding <= 1 &&
         (bits == 1 || bits == 2 || bits == 4 || bits == 8);
}

TImageBitmap ReadPcx(std::span<const std::uint8_t> file, TIOParams& io,
                     const TDecodeLimits& limits) {
  const TPcxInfo info = ParseHeader(file);
  CheckImageSize(info.Width, info.Height, kFormat, limits.MaxPixels, 3);
  CheckDataLength(info);
  TImageBitmap image;
  if (info.Palette.empty()) {
    image.Allocate(static_cast<int>(info.Width), static_cast<int>(info.Height),
                   TPixelLayout::Rgb24);
    DecodeTrueColor(info, image);
  } else {
    // Used only to learn the layout the image needs; DecodePaletted makes its own for the rows.
    const TPaletteExpander expander(info.Palette, true);
    image.Allocate(static_cast<int>(info.Width), static_cast<int>(info.Height), expander.Layout());
    DecodePaletted(info, image);
  }
  // Comes last, so a file that fails to decode leaves io as it was.
  RecordParams(info, image, io);
  return image;
}

void WritePcx(const TImageBitmap& image, const TIOParams& io, std::FILE* out) {
  const int bitsPerPixel = PaletteFormatDepth(io);
  const bool rle = io.PcxCompression == 1;
  const double dpiX = io.DpiX, dpiY = io.DpiY;
  const TPcxLayout layout = LayoutFor(bitsPerPixel);
  if (image.Empty()) throw TError("Cannot write an empty image as PCX");
  if (image.Width() > kMaxDimension || image.Height() > kMaxDimension)
    throw TError("Image is too large for a PCX file (at most 65535 pixels wide and high)");
  // Each plane's line is rounded up to an even number of bytes: 17 pixels of one bit take (17 +
  // 15) / 16 * 2 = 4, and 5 pixels of 8 bits take 6.
  const std::size_t bytesPerLine =
      (static_cast<std::size_t>(image.Width()) * layout.BitsPerPlane + 15) / 16 * 2;
  TScanLines lines(image, bitsPerPixel, bytesPerLine);
  WriteChecked(out, Header(image, layout, rle, bytesPerLine, lines.Palette(), dpiX, dpiY), kFormat);

  std::vector<std::uint8_t> line(bytesPerLine * layout.Planes), encoded;
  for (int y = 0; y < image.Height(); ++y) {
    lines.Fill(y, line);
    if (!rle) {
      WriteChecked(out, line, kFormat);
      continue;
    }
    encoded.clear();
    // Planes are encoded separately, so no run written here crosses from one plane or line into
    // the next, though the reader accepts such runs.
    for (int p = 0; p < layout.Planes; ++p)
      EncodePlane(std::span(line).subspan(p * bytesPerLine, bytesPerLine), encoded);
    WriteChecked(out, encoded, kFormat);
  }
  // Must follow the last scan line, as the palette is located from the end of the file. Smaller
  // palettes fit in the header and true colour has none.
  if (bitsPerPixel == 8) WriteChecked(out, Trailer(lines.Palette()), kFormat);
}

}  // namespace tw
