/*
 * Decodes bitmaps from memory and writes them to a stdio stream. Reading first boils the headers
 * down to one TBmpInfo, then picks a row decoder by compression and depth, and records the
 * parameters last. The uncompressed decoders index the pixel data without checks of their own, so
 * the length check has to run before them; the RLE decoder checks as it goes. Writing chooses
 * between bilevel, paletted and 24-bit output, and sends a complete header with its palette before
 * the rows, which go bottom first.
 */
#include "imageio/bmp/BmpCodec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "imageio/CodecSupport.h"
#include "imageio/quantize/PaletteCodecSupport.h"
#include "platform/Error.h"

namespace tw {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::uint32_t kCoreHeaderSize = 12;  // OS/2 v1
constexpr std::uint32_t kOs2V2HeaderSize = 64;
constexpr double kMetresPerInch = 0.0254;

enum TCompression : std::uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kAlphaBitFields = 6,
};

constexpr std::string_view kFormat = "BMP";

// What the headers say, in a form that no longer depends on the header version.
struct TBmpInfo {
  // Sizes are 64 bits wide so that negating the smallest 32-bit height and multiplying the width
  // by the bit count cannot overflow.
  std::int64_t Width = 0;
  std::int64_t Height = 0;
  bool TopDown = false;
  int BitCount = 0;
  std::uint32_t Compression = kRgb;
  std::int64_t PixelsPerMetreX = 0;
  std::int64_t PixelsPerMetreY = 0;
  std::array<std::uint32_t, 4> Masks{};  // red, green, blue, alpha
  std::vector<TPaletteEntry> Palette;
  // A view into the caller's file and not a copy, so the file must outlive this struct.
  std::span<const std::uint8_t> Pixels;  // from the pixel data offset to the end of the file
};

// One colour channel of a 16- or 32-bit pixel, scaled to 0..255.
class TMaskChannel {
 public:
  explicit TMaskChannel(std::uint32_t mask)
      : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0), max_(mask >> shift_) {}
  bool Present() const { return mask_ != 0; }
  std::uint8_t operator()(std::uint32_t pixel) const {
    if (!mask_) return 0;
    // Rounds to the nearest step. For mask 0x7C00 the shift is 10 and max_ is 31, so a field of 16
    // gives (16 * 255 + 15) / 31 = 132. The value cannot exceed max_, even for a mask with gaps,
    // so the result stays within 0..255.
    std::uint64_t value = (pixel & mask_) >> shift_;
    return static_cast<std::uint8_t>((value * 255 + max_ / 2) / max_);
  }

 private:
  // The order of these members matters: max_ is computed from shift_, so shift_ must be declared,
  // and thus initialized, before it.
  std::uint32_t mask_;
  int shift_;
  std::uint64_t max_;
};

void ReadPalette(std::span<const std::uint8_t> file, std::size_t start, std::size_t entrySize,
                 std::uint32_t colorsUsed, std::uint32_t pixelOffset, TBmpInfo& info) {
  // The count is the smallest of what the depth allows, what the header claims and what fits
  // before the pixels. A 4-bit file with its palette at 54 and its pixels at 102 has (102 - 54) /
  // 4 = 12 entries, not 16.
  std::size_t count = std::size_t{1} << info.BitCount;
  if (colorsUsed) count = std::min<std::size_t>(count, colorsUsed);
  // Some writers store fewer entries than the depth allows and say so only by the offset.
  if (pixelOffset >= start) count = std::min<std::size_t>(count, (pixelOffset - start) / entrySize);
  if (start + count * entrySize > file.size()) ThrowCorrupt(kFormat);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = file.data() + start + i * entrySize;
    // Entries are stored blue, green, red; the fourth byte of a 4-byte entry is skipped.
    info.Palette.push_back({p[2], p[1], p[0]});
  }
}

void ReadMasks(std::span<const std::uint8_t> file, std::size_t at, int count, TBmpInfo& info) {
  if (at + 4 * static_cast<std::size_t>(count) > file.size()) ThrowCorrupt(kFormat);
  // With a count of three the alpha mask stays zero, which DecodeMaskedRows takes as no alpha
  // channel.
  for (int i = 0; i < count; ++i) info.Masks[i] = LoadLe32(file.data() + at + 4 * i);
}

