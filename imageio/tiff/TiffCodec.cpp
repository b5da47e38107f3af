/*
 * Reads and writes TIFF through libtiff, driven by callbacks instead of file names. Reading works
 * on bytes in memory: the image size and strip table are checked first, then tags and metadata are
 * recorded, and the pixels come through libtiff's RGBA conversion or, for tiled 16-bit gray,
 * through a separate tile loop. Writing goes to a stdio stream: the tags are set first, because
 * they fix the sample layout, and the rows follow from top to bottom. Both directions keep the
 * open TIFF in a handle that holds the first error message and closes it when an exception passes
 * through.
 */
#include "imageio/tiff/TiffCodec.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "imageio/CodecSupport.h"
#include "imageio/PixelBits.h"
#include "imageio/metadata/EmbeddedMetadata.h"
#include "imageio/metadata/Metadata.h"
#include "platform/Error.h"

namespace tw {

namespace {

constexpr char kFormat[] = "TIFF";
// Rows are turned into colour a strip (or tile row) at a time; this caps the colour
// buffer when a file stores everything in one huge strip.
constexpr std::uint64_t kMaxChunkBytes = 64u << 20;

// Stores a message only while none is held, so the first error survives, cut to 511 characters by
// the buffer. Returning 1 marks it as handled, so libtiff does not pass it on to its global
// handler.
int CollectMessage(TIFF*, void* user, const char*, const char* format, va_list args) {
  auto* message = static_cast<std::string*>(user);
  if (message->empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    *message = text;
  }
  return 1;
}

int IgnoreMessage(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

// One open TIFF with its error messages collected instead of printed.
class TTiffHandle {
 public:
  // The options carry a raw pointer to error_, so the handle must stay at one address. A copy
  // would break that and would also close the same TIFF twice.
  TTiffHandle() : options_(TIFFOpenOptionsAlloc()) {
    TIFFOpenOptionsSetErrorHandlerExtR(options_, CollectMessage, &error_);
    TIFFOpenOptionsSetWarningHandlerExtR(options_, IgnoreMessage, nullptr);
  }
  ~TTiffHandle() {
    if (tiff_) TIFFClose(tiff_);
    TIFFOpenOptionsFree(options_);
  }
  TTiffHandle(const TTiffHandle&) = delete;
  TTiffHandle& operator=(const TTiffHandle&) = delete;

  TIFFOpenOptions* Options() const { return options_; }
  void Set(TIFF* tiff) { tiff_ = tiff; }
  TIFF* Get() const { return tiff_; }
  // Closes after flushing; false when the flush failed.
  bool Close() {
    // TIFFClose returns nothing, so the flush is done separately to learn whether the last data
    // was written. Needs an open TIFF. Clearing tiff_ keeps the destructor from closing it again.
    bool flushed = TIFFFlush(tiff_) == 1;
    TIFFClose(tiff_);
    tiff_ = nullptr;
    return flushed;
  }
  const std::string& Error() const { return error_; }

 private:
  TIFFOpenOptions* options_;
  TIFF* tiff_ = nullptr;
  std::string error_;
};

// The client handle for reading: a view of the caller's bytes, which must outlive the open TIFF,
// and the current position. Offset may lie beyond the end; ReadMemory then returns 0.
struct TTiffMemory {
  std::span<const std::uint8_t> Data;
  toff_t Offset = 0;
};

tmsize_t ReadMemory(thandle_t handle, void* buffer, tmsize_t size) {
  auto* memory = static_cast<TTiffMemory*>(handle);
  // Testing the offset first keeps the subtraction below from wrapping. With 100 bytes and Offset
  // 90, a request for 20 copies 10 and leaves Offset at 100.
  if (size <= 0 || memory->Offset >= memory->Data.size()) return 0;
  auto count = std::min<toff_t>(static_cast<toff_t>(size), memory->Data.size() - memory->Offset);
  std::memcpy(buffer, memory->Data.data() + memory->Offset, count);
  memory->Offset += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t WriteNothing(thandle_t, void*, tmsize_t) {
  return -1;
}

// toff_t is unsigned, so a backward move arrives as a wrapped value and the addition wraps back to
// the right place: size 100 with -10 from the end gives 90. Positions past the end are accepted
// here and handled by ReadMemory.
toff_t SeekMemory(thandle_t handle, toff_t offset, int whence) {
  auto* memory = static_cast<TTiffMemory*>(handle);
  switch (whence) {
    case SEEK_SET:
      memory->Offset = offset;
      break;
    case SEEK_CUR:
      memory->Offset += offset;
      break;
    case SEEK_END:
      memory->Offset = memory->Data.size() + offset;
      break;
    default:
      return static_cast<toff_t>(-1);
  }
  return memory->Offset;
}

// Called by TIFFClose. Both the memory and the stdio stream belong to the caller, so nothing is
// closed here.
int CloseNothing(thandle_t) {
  return 0;
}

toff_t MemorySize(thandle_t handle) {
  return static_cast<TTiffMemory*>(handle)->Data.size();
}

// Offers the whole span as a mapped file, so libtiff can use the bytes without going through
// ReadMemory. The const is cast away to fit the callback's signature.
int MapMemory(thandle_t handle, void** base, toff_t* size) {
  auto* memory = static_cast<TTiffMemory*>(handle);
  *base = const_cast<std::uint8_t*>(memory->Data.data());
  *size = memory->Data.size();
  return 1;
}

void UnmapNothing(thandle_t, void*, toff_t) {}

// The writer's side: libtiff on a stdio stream, which it only writes and seeks.
tmsize_t ReadNothing(thandle_t, void*, tmsize_t) {
  return 0;
}

tmsize_t WriteStream(thandle_t handle, void* buffer, tmsize_t size) {
  // This guard comes before the cast, which would turn a negative size into a huge one.
  if (size <= 0) return 0;
  std::size_t written =
      std::fwrite(buffer, 1, static_cast<std::size_t>(size), static_cast<std::FILE*>(handle));
  return static_cast<tmsize_t>(written);
}

toff_t SeekStream(thandle_t handle, toff_t offset, int whence) {
  auto* stream = static_cast<std::FILE*>(handle);
  if (::fseeko(stream, static_cast<off_t>(offset), whence) != 0) return static_cast<toff_t>(-1);
  return static_cast<toff_t>(::ftello(stream));
}

toff_t StreamSize(thandle_t handle) {
  auto* stream = static_cast<std::FILE*>(handle);
  // The position is remembered and put back, because the next write has to continue from where it
  // was.
  const off_t here = ::ftello(stream);
  ::fseeko(stream, 0, SEEK_END);
  const off_t size = ::ftello(stream);
  ::fseeko(stream, here, SEEK_SET);
  return static_cast<toff_t>(size);
}

// Returning 0 says that no mapping exists, so libtiff keeps to the other callbacks.
int MapNothing(thandle_t, void**, toff_t*) {
  return 0;
}

// Both JPEG tags fold into one value, as do both deflate tags, so saving with the recorded setting
// writes the tag TagFromCompression picks. Schemes not listed come out as None and would be saved
// uncompressed.
TTiffCompression CompressionFromTag(std::uint16_t tag) {
  switch (tag) {
    case COMPRESSION_LZW:
      return TTiffCompression::Lzw;
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG:
      return TTiffCompression::Jpeg;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
      return TTiffCompression::Deflate;
    case COMPRESSION_PACKBITS:
      return TTiffCompression::PackBits;
    case COMPRESSION_CCITTRLE:
      return TTiffCompression::CcittHuffman;
    case COMPRESSION_CCITTFAX3:
      return TTiffCompression::CcittFax3;
    case COMPRESSION_CCITTFAX4:
      return TTiffCompression::CcittFax4;
    default:
      return TTiffCompression::None;
  }
}

std::uint16_t TagFromCompression(TTiffCompression compression) {
  switch (compression) {
    case TTiffCompression::None:
      return COMPRESSION_NONE;
    case TTiffCompression::Lzw:
      return COMPRESSION_LZW;
    case TTiffCompression::Jpeg:
      return COMPRESSION_JPEG;
    case TTiffCompression::Deflate:
      return COMPRESSION_ADOBE_DEFLATE;
    case TTiffCompression::PackBits:
      return COMPRESSION_PACKBITS;
    case TTiffCompression::CcittHuffman:
      return COMPRESSION_CCITTRLE;
    case TTiffCompression::CcittFax3:
      return COMPRESSION_CCITTFAX3;
    case TTiffCompression::CcittFax4:
      return COMPRESSION_CCITTFAX4;
  }
  return COMPRESSION_NONE;
}

bool IsBilevelCompression(TTiffCompression compression) {
  return compression == TTiffCompression::CcittHuffman ||
         compression == TTiffCompression::CcittFax3 || compression == TTiffCompression::CcittFax4;
}

// Without a unit of length the result is 0, which SetTags takes as unknown and leaves out. 100
// dots per centimetre become 254 dpi.
double ToDpi(float resolution, std::uint16_t unit) {
  switch (unit) {
    case RESUNIT_INCH:
      return resolution;
    case RESUNIT_CENTIMETER:
      return resolution * 2.54;
    default:
      return 0;
  }
}

// libtiff writes the value through an untyped pointer, so T must be the exact type it uses for the
// tag, such as uint16_t for BITSPERSAMPLE, uint32_t for IMAGEWIDTH and float for XRESOLUTION.
// TIFFGetField does not supply defaults for absent tags, hence the fallback.
template <typename T>
T TagOr(TIFF* tiff, ttag_t tag, T fallback) {
  T value{};
  return TIFFGetField(tiff, tag, &value) == 1 ? value : fallback;
}

// The data pointer belongs to libtiff, so the bytes are copied. A missing tag leaves block as it
// was.
void RecordBlock(TIFF* tiff, ttag_t tag, std::vector<std::uint8_t>& block) {
  std::uint32_t length = 0;
  void* data = nullptr;
  if (TIFFGetField(tiff, tag, &length, &data) == 1 && data)
    block.assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + length);
}

void RecordTags(TIFF* tiff, TIOParams& io) {
  io.FileType = TFileType::Tiff;
  io.BitsPerSample = TagOr<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  io.SamplesPerPixel = TagOr<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  io.TiffCompression =
      CompressionFromTag(TagOr<std::uint16_t>(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE));
  const auto unit = TagOr<std::uint16_t>(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  io.DpiX = ToDpi(TagOr<float>(tiff, TIFFTAG_XRESOLUTION, 0), unit);
  io.DpiY = ToDpi(TagOr<float>(tiff, TIFFTAG_YRESOLUTION, 0), unit);
  RecordBlock(tiff, TIFFTAG_ICCPROFILE, io.Metadata.IccProfile);
  if (const char* text = TagOr<const char*>(tiff, TIFFTAG_IMAGEDESCRIPTION, nullptr))
    io.Metadata.Comment = text;
}

// A one-bit palette image fails the photometric test and is decoded as colour, because its two
// entries need not be black and white.
bool IsBilevel(TIFF* tiff) {
  const auto photometric = TagOr<std::uint16_t>(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  return TagOr<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE, 1) == 1 &&
         TagOr<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) == 1 &&
         (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK);
}

// Rows per call of the colour conversion: whole strips or tile rows, so that no strip is
// decoded twice, within the buffer cap.
std::uint32_t ChunkRows(TIFF* tiff, std::uint32_t width, std::uint32_t height) {
  // The clamp matters where ROWSPERSTRIP is missing or is the huge value that means one strip for
  // the whole image; both come down to height.
  std::uint32_t unit = TIFFIsTiled(tiff) ? TagOr<std::uint32_t>(tiff, TIFFTAG_TILELENGTH, 1)
                                         : TagOr<std::uint32_t>(tiff, TIFFTAG_ROWSPERSTRIP, height);
  unit = std::clamp<std::uint32_t>(unit, 1, height);
  // A pixel takes 4 bytes, so a width of 1000 allows 16777 rows under the 64 MiB cap. Strips of 16
  // rows then round down to 1048 strips, or 16768 rows. A strip taller than the cap is split, and
  // at least one row is returned however wide the image is.
  const std::uint64_t capRows = std::max<std::uint64_t>(1, kMaxChunkBytes / (4ull * width));
  if (unit > capRows) return static_cast<std::uint32_t>(capRows);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(height, capRows / unit * unit));
}

// libtiff's colour conversion premultiplies unassociated alpha, and rounding that back
// would put semi-transparent pixels a level off. Declared as associated, the samples come
// through as stored; true when the file's alpha was unassociated.
bool PassUnassociatedAlpha(TIFF* tiff) {
  // Has to run before TRgbaImage is made, since TIFFRGBAImageBegin reads the extra samples to
  // choose its conversion. Only the directory in memory changes.
  std::uint16_t count = 0;
  std::uint16_t* kinds = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) != 1 || count == 0) return false;
  if (std::find(kinds, kinds + count, EXTRASAMPLE_UNASSALPHA) == kinds + count) return false;
  std::vector<std::uint16_t> associated(kinds, kinds + count);
  std::ranges::replace(associated, std::uint16_t{EXTRASAMPLE_UNASSALPHA},
                       std::uint16_t{EXTRASAMPLE_ASSOCALPHA});
  return TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, count, associated.data()) == 1;
}

// Premultiplied colour back to plain colour.
std::uint8_t Unpremultiply(std::uint32_t value, std::uint32_t alpha) {
  if (alpha == 0) return 0;
  // Adding half of alpha rounds to nearest: value 64 at alpha 128 gives (16320 + 64) / 128 = 128.
  // The limit catches colours larger than their alpha, such as 200 at alpha 100, which would give
  // 510.
  return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (value * 255 + alpha / 2) / alpha));
}

// Turns one row of libtiff's packed pixels into the bitmap's format. Red sits in the lowest byte
// and alpha in the highest, so 0x80102030, if not premultiplied, stores 0x10, 0x20, 0x30 as blue,
// green, red and 0x80 in the alpha row.
void StoreRow(const std::uint32_t* abgr, TImageBitmap& bitmap, int y, bool alpha,
              bool premultiplied) {
  std::uint8_t* out = bitmap.Row(y).data();
  if (bitmap.Layout() == TPixelLayout::Bits1) {
    // Black and white pixels have equal channels, so red alone decides. Only white bits are set,
    // which relies on the bitmap starting out cleared.
    for (int x = 0; x < bitmap.Width(); ++x)
      if (TIFFGetR(abgr[x]) >= 128) SetBit(out, x, true);
    return;
  }
  std::uint8_t* alphaRow = alpha ? bitmap.Alpha().Row(y).data() : nullptr;
  for (int x = 0; x < bitmap.Width(); ++x, out += 3) {
    const std::uint32_t p = abgr[x];
    const std::uint32_t a = TIFFGetA(p);
    if (alphaRow) alphaRow[x] = static_cast<std::uint8_t>(a);
    if (alphaRow && premultiplied) {
      out[0] = Unpremultiply(TIFFGetB(p), a);
      out[1] = Unpremultiply(TIFFGetG(p), a);
      out[2] = Unpremultiply(TIFFGetR(p), a);
    } else {
      out[0] = static_cast<std::uint8_t>(TIFFGetB(p));
      out[1] = static_cast<std::uint8_t>(TIFFGetG(p));
      out[2] = static_cast<std::uint8_t>(TIFFGetR(p));
    }
  }
}