void SetDefaultMasks(TBmpInfo& info) {
  // Without masks in use, 16-bit pixels are 5-5-5 and 32-bit ones carry a possible alpha in the
  // top byte, which DecodeMaskedRows drops again if it says nothing. Other depths do not use
  // masks.
  if (info.BitCount == 16)
    info.Masks = {0x7C00, 0x03E0, 0x001F, 0};
  else if (info.BitCount == 32)
    info.Masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
}

void CheckDepthAndCompression(const TBmpInfo& info) {
  // Later code leans on this list: UnpackIndices divides 8 by the depth, and the masked decoder
  // expects two or four bytes per pixel.
  const int bits = info.BitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    throw TError("Unsupported BMP bit depth (" + std::to_string(bits) + " bits per pixel)");
  const bool fits = (info.Compression == kRgb) || (info.Compression == kRle8 && bits == 8) ||
                    (info.Compression == kRle4 && bits == 4) ||
                    ((info.Compression == kBitFields || info.Compression == kAlphaBitFields) &&
                     (bits == 16 || bits == 32));
  if (!fits) throw TError("Unsupported BMP compression");
}

TBmpInfo ParseHeaders(std::span<const std::uint8_t> file) {
  // The extra four bytes cover the header size field at offset 14, and the length check also keeps
  // the subtraction below from wrapping.
  if (file.size() < kFileHeaderSize + 4 || !LooksLikeBmp(file)) ThrowCorrupt(kFormat);
  const std::uint8_t* d = file.data();
  const std::uint32_t pixelOffset = LoadLe32(d + 10);
  const std::uint32_t headerSize = LoadLe32(d + 14);
  if (headerSize < kCoreHeaderSize || headerSize > file.size() - kFileHeaderSize)
    ThrowCorrupt(kFormat);
  const std::uint8_t* h = d + kFileHeaderSize;
  // Fields a short OS/2 v2 header leaves out read as zero.
  auto field32 = [&](std::size_t at) { return at + 4 <= headerSize ? LoadLe32(h + at) : 0u; };

  TBmpInfo info;
  std::size_t paletteEntrySize = 4;
  std::uint32_t colorsUsed = 0;
  // The OS/2 v1 header has unsigned 16-bit sizes and 3-byte palette entries, and no compression or
  // resolution fields, so those keep their defaults.
  if (headerSize == kCoreHeaderSize) {
    info.Width = LoadLe16(h + 4);
    info.Height = LoadLe16(h + 6);
    info.BitCount = LoadLe16(h + 10);
    paletteEntrySize = 3;
  } else {
    // Sixteen bytes is the least that holds the bit count at offset 14; the fields after it go
    // through field32.
    if (headerSize < 16) ThrowCorrupt(kFormat);
    info.Width = static_cast<std::int32_t>(LoadLe32(h + 4));
    // Widened before the sign is changed: -2147483648 has no positive counterpart in 32 bits. A
    // negative height means that the top row is stored first.
    const std::int64_t height = static_cast<std::int32_t>(LoadLe32(h + 8));
    info.TopDown = height < 0;
    info.Height = height < 0 ? -height : height;
    info.BitCount = LoadLe16(h + 14);
    info.Compression = field32(16);
    info.PixelsPerMetreX = static_cast<std::int32_t>(field32(24));
    info.PixelsPerMetreY = static_cast<std::int32_t>(field32(28));
    colorsUsed = field32(32);
  }
  const bool os2 = headerSize == kCoreHeaderSize || headerSize == kOs2V2HeaderSize ||
                   headerSize < kInfoHeaderSize;
  // OS/2 uses codes 3 and 4 for Huffman and RLE24, which we do not read.
  if (os2 && info.Compression > kRle4) throw TError("Unsupported BMP compression");
  if (info.Width <= 0 || info.Height <= 0) ThrowCorrupt(kFormat);
  CheckDepthAndCompression(info);

  // Where the palette starts, unless separate masks push it further back.
  std::size_t afterHeader = kFileHeaderSize + headerSize;
  if (info.Compression == kBitFields || info.Compression == kAlphaBitFields) {
    const int maskCount = info.Compression == kAlphaBitFields ? 4 : 3;
    // Masks lie inside the header when it is long enough, 52 bytes for three and 56 for four. A
    // header of 56 bytes or more yields the alpha mask too, even if the compression code asks for
    // only three.
    if (headerSize >= kInfoHeaderSize + 4 * static_cast<std::size_t>(maskCount)) {
      ReadMasks(file, kFileHeaderSize + kInfoHeaderSize, headerSize >= 56 ? 4 : maskCount, info);
    } else {  // a v3 header followed by the masks
      ReadMasks(file, afterHeader, maskCount, info);
      afterHeader += 4 * static_cast<std::size_t>(maskCount);
    }
  } else {
    SetDefaultMasks(info);
  }
  if (info.BitCount <= 8)
    ReadPalette(file, afterHeader, paletteEntrySize, colorsUsed, pixelOffset, info);
  // An offset equal to the file size passes and leaves no pixels; the length check or the RLE
  // decoder then rejects the file.
  if (pixelOffset > file.size()) ThrowCorrupt(kFormat);
  info.Pixels = file.subspan(pixelOffset);
  return info;
}

std::int64_t FileStride(const TBmpInfo& info) {
  // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, which become 16
  // bytes.
  return (info.Width * info.BitCount + 31) / 32 * 4;
}

int ImageRow(const TBmpInfo& info, std::int64_t fileRow) {
  // Files usually start with the bottom row: at height 10, file row 0 is image row 9.
  return static_cast<int>(info.TopDown ? fileRow : info.Height - 1 - fileRow);
}

// Uncompressed files must hold every row; the last one may lack its padding.
void CheckUncompressedLength(const TBmpInfo& info) {
  // The bytes of a row without its padding: 3 pixels of 24 bits need 9 bytes of a 12-byte stride.
  const std::int64_t lastRow = (info.Width * info.BitCount + 7) / 8;
  if ((info.Height - 1) * FileStride(info) + lastRow >
      static_cast<std::int64_t>(info.Pixels.size()))
    ThrowCorrupt(kFormat);
}

void UnpackIndices(const std::uint8_t* src, int bits, std::span<std::uint8_t> indices) {
  const int perByte = 8 / bits;
  const std::uint8_t mask = static_cast<std::uint8_t>((1 << bits) - 1);
  for (std::size_t x = 0; x < indices.size(); ++x) {
    // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1 by 0; at
    // 1 bit, x = 0 shifts by 7.
    const int shift = 8 - bits * (1 + static_cast<int>(x % perByte));
    indices[x] = (src[x / perByte] >> shift) & mask;
  }
}

void DecodePalettedRows(const TBmpInfo& info, const TPaletteExpander& expander,
                        TImageBitmap& image) {
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(info.Width));
  for (std::int64_t r = 0; r < info.Height; ++r) {
    UnpackIndices(info.Pixels.data() + r * FileStride(info), info.BitCount, indices);
    expander.ExpandRow(indices, image.Row(ImageRow(info, r)));
  }
}

void Decode24BitRows(const TBmpInfo& info, TImageBitmap& image) {
  // The file's blue, green, red order is also that of the bitmap's rows, so the bytes are copied
  // unchanged and only the padding is left out.
  for (std::int64_t r = 0; r < info.Height; ++r)
    std::copy_n(info.Pixels.data() + r * FileStride(info), 3 * info.Width,
                image.Row(ImageRow(info, r)).data());
}