// Owns libtiff's conversion state for one image. The TIFF itself stays with its handle and must
// outlive this object.
class TRgbaImage {
 public:
  TRgbaImage(TIFF* tiff) {
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff, message))
      throw TError(std::string("Unsupported TIFF image: ") + message);
    // The 1 makes libtiff stop at the first decoding error, so that TIFFRGBAImageGet fails and
    // ReadPixels can throw.
    if (!TIFFRGBAImageBegin(&image_, tiff, 1, message)) ThrowCorrupt(kFormat);
    // Rows as stored: the Orientation tag travels in the metadata, and turning the photo
    // upright is the caller's (libtiff would only mirror, never transpose).
    image_.req_orientation = image_.orientation;
  }
  ~TRgbaImage() { TIFFRGBAImageEnd(&image_); }
  TRgbaImage(const TRgbaImage&) = delete;
  TRgbaImage& operator=(const TRgbaImage&) = delete;
  TIFFRGBAImage& Get() { return image_; }

 private:
  TIFFRGBAImage image_{};
};

void ReadPixels(TIFF* tiff, TImageBitmap& bitmap) {
  // Also true for a file without alpha, where it has no effect because StoreRow then has no alpha
  // row.
  const bool premultiplied = !PassUnassociatedAlpha(tiff);
  TRgbaImage rgba(tiff);
  const bool alpha = rgba.Get().alpha != 0 && bitmap.Layout() == TPixelLayout::Rgb24;
  const auto width = static_cast<std::uint32_t>(bitmap.Width());
  const auto height = static_cast<std::uint32_t>(bitmap.Height());
  const std::uint32_t chunk = ChunkRows(tiff, width, height);
  std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * chunk);
  for (std::uint32_t top = 0; top < height; top += chunk) {
    // The last chunk may be shorter: 20000 rows in chunks of 16768 leave 3232. row_offset names
    // the stored row to begin with, while raster is refilled from its start.
    const std::uint32_t rows = std::min(chunk, height - top);
    rgba.Get().row_offset = static_cast<int>(top);
    rgba.Get().col_offset = 0;
    if (!TIFFRGBAImageGet(&rgba.Get(), raster.data(), width, rows)) ThrowCorrupt(kFormat);
    for (std::uint32_t r = 0; r < rows; ++r)
      StoreRow(raster.data() + static_cast<std::size_t>(r) * width, bitmap,
               static_cast<int>(top + r), alpha, premultiplied);
  }
}