// 16- and 32-bit pixels through their channel masks. The alpha plane is kept only when it
// says something: writers often leave the alpha byte zero, which means opaque.
void DecodeMaskedRows(const TBmpInfo& info, TImageBitmap& image) {
  const TMaskChannel red(info.Masks[0]), green(info.Masks[1]), blue(info.Masks[2]),
      alpha(info.Masks[3]);
  TImageBitmap* alphaPlane = alpha.Present() ? &image.Alpha() : nullptr;
  bool anyNonZero = false, anyTranslucent = false;
  const int bytesPerPixel = info.BitCount / 8;
  for (std::int64_t r = 0; r < info.Height; ++r) {
    const std::uint8_t* src = info.Pixels.data() + r * FileStride(info);
    const int y = ImageRow(info, r);
    std::uint8_t* out = image.Row(y).data();
    std::uint8_t* alphaOut = alphaPlane ? alphaPlane->Row(y).data() : nullptr;
    for (std::int64_t x = 0; x < info.Width; ++x, src += bytesPerPixel, out += 3) {
      const std::uint32_t pixel = bytesPerPixel == 2 ? LoadLe16(src) : LoadLe32(src);
      out[0] = blue(pixel);
      out[1] = green(pixel);
      out[2] = red(pixel);
      if (alphaOut) {
        const std::uint8_t a = alpha(pixel);
        alphaOut[x] = a;
        anyNonZero |= a != 0;
        anyTranslucent |= a != 255;
      }
    }
  }
  // Alpha that is zero everywhere or 255 everywhere is dropped, and the image is opaque. A plane
  // that is 128 throughout sets both flags and stays.
  if (alphaPlane && !(anyNonZero && anyTranslucent)) image.RemoveAlpha();
}

// RLE4/RLE8. Positions only ever move forward, so rows are finished one at a time;
// pixels the stream skips (delta, early end of line or bitmap) take palette entry 0.
void DecodeRleRows(const TBmpInfo& info, const TPaletteExpander& expander, TImageBitmap& image) {
  const std::span<const std::uint8_t> data = info.Pixels;
  const bool fourBit = info.BitCount == 4;
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(info.Width));
  std::int64_t row = 0, x = 0;
  // Clearing the indices is what gives skipped pixels of the next row entry 0. The column is left
  // alone, because a delta keeps it while an end of line resets it.
  auto finishRow = [&] {
    if (row < info.Height) expander.ExpandRow(indices, image.Row(ImageRow(info, row)));
    std::fill(indices.begin(), indices.end(), 0);
    ++row;
  };
  auto put = [&](std::uint8_t index) {
    // A run too long for the row is cut off at the right edge and does not wrap; x still counts
    // on, so later pixels are dropped too until the line ends.
    if (x < info.Width) indices[x] = index;
    ++x;
  };
  std::size_t pos = 0;
  auto need = [&](std::size_t bytes) {
    // pos never passes the end of the data, so this subtraction cannot wrap.
    if (data.size() - pos < bytes) ThrowCorrupt(kFormat);
  };
  // Decoding ends with the last row, whether or not an end of bitmap code follows it. A stream
  // that stops before that row is finished fails in need.
  while (row < info.Height) {
    need(2);
    const std::uint8_t count = data[pos], value = data[pos + 1];
    pos += 2;
    if (count > 0) {  // a run of one index, or of two alternating nibbles
      // In RLE4 the two nibbles take turns: count 5 with value 0x12 paints 1, 2, 1, 2, 1.
      for (int i = 0; i < count; ++i) put(fourBit ? (i % 2 ? value & 0x0F : value >> 4) : value);
      continue;
    }
    switch (value) {
      case 0:  // end of line
        finishRow();
        x = 0;
        break;
      case 1:  // end of bitmap
        while (row < info.Height) finishRow();
        break;
      case 2: {  // delta: move right and up (in file order) without painting
        need(2);
        const std::uint8_t dx = data[pos], dy = data[pos + 1];
        pos += 2;
        // The first pass writes the row painted so far, the others write rows of entry 0. A delta
        // beyond the last row stops there.
        for (int i = 0; i < dy && row < info.Height; ++i) finishRow();
        x += dx;
        break;
      }
      default: {  // absolute run of `value` indices, padded to a 16-bit boundary
        // Five 4-bit indices take 3 bytes, and a padding byte follows.
        const std::size_t bytes = fourBit ? (value + 1) / 2 : value;
        need(bytes);
        for (int i = 0; i < value; ++i)
          put(fourBit ? (i % 2 ? data[pos + i / 2] & 0x0F : data[pos + i / 2] >> 4)
                      : data[pos + i]);
        // The padding byte may be missing at the very end of the data, so the step is limited to
        // what is left.
        pos += std::min(bytes + bytes % 2, data.size() - pos);
      }
    }
  }
}