// libtiff's colour conversion misplaces the right-hand partial tiles of 16-bit gray
// images, so those tiles are read and reduced here.
bool IsGray16Tiled(TIFF* tiff) {
  const auto photometric = TagOr<std::uint16_t>(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  return TIFFIsTiled(tiff) && TagOr<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE, 1) == 16 &&
         TagOr<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) == 1 &&
         (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK);
}

void ReadGray16Tiles(TIFF* tiff, TImageBitmap& bitmap) {
  const auto tileWidth = TagOr<std::uint32_t>(tiff, TIFFTAG_TILEWIDTH, 0);
  const auto tileHeight = TagOr<std::uint32_t>(tiff, TIFFTAG_TILELENGTH, 0);
  // One tile is held at a time, at 2 bytes a sample, and its size is limited before allocating:
  // 4096 x 4096 takes 32 MiB and passes, 8192 x 8192 takes 128 MiB and is refused. A tile side of
  // zero would also keep the loops below from advancing.
  if (tileWidth == 0 || tileHeight == 0 ||
      std::uint64_t{tileWidth} * tileHeight * 2 > kMaxChunkBytes)
    ThrowCorrupt(kFormat);
  const bool inverted =
      TagOr<std::uint16_t>(tiff, TIFFTAG_PHOTOMETRIC, 0) == PHOTOMETRIC_MINISWHITE;
  std::vector<std::uint16_t> tile(static_cast<std::size_t>(tileWidth) * tileHeight);
  const auto width = static_cast<std::uint32_t>(bitmap.Width());
  const auto height = static_cast<std::uint32_t>(bitmap.Height());
  for (std::uint32_t top = 0; top < height; top += tileHeight)
    for (std::uint32_t left = 0; left < width; left += tileWidth) {
      if (TIFFReadTile(tiff, tile.data(), left, top, 0, 0) < 0) ThrowCorrupt(kFormat);
      for (std::uint32_t y = top; y < std::min(height, top + tileHeight); ++y) {
        std::uint8_t* out =
            bitmap.Row(static_cast<int>(y)).data() + 3 * static_cast<std::size_t>(left);
        const std::uint16_t* in = tile.data() + static_cast<std::size_t>(y - top) * tileWidth;
        // Clips the padding of edge tiles: with width 300 and tiles of 256, the second tile gives
        // 44 columns. in is set anew for each row from tileWidth, so the skipped samples do not
        // shift the next row.
        for (std::uint32_t x = left; x < std::min(width, left + tileWidth); ++x, ++in, out += 3) {
          // Keeps the high byte: 0xABCD becomes 171, or 84 where 0 means white.
          const auto gray = static_cast<std::uint8_t>(inverted ? 255 - (*in >> 8) : *in >> 8);
          out[0] = out[1] = out[2] = gray;
        }
      }
    }
}

// How many bytes a compression makes from one at most, 0 where it has no useful bound.
// PackBits makes 128 from 2; deflate 1032 from 1; LZW strings grow by one byte a code
// between clear codes, about 1400 bytes a byte of its 9 to 12 bit codes.
std::uint64_t MaxRatio(std::uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE:
      return 1;
    case COMPRESSION_PACKBITS:
      return 64;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
      return 1032;
    case COMPRESSION_LZW:
      return 2048;
    default:
      return 0;
  }
}

// Before allocating: every strip (or tile) the table lists must hold data and lie inside
// the file, and the data must be able to make the picture where the compression bounds
// its ratio.
void CheckStripTable(TIFF* tiff, std::size_t fileSize, std::uint64_t rawBytes) {
  const std::uint32_t count =
      TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
  std::uint64_t stored = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    int error = 0;
    const std::uint64_t offset = TIFFGetStrileOffsetWithErr(tiff, i, &error);
    const std::uint64_t length = TIFFGetStrileByteCountWithErr(tiff, i, &error);
    // Comparing length with fileSize - offset avoids a sum that could wrap, and the offset test
    // before it keeps the subtraction from wrapping. In a file of 1000 bytes, offset 900 with
    // length 200 fails because only 100 remain.
    if (error || length == 0 || offset > fileSize || length > fileSize - offset)
      ThrowCorrupt(kFormat);
    stored += length;
  }
  const std::uint64_t ratio =
      MaxRatio(TagOr<std::uint16_t>(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE));
  // From 1000 stored bytes deflate can make at most 1032000, so a 1000 x 1000 RGB picture needing
  // 3000000 is refused. A ratio of 0 skips the test.
  if (ratio && stored * ratio < rawBytes) ThrowCorrupt(kFormat);
}