void RecordParams(const TBmpInfo& info, const TImageBitmap& image, TIOParams& io) {
  io.FileType = TFileType::Bmp;
  // WriteBmp reads this value back, so a run-length encoded file can be saved the same way.
  io.BmpCompression = info.Compression == kRle4 || info.Compression == kRle8 ? 1 : 0;
  io.Width = image.Width();
  io.Height = image.Height();
  if (info.BitCount <= 8) {
    io.BitsPerSample = info.BitCount;
    io.SamplesPerPixel = 1;
  } else {
    io.SamplesPerPixel = image.HasAlpha() ? 4 : 3;
    // 16-bit files are recorded as 5 bits per sample, whatever their masks say.
    io.BitsPerSample = info.BitCount == 16 ? 5 : 8;
  }
  // 3780 pixels per metre become 96.012 dpi; zero or negative values count as unknown and give 0.
  io.DpiX = info.PixelsPerMetreX > 0 ? info.PixelsPerMetreX * kMetresPerInch : 0;
  io.DpiY = info.PixelsPerMetreY > 0 ? info.PixelsPerMetreY * kMetresPerInch : 0;
}

// ---- writing ----

std::uint32_t PixelsPerMetre(double dpi) {
  // 96 dpi gives 3779.5, rounded to 3780. The cap keeps the value positive when read as a signed
  // field, as ParseHeaders does.
  return dpi > 0
             ? static_cast<std::uint32_t>(std::min(std::lround(dpi / kMetresPerInch), 0x7FFFFFFFL))
             : 0;
}

// Run-length encodes one row of indices (RLE8, or RLE4 when fourBit) into out. Runs of
// three or more equal pixels become encoded runs, everything between them absolute runs.
void EncodeRleRow(std::span<const std::uint8_t> row, bool fourBit, std::vector<std::uint8_t>& out) {
  const std::size_t width = row.size();
  auto runLength = [&](std::size_t at, std::size_t limit) {
    std::size_t n = 1;
    while (at + n < width && n < limit && row[at + n] == row[at]) ++n;
    return n;
  };
  std::size_t x = 0;
  while (x < width) {
    // Both kinds of run hold at most 255 pixels, since their length is a single byte.
    const std::size_t run = runLength(x, 255);
    std::size_t literal = 0;
    // Collects pixels until three equal ones begin. In RLE8 the row 1 2 3 4 4 4 becomes 00 03 01
    // 02 03 00, an absolute run with padding, and then 03 04.
    if (run < 3)
      while (x + literal < width && literal < 255 && runLength(x + literal, 3) < 3) ++literal;
    // After a zero byte, the values 0, 1 and 2 mean end of line, end of bitmap and delta, so one
    // or two odd pixels are written as short encoded runs instead.
    if (literal < 3) {  // absolute runs must be at least three long
      out.push_back(static_cast<std::uint8_t>(run));
      out.push_back(fourBit ? static_cast<std::uint8_t>(row[x] << 4 | row[x]) : row[x]);
      x += run;
      continue;
    }
    out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(literal));
    std::size_t bytes = 0;
    // RLE4 packs two indices into a byte; an odd last one gets a zero low nibble.
    for (std::size_t i = 0; i < literal; i += fourBit ? 2 : 1, ++bytes) {
      std::uint8_t hi = row[x + i];
      out.push_back(
          fourBit ? static_cast<std::uint8_t>(hi << 4 | (i + 1 < literal ? row[x + i + 1] : 0))
                  : hi);
    }
    // Absolute runs are padded to an even number of bytes, which the decoder skips again.
    if (bytes % 2) out.push_back(0);
    x += literal;
  }
}

void PackIndices(std::span<const std::uint8_t> indices, int bits, std::span<std::uint8_t> out) {
  const int perByte = 8 / bits;
  // Bits are only ever added, so out must start zeroed and each index must fit the depth. The
  // 4-bit indices 1 and 2 give 0x12.
  for (std::size_t x = 0; x < indices.size(); ++x)
    out[x / perByte] |= static_cast<std::uint8_t>(indices[x] << (8 - bits * (1 + x % perByte)));
}