// Size of the unpacked samples, with each row rounded up to a whole byte: 10 pixels of 1 bit take
// 2 bytes.
std::uint64_t RawBytes(TIFF* tiff, std::uint32_t width, std::uint32_t height) {
  const std::uint64_t bits = std::uint64_t{TagOr<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE, 1)} *
                             TagOr<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  return (width * bits + 7) / 8 * height;
}

}  // namespace

// The version number follows the byte-order mark in that same order, so 42, or 43 for BigTIFF,
// comes first after II and last after MM.
bool LooksLikeTiff(std::span<const std::uint8_t> head) {
  static constexpr std::uint8_t intel[] = {'I', 'I', 42, 0}, motorola[] = {'M', 'M', 0, 42};
  static constexpr std::uint8_t bigIntel[] = {'I', 'I', 43, 0}, bigMotorola[] = {'M', 'M', 0, 43};
  if (head.size() < 4) return false;
  for (const auto* magic : {intel, motorola, bigIntel, bigMotorola})
    if (std::memcmp(head.data(), magic, 4) == 0) return true;
  return false;
}

TImageBitmap ReadTiff(std::span<const std::uint8_t> file, TIOParams& io,
                      const TDecodeLimits& limits) {
  // Declared before handle so that it is destroyed after it, as libtiff holds a pointer to it
  // until the TIFF is closed.
  TTiffMemory memory{file};
  TTiffHandle handle;
  handle.Set(TIFFClientOpenExt("memory", "r", &memory, ReadMemory, WriteNothing, SeekMemory,
                               CloseNothing, MemorySize, MapMemory, UnmapNothing,
                               handle.Options()));
  TIFF* tiff = handle.Get();
  if (!tiff) ThrowCorrupt(kFormat);
  const auto width = TagOr<std::uint32_t>(tiff, TIFFTAG_IMAGEWIDTH, 0);
  const auto height = TagOr<std::uint32_t>(tiff, TIFFTAG_IMAGELENGTH, 0);
  // Runs before the sizes are used for arithmetic, casts to int or allocation; the steps below
  // rely on it.
  CheckImageSize(width, height, kFormat, limits.MaxPixels, 4);  // colour and alpha
  CheckStripTable(tiff, file.size(), RawBytes(tiff, width, height));
  io.Width = static_cast<int>(width);
  io.Height = static_cast<int>(height);
  RecordTags(tiff, io);
  ReadTiffMetadata(file, io.Metadata);
  // Colour rows are written whole, strip by strip as the data decodes: a header claiming
  // more than the data holds costs only the rows the data makes.
  TImageBitmap bitmap = IsBilevel(tiff) ? TImageBitmap(io.Width, io.Height, TPixelLayout::Bits1)
                                        : TImageBitmap(io.Width, io.Height, TPixelLayout::Rgb24,
                                                       TImageBitmap::TUninitialized{});
  // Both readers fill the whole bitmap or throw, which matters because the colour bitmap starts
  // uninitialized.
  if (IsGray16Tiled(tiff)) {
    ReadGray16Tiles(tiff, bitmap);
  } else {
    ReadPixels(tiff, bitmap);
  }
  return bitmap;
}