// Writes rows bottom first; fillRow(y, row) stores image row y into a zeroed padded row.
template <typename FillRow>
void WriteUncompressedRows(std::FILE* out, int height, std::size_t stride, FillRow fillRow) {
  std::vector<std::uint8_t> row(stride);
  for (int y = height - 1; y >= 0; --y) {
    // Clears the bits of the previous row, which PackIndices would otherwise mix with the new
    // ones, and keeps the padding zero.
    std::fill(row.begin(), row.end(), 0);
    fillRow(y, std::span(row));
    WriteChecked(out, row, kFormat);
  }
}

std::vector<std::uint8_t> Headers(const TImageBitmap& image, int bits, std::uint32_t compression,
                                  std::size_t paletteEntries, std::size_t dataSize, double dpiX,
                                  double dpiY) {
  // Pixels follow the 54 header bytes and the palette: with 256 entries they start at 1078. The
  // sum is 64 bits wide so that the check below sees a size the 32-bit field cannot hold.
  const std::uint64_t offset = kFileHeaderSize + kInfoHeaderSize + 4 * paletteEntries;
  const std::uint64_t fileSize = offset + dataSize;
  if (fileSize > 0xFFFFFFFFu) throw TError("Image is too large for a BMP file");
  std::vector<std::uint8_t> out{'B', 'M'};
  AppendLe32(out, static_cast<std::uint32_t>(fileSize));
  AppendLe32(out, 0);
  AppendLe32(out, static_cast<std::uint32_t>(offset));
  AppendLe32(out, kInfoHeaderSize);
  AppendLe32(out, static_cast<std::uint32_t>(image.Width()));
  // A positive height declares the bottom-first order that the row writers use.
  AppendLe32(out, static_cast<std::uint32_t>(image.Height()));
  AppendLe16(out, 1);
  AppendLe16(out, static_cast<std::uint32_t>(bits));
  AppendLe32(out, compression);
  AppendLe32(out, static_cast<std::uint32_t>(dataSize));
  AppendLe32(out, PixelsPerMetre(dpiX));
  AppendLe32(out, PixelsPerMetre(dpiY));
  AppendLe32(out, static_cast<std::uint32_t>(paletteEntries));
  AppendLe32(out, 0);
  return out;
}

void AppendPalette(const std::vector<TPaletteEntry>& palette, std::size_t entries,
                   std::vector<std::uint8_t>& out) {
  // Writes exactly the number of slots given to Headers, since the pixel offset there was computed
  // from it.
  for (std::size_t i = 0; i < entries; ++i) {
    const TPaletteEntry c = PaletteAt(palette, i);
    out.insert(out.end(), {c.B, c.G, c.R, 0});
  }
}