namespace {

// Used for the tags and again for the rows, so that both agree on 3 or 4 samples a pixel.
bool WithAlpha(const TImageBitmap& image, const TIOParams& io) {
  return io.WriteAlpha && image.HasAlpha();
}

void SetColorTags(TIFF* tiff, const TIOParams& io, bool alpha) {
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, alpha ? 4 : 3);
  if (alpha) {
    const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  if (io.TiffCompression == TTiffCompression::Jpeg) {
    TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, std::clamp(io.TiffJpegQuality, 1, 100));
    // libtiff converts RGB rows to YCbCr, what JPEG compresses well, only without alpha.
    if (alpha) {
      TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
      return;
    }
    // The file holds YCbCr while WriteRows hands over RGB; JPEGCOLORMODE_RGB asks libtiff to
    // convert. The return skips the predictor, which belongs to LZW and deflate.
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    return;
  }
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  // Horizontal prediction stores differences between neighbouring pixels, channel by channel: 100,
  // 102, 105 become 100, 2, 3, which packs better in smooth areas.
  if (io.TiffCompression == TTiffCompression::Lzw ||
      io.TiffCompression == TTiffCompression::Deflate)
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
}

void SetTags(TIFF* tiff, const TImageBitmap& image, const TIOParams& io, bool bilevel) {
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.Width()));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.Height()));
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, static_cast<std::uint16_t>(ReadOrientation(io.Metadata)));
  // Must precede the JPEG quality and predictor tags, which libtiff knows only once their codec is
  // chosen.
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, TagFromCompression(io.TiffCompression));
  if (bilevel) {
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);  // the fax convention
  } else {
    SetColorTags(tiff, io, WithAlpha(image, io));
  }
  // Has to follow the size and sample tags, from which libtiff works out how many rows make a
  // strip.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  // Both values are needed; one alone is dropped, as is the 0 that ReadTiff records for an unknown
  // resolution.
  if (io.DpiX > 0 && io.DpiY > 0) {
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(io.DpiX));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(io.DpiY));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  }
  const TImageMetadata& metadata = io.Metadata;
  if (!metadata.IccProfile.empty())
    TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(metadata.IccProfile.size()),
                 metadata.IccProfile.data());
  if (!metadata.Comment.empty())
    TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, metadata.Comment.c_str());
}