std::size_t PackedStride(int width, int bits) {
  return (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
}

std::vector<std::uint8_t> EncodeRle(const TPalettedImage& paletted, bool fourBit) {
  const std::size_t width = static_cast<std::size_t>(paletted.Width);
  std::vector<std::uint8_t> data;
  for (int y = paletted.Height - 1; y >= 0; --y) {
    EncodeRleRow(std::span(paletted.Indices).subspan(width * y, width), fourBit, data);
    // A row closes with 0 0, and the top row, written last, with 0 1, so it needs no end of line
    // of its own.
    data.insert(data.end(), {0, static_cast<std::uint8_t>(y == 0 ? 1 : 0)});  // end of line/bitmap
  }
  return data;
}

// 4 or 8 bits through the quantiser (dithered; exact when the image has few colours).
void WritePaletted(const TImageBitmap& image, int bits, bool rle, std::FILE* out, double dpiX,
                   double dpiY) {
  const TPalettedImage paletted = QuantizeColors(image, 1 << bits, true);
  const std::size_t entries = std::size_t{1} << bits;
  const std::size_t width = static_cast<std::size_t>(image.Width());
  if (rle) {
    // The rows are encoded before the header is built, because the header states the compressed
    // size.
    const std::vector<std::uint8_t> data = EncodeRle(paletted, bits == 4);
    std::vector<std::uint8_t> headers =
        Headers(image, bits, bits == 8 ? kRle8 : kRle4, entries, data.size(), dpiX, dpiY);
    AppendPalette(paletted.Palette, entries, headers);
    WriteChecked(out, headers, kFormat);
    WriteChecked(out, data, kFormat);
    return;
  }
  const std::size_t stride = PackedStride(image.Width(), bits);
  std::vector<std::uint8_t> headers =
      Headers(image, bits, kRgb, entries, stride * image.Height(), dpiX, dpiY);
  AppendPalette(paletted.Palette, entries, headers);
  WriteChecked(out, headers, kFormat);
  WriteUncompressedRows(out, image.Height(), stride, [&](int y, std::span<std::uint8_t> row) {
    PackIndices(std::span(paletted.Indices).subspan(width * y, width), bits, row);
  });
}

// Black and white, straight from the bilevel rows: their bits are the file's with a
// palette of black then white.
void WriteBilevel(const TImageBitmap& image, std::FILE* out, double dpiX, double dpiY) {
  const std::size_t stride = PackedStride(image.Width(), 1);
  std::vector<std::uint8_t> headers =
      Headers(image, 1, kRgb, 2, stride * image.Height(), dpiX, dpiY);
  AppendPalette({{0, 0, 0}, {255, 255, 255}}, 2, headers);
  WriteChecked(out, headers, kFormat);
  TBilevelRows rows(image);
  WriteUncompressedRows(out, image.Height(), stride, [&](int y, std::span<std::uint8_t> row) {
    std::copy_n(rows.Row(y), RowBytes(TPixelLayout::Bits1, image.Width()), row.begin());
  });
}

void Write24Bit(const TImageBitmap& image, std::FILE* out, double dpiX, double dpiY) {
  const std::size_t stride = PackedStride(image.Width(), 24);
  WriteChecked(out, Headers(image, 24, kRgb, 0, stride * image.Height(), dpiX, dpiY), kFormat);
  TColorRows rows(image, false);
  WriteUncompressedRows(out, image.Height(), stride, [&](int y, std::span<std::uint8_t> row) {
    std::copy_n(rows.Row(y), RowBytes(TPixelLayout::Rgb24, image.Width()), row.begin());
  });
}

}  // namespace

bool LooksLikeBmp(std::span<const std::uint8_t> head) {
  // Only the two signature bytes are tested; ParseHeaders does the closer checks.
  return head.size() >= 2 && head[0] == 'B' && head[1] == 'M';
}

TImageBitmap ReadBmp(std::span<const std::uint8_t> file, TIOParams& io,
                     const TDecodeLimits& limits) {
  const TBmpInfo info = ParseHeaders(file);
  // Has to come before the sizes are narrowed to int and the bitmap is allocated.
  CheckImageSize(info.Width, info.Height, kFormat, limits.MaxPixels, 4);  // colour and alpha
  const bool rle = info.Compression == kRle4 || info.Compression == kRle8;
  if (!rle) CheckUncompressedLength(info);
  const TPaletteExpander expander(info.Palette, info.BitCount == 1);
  // For palette depths the expander decides the layout of the bitmap; deeper files become 24-bit
  // colour.
  TImageBitmap image(static_cast<int>(info.Width), static_cast<int>(info.Height),
                     info.BitCount <= 8 ? expander.Layout() : TPixelLayout::Rgb24);
  if (rle)
    DecodeRleRows(info, expander, image);
  else if (info.BitCount <= 8)
    DecodePalettedRows(info, expander, image);
  else if (info.BitCount == 24)
    Decode24BitRows(info, image);
  else
    DecodeMaskedRows(info, image);
  // Runs after decoding, because whether alpha was kept is known only then.
  RecordParams(info, image, io);
  return image;
}

void WriteBmp(const TImageBitmap& image, const TIOParams& io, std::FILE* out) {
  const int bitsPerPixel = PaletteFormatDepth(io);
  const bool rle = io.BmpCompression == 1;
  const double dpiX = io.DpiX, dpiY = io.DpiY;
  if (image.Empty()) throw TError("Cannot write an empty image as BMP");
  // The RLE setting counts only for the palette depths that go through the quantiser; 1-bit and
  // 24-bit files are written uncompressed whatever it says.
  if (bitsPerPixel == 24)
    Write24Bit(image, out, dpiX, dpiY);
  else if (bitsPerPixel == 1)
    WriteBilevel(image, out, dpiX, dpiY);
  else
    WritePaletted(image, bitsPerPixel, rle, out, dpiX, dpiY);
}

}  // namespace tw