// libtiff may alter the buffer it is given (predictors work in place), so every row is
// handed over in a scratch copy.
bool WriteRows(TIFF* tiff, const TImageBitmap& image, bool bilevel, bool alpha) {
  if (bilevel) {
    TBilevelRows rows(image);
    std::vector<std::uint8_t> scratch(RowBytes(TPixelLayout::Bits1, image.Width()));
    for (int y = 0; y < image.Height(); ++y) {
      const std::uint8_t* row = rows.Row(y);
      // SetTags declares 0 as white, the reverse of the bitmap's set bits, so each byte is
      // flipped: 0xF0 becomes 0x0F.
      for (std::size_t i = 0; i < scratch.size(); ++i)
        scratch[i] = static_cast<std::uint8_t>(~row[i]);
      if (TIFFWriteScanline(tiff, scratch.data(), static_cast<std::uint32_t>(y), 0) != 1)
        return false;
    }
    return true;
  }
  TColorRows rows(image, true);  // converted into its own scratch row (RGB order)
  std::vector<std::uint8_t> rgba(alpha ? static_cast<std::size_t>(image.Width()) * 4 : 0);
  for (int y = 0; y < image.Height(); ++y) {
    std::uint8_t* row = const_cast<std::uint8_t*>(rows.Row(y));
    if (alpha) {
      const std::uint8_t* a = image.AlphaPlane()->Row(y).data();
      for (int x = 0; x < image.Width(); ++x) {
        // Pixel 2 moves from bytes 6 to 8 of the colour row to bytes 8 to 10, with its alpha at
        // byte 11.
        std::memcpy(&rgba[4 * static_cast<std::size_t>(x)], row + 3 * x, 3);
        rgba[4 * static_cast<std::size_t>(x) + 3] = a[x];
      }
      row = rgba.data();
    }
    if (TIFFWriteScanline(tiff, row, static_cast<std::uint32_t>(y), 0) != 1) return false;
  }
  return true;
}

void EncodeTiff(const TImageBitmap& image, const TIOParams& io, std::FILE* out) {
  TTiffHandle handle;
  handle.Set(TIFFClientOpenExt("stream", "w", out, ReadNothing, WriteStream, SeekStream,
                               CloseNothing, StreamSize, MapNothing, UnmapNothing,
                               handle.Options()));
  if (!handle.Get()) throw TError("Cannot write TIFF data: " + handle.Error());
  // The CCITT schemes store nothing but one bit a pixel, so they force it for any image. JPEG is
  // excluded because it needs 8-bit samples even for a black-and-white picture.
  const bool bilevel = IsBilevelCompression(io.TiffCompression) ||
                       (IsBilevelSave(image, io) && io.TiffCompression != TTiffCompression::Jpeg);
  SetTags(handle.Get(), image, io, bilevel);
  // Close runs only after all rows went through, and its flush counts as part of the result. If a
  // row fails, the destructor closes the TIFF instead. The message outlives Close, so it can still
  // be reported.
  if (!WriteRows(handle.Get(), image, bilevel, WithAlpha(image, io)) || !handle.Close())
    throw TError("Cannot write TIFF data: " + handle.Error());
}

}  // namespace

void WriteTiff(const TImageBitmap& image, const TIOParams& io, std::FILE* out) {
  // Checked before anything reaches out. EncodeTiff is then passed on as the callback that
  // produces the TIFF itself.
  if (image.Empty()) throw TError("Cannot save an empty image");
  WriteWithEmbeddedMetadata(image, io, out, EncodeTiff);
}

}  // namespace tw
