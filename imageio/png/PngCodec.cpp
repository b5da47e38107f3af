/*
 * Converts between PNG data and TImageBitmap, with libpng handling the chunks and a separate
 * compressor producing most saved pixel data. Reading goes from ReadPng into Decode, which records
 * the header in io, picks a layout, sets libpng's transforms to match and only then reads rows.
 * Writing goes from WritePng into Encode, which sends the header chunks and either finishes the
 * file or leaves the pixels to CompressPngRows, whose output goes out through WriteChunk. A libpng
 * error stores its text in the reader's or writer's Message and jumps back to the function that
 * called setjmp; that function returns false and its caller throws.
 */
#include "imageio/png/PngCodec.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "imageio/CodecSupport.h"
#include "imageio/png/PngImageData.h"
#include "platform/Error.h"

// libpng reports errors by jumping to the setjmp of png_jmpbuf. The functions that set
// it (Decode, Encode, WriteChunk) and the helpers they call around libpng hold no
// objects with destructors; every buffer belongs to the caller.

namespace tw {

namespace {

constexpr char kFormat[] = "PNG";
constexpr double kMetresPerInch = 0.0254;
constexpr char kXmpKey[] = "XML:com.adobe.xmp";
constexpr char kCommentKey[] = "Comment";

// A read position in the caller's bytes, which must outlive it. Offset stays at or below
// Data.size(); Decode also uses it to see how much input is left after the header.
struct TPngSource {
  std::span<const std::uint8_t> Data;
  std::size_t Offset = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<TPngSource*>(png_get_io_ptr(png));
  // Comparing with what is left cannot overflow, as adding length to Offset could. png_error does
  // not return, so a short input never reaches the copy.
  if (length > source->Data.size() - source->Offset) png_error(png, "unexpected end of file");
  std::memcpy(out, source->Data.data() + source->Offset, length);
  source->Offset += length;
}

// A fixed array, so that storing a message allocates nothing just before a jump that skips
// destructors. Longer messages are cut to 199 characters.
struct TPngMessage {
  char Text[200] = {};
};

// libpng requires that an error handler does not return. The text must be stored before the jump,
// since ThrowWriteError reads it afterwards.
void OnError(png_structp png, png_const_charp message) {
  if (auto* sink = static_cast<TPngMessage*>(png_get_error_ptr(png)))
    std::snprintf(sink->Text, sizeof sink->Text, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Owns the two libpng structures. libpng keeps the address of Message, so the object must stay
// where it was built, which is why copying is deleted.
struct TPngReader {
  TPngMessage Message;
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  TPngReader() {
    Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &Message, OnError, OnWarning);
    if (Png) Info = png_create_info_struct(Png);
    if (!Png || !Info) throw TError("Out of memory reading a PNG file");
  }
  ~TPngReader() { png_destroy_read_struct(&Png, &Info, nullptr); }
  TPngReader(const TPngReader&) = delete;
  TPngReader& operator=(const TPngReader&) = delete;
};

struct TPngWriter {
  TPngMessage Message;
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  TPngWriter() {
    Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &Message, OnError, OnWarning);
    if (Png) Info = png_create_info_struct(Png);
    if (!Png || !Info) throw TError("Out of memory writing a PNG file");
  }
  ~TPngWriter() { png_destroy_write_struct(&Png, &Info); }
  TPngWriter(const TPngWriter&) = delete;
  TPngWriter& operator=(const TPngWriter&) = delete;
};

// Brings a sample of the given bit depth to 0..255: 16-bit values keep their high byte, smaller
// ones are stretched so that the largest becomes 255. At depth 4, 9 gives 9 * 255 / 15 = 153; at
// depth 1, 1 gives 255.
std::uint8_t ScaleTo8(unsigned value, int depth) {
  if (depth == 16) return static_cast<std::uint8_t>(value >> 8);
  if (depth >= 8) return static_cast<std::uint8_t>(value);
  return static_cast<std::uint8_t>(value * 255 / ((1u << depth) - 1));
}

// The background is stored as a palette index, a gray or a colour at the file's own depth. This
// must therefore run before png_read_update_info, after which info describes the transformed rows.
std::optional<TRgb8> ReadBackground(png_structp png, png_infop info) {
  png_color_16p background = nullptr;
  if (!png_get_bKGD(png, info, &background)) return std::nullopt;
  const int depth = png_get_bit_depth(png, info);
  switch (png_get_color_type(png, info)) {
    case PNG_COLOR_TYPE_PALETTE: {
      png_colorp palette = nullptr;
      int count = 0;
      // An index beyond the palette counts as no background, rather than reading past the entries.
      if (!png_get_PLTE(png, info, &palette, &count) || background->index >= count)
        return std::nullopt;
      const png_color& c = palette[background->index];
      return TRgb8{c.red, c.green, c.blue};
    }
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA: {
      std::uint8_t gray = ScaleTo8(background->gray, depth);
      return TRgb8{gray, gray, gray};
    }
    default:
      return TRgb8{ScaleTo8(background->red, depth), ScaleTo8(background->green, depth),
                   ScaleTo8(background->blue, depth)};
  }
}

// The metadata chunks before the pixels: colour profile, EXIF, the XMP packet and the
// comment.
void RecordMetadata(png_structp png, png_infop info, TImageMetadata& metadata) {
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 length = 0;
  // The pointers libpng hands out here belong to info and go away with it, hence the copies.
  if (png_get_iCCP(png, info, &name, &compression, &profile, &length))
    metadata.IccProfile.assign(profile, profile + length);
  png_bytep exif = nullptr;
  if (png_get_eXIf_1(png, info, &length, &exif) && exif) metadata.Exif.assign(exif, exif + length);
  png_textp texts = nullptr;
  const int count = png_get_text(png, info, &texts, nullptr);
  for (int i = 0; i < count; ++i) {
    // libpng keeps the length of international text in itxt_length and that of plain or compressed
    // Latin text in text_length; the compression value tells which kind it is.
    const std::string_view key = texts[i].key;
    const std::size_t size = texts[i].compression >= PNG_ITXT_COMPRESSION_NONE
                                 ? texts[i].itxt_length
                                 : texts[i].text_length;
    // The first non-empty text under a key wins and later duplicates are ignored. For the same
    // reason, text already in metadata on entry is kept over the file's.
    if (key == kXmpKey && metadata.Xmp.empty())
      metadata.Xmp.assign(texts[i].text, size);
    else if (key == kCommentKey && metadata.Comment.empty())
      metadata.Comment.assign(texts[i].text, size);
  }
}

// Runs between png_read_info and the transforms, so the depth and channel count recorded in io are
// the file's, not those of the decoded rows.
void RecordHeader(png_structp png, png_infop info, TIOParams& io, std::uint64_t maxPixels) {
  // Colour, alpha and, for interlaced files with alpha, a whole image of scratch rows.
  const bool interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
  // The last argument counts bytes per pixel: 3 of colour and 1 of alpha make 4, and 4 more for a
  // scratch pixel make 8. The check comes before the sizes are narrowed to int.
  CheckImageSize(png_get_image_width(png, info), png_get_image_height(png, info), kFormat,
                 maxPixels, interlaced ? 8 : 4);
  io.FileType = TFileType::Png;
  io.Width = static_cast<int>(png_get_image_width(png, info));
  io.Height = static_cast<int>(png_get_image_height(png, info));
  io.BitsPerSample = png_get_bit_depth(png, info);
  io.SamplesPerPixel = png_get_channels(png, info);
  io.PngInterlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
  io.PngBackground = ReadBackground(png, info);
  png_uint_32 resX = 0, resY = 0;
  int unit = 0;
  // Without the metre unit the two numbers give only a pixel aspect ratio, so io's resolution is
  // left as it was. 2835 pixels per metre become 72.009 dpi.
  if (png_get_pHYs(png, info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER) {
    io.DpiX = resX * kMetresPerInch;
    io.DpiY = resY * kMetresPerInch;
  }
  RecordMetadata(png, info, io.Metadata);
}

// The choice settles the bitmap layout, whether colour transforms are set and whether rows need
// the scratch buffer. BilevelInverted is a 1-bit palette whose entry 0 is white.
enum class TPngShape { Bilevel, BilevelInverted, Color, ColorAlpha };

// Black-and-white sources keep their 1-bit rows; everything else becomes blue-green-red
// with an alpha channel when the file has one (tRNS included).
TPngShape ChooseShape(png_structp png, png_infop info) {
  const int type = png_get_color_type(png, info);
  // A tRNS chunk makes a file transparent although its colour type has no alpha bit;
  // png_set_expand later turns it into an alpha channel.
  const bool transparent = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  if (png_get_bit_depth(png, info) == 1 && !transparent) {
    if (type == PNG_COLOR_TYPE_GRAY) return TPngShape::Bilevel;
    png_colorp palette = nullptr;
    int count = 0;
    if (type == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(png, info, &palette, &count) && count == 2) {
      TRgb8 first{palette[0].red, palette[0].green, palette[0].blue};
      TRgb8 second{palette[1].red, palette[1].green, palette[1].blue};
      // The 1-bit layout takes a set bit as white. If entry 0 is the white one, the file's bits
      // mean the opposite and are flipped after decoding.
      if (IsBlackWhitePair(first, second))
        return first.R ? TPngShape::BilevelInverted : TPngShape::Bilevel;
    }
  }
  return transparent ? TPngShape::ColorAlpha : TPngShape::Color;
}

// Brings palette, gray, low-depth and 16-bit sources to 8-bit blue-green-red, plus alpha if the
// file has transparency. Decode relies on the resulting 3 or 4 bytes per pixel when it sizes its
// rows.
void SetColorTransforms(png_structp png, png_infop info) {
  png_set_expand(png);
  if (png_get_bit_depth(png, info) == 16) png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
}

void SplitAlphaRow(const std::uint8_t* bgra, TImageBitmap& bitmap, int y) {
  std::uint8_t* bgr = bitmap.Row(y).data();
  std::uint8_t* alpha = bitmap.Alpha().Row(y).data();
  for (int x = 0; x < bitmap.Width(); ++x, bgra += 4, bgr += 3) {
    bgr[0] = bgra[0];
    bgr[1] = bgra[1];
    bgr[2] = bgra[2];
    alpha[x] = bgra[3];
  }
}

void InvertRows(TImageBitmap& bitmap) {
  for (int y = 0; y < bitmap.Height(); ++y)
    for (auto& byte : bitmap.Row(y)) byte = static_cast<std::uint8_t>(~byte);
}

// Rows with alpha go through scratch (all of the image when interlaced, since later
// passes fill in rows of earlier ones) and are split into colour and alpha in the last
// pass; other rows are read straight into the bitmap.
bool Decode(TPngReader& reader, TPngSource& source, TImageBitmap& bitmap, TIOParams& io,
            std::uint64_t maxPixels, std::vector<std::uint8_t>& scratch) {
  png_structp png = reader.Png;
  png_infop info = reader.Info;
  // Errors raised by libpng further down come back here. Nothing assigned after this line may be
  // read on that path, since its value could be lost in the jump.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &source, ReadFromMemory);
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);  // CheckImageSize decides
  png_read_info(png, info);
  RecordHeader(png, info, io, maxPixels);
  // Deflate makes at most 1032 bytes from one: what follows the header must be able to
  // hold the rows before they are allocated.
  constexpr std::uint64_t kMaxDeflateRatio = 1032;
  // Still the file's own row size, as no transform is set yet. For 1000 x 1000 pixels of 8-bit RGB
  // this is 3,000,000 bytes, so fewer than 2907 remaining input bytes mean a truncated file.
  const std::uint64_t rawBytes = std::uint64_t{png_get_rowbytes(png, info)} * io.Height;
  if ((source.Data.size() - source.Offset) * kMaxDeflateRatio < rawBytes) return false;
  const TPngShape shape = ChooseShape(png, info);
  const bool bilevel = shape == TPngShape::Bilevel || shape == TPngShape::BilevelInverted;
  if (!bilevel) SetColorTransforms(png, info);
  // Gives 7 passes for an interlaced file, otherwise 1. It has to come before
  // png_read_update_info, which fixes the row format.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  bitmap.Allocate(io.Width, io.Height, bilevel ? TPixelLayout::Bits1 : TPixelLayout::Rgb24);
  const bool alpha = shape == TPngShape::ColorAlpha;
  const std::size_t scratchRow = static_cast<std::size_t>(io.Width) * 4;
  if (alpha) scratch.resize(scratchRow * (passes > 1 ? io.Height : 1));
  // In each interlace pass libpng fills in only that pass's pixels and leaves the others alone, so
  // a given y must get the same buffer in every pass.
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < io.Height; ++y) {
      if (!alpha) {
        png_read_row(png, bitmap.Row(y).data(), nullptr);
        continue;
      }
      std::uint8_t* row = scratch.data() + (passes > 1 ? y * scratchRow : 0);
      png_read_row(png, row, nullptr);
      if (pass == passes - 1) SplitAlphaRow(row, bitmap, y);
    }
  }
  // Reads on to the end chunk, so a file cut off after its last row still fails. Text chunks found
  // here are not recorded, since RecordMetadata has already run.
  png_read_end(png, nullptr);
  if (shape == TPngShape::BilevelInverted) InvertRows(bitmap);
  return true;
}

// io numbers the filters its own way: 2 is Paeth, which PNG numbers 4. FilterRowAsChosen reads the
// same numbers, so both must change together. -1 leaves the choice to libpng.
int FilterFlag(int filter) {
  switch (filter) {
    case 0:
      return PNG_FILTER_NONE;
    case 1:
      return PNG_FILTER_SUB;
    case 2:
      return PNG_FILTER_PAETH;
    default:
      return -1;
  }
}

// Rounds to the nearest whole number, so a resolution may come back slightly changed: 72 dpi is
// written as 2835, which reads as 72.009.
png_uint_32 DpiToPixelsPerMetre(double dpi) {
  return static_cast<png_uint_32>(std::lround(dpi / kMetresPerInch));
}

// An uncompressed international text chunk: XMP readers that scan files for the packet
// expect it so.
png_text Text(const char* key, const std::string& text) {
  png_text chunk{};
  chunk.compression = PNG_ITXT_COMPRESSION_NONE;
  // The chunk only borrows both strings. They must live until png_set_text has copied them.
  chunk.key = const_cast<png_charp>(key);
  chunk.text = const_cast<png_charp>(text.c_str());
  chunk.itxt_length = text.size();
  return chunk;
}

// Must run before png_write_info, which writes the chunks set here ahead of the pixels.
void SetMetadataChunks(png_structp png, png_infop info, const TImageMetadata& metadata) {
  if (!metadata.IccProfile.empty())
    png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, metadata.IccProfile.data(),
                 static_cast<png_uint_32>(metadata.IccProfile.size()));
  if (!metadata.Exif.empty())
    png_set_eXIf_1(png, info, static_cast<png_uint_32>(metadata.Exif.size()),
                   const_cast<png_bytep>(metadata.Exif.data()));
  png_text texts[2];
  int count = 0;
  if (!metadata.Xmp.empty()) texts[count++] = Text(kXmpKey, metadata.Xmp);
  if (!metadata.Comment.empty()) texts[count++] = Text(kCommentKey, metadata.Comment);
  if (count > 0) png_set_text(png, info, texts, count);
}

void SetChunks(png_structp png, png_infop info, const TIOParams& io) {
  if (io.PngBackground) {
    png_color_16 background{};
    background.red = io.PngBackground->R;
    background.green = io.PngBackground->G;
    background.blue = io.PngBackground->B;
    png_set_bKGD(png, info, &background);
  }
  // The chunk holds both directions, so a resolution known in only one is not written.
  if (io.DpiX > 0 && io.DpiY > 0)
    png_set_pHYs(png, info, DpiToPixelsPerMetre(io.DpiX), DpiToPixelsPerMetre(io.DpiY),
                 PNG_RESOLUTION_METER);
  SetMetadataChunks(png, info, io.Metadata);
}

// The header's colour type, the rows of TLibpngRows and the choice of compressor all depend on
// this answer. If they disagreed, libpng would read four bytes per pixel from three-byte rows.
bool WithAlpha(const TImageBitmap& image, const TIOParams& io) {
  return io.WriteAlpha && image.HasAlpha();
}

// Black-and-white rows go to libpng as they are: a set bit is white in both.
bool Bilevel(const TImageBitmap& image, const TIOParams& io) {
  return IsBilevelSave(image, io) && !WithAlpha(image, io);
}

// Rows that libpng's own row writer takes, rather than the pool's compressor.
bool ThroughLibpng(const TImageBitmap& image, const TIOParams& io) {
  // CompressPngRows makes only non-interlaced rows of three bytes per pixel. Encode and WritePng
  // both ask here, so that the pixels are written by exactly one of the two routes.
  return io.PngInterlaced || WithAlpha(image, io) || Bilevel(image, io);
}

// Rows for libpng's own row writer: blue-green-red, followed by alpha when it is written.
class TLibpngRows {
 public:
  TLibpngRows(const TImageBitmap& image, const TIOParams& io)
      : colors_(image, false), image_(image), bilevel_(Bilevel(image, io)) {
    // Allocated here, before Encode calls setjmp. An empty scratch_ also tells Row that no alpha
    // is written.
    if (WithAlpha(image, io)) scratch_.resize(static_cast<std::size_t>(image.Width()) * 4);
  }
  // The result may point into a buffer that the next call overwrites, so it must be used up first.
  // Interlaced saving asks for each row once per pass.
  const std::uint8_t* Row(int y) {
    if (bilevel_) return image_.Row(y).data();
    const std::uint8_t* bgr = colors_.Row(y);
    if (scratch_.empty()) return bgr;
    const std::uint8_t* alpha = image_.AlphaPlane()->Row(y).data();
    for (int x = 0; x < image_.Width(); ++x) {
      std::memcpy(&scratch_[4 * static_cast<std::size_t>(x)], bgr + 3 * x, 3);
      scratch_[4 * static_cast<std::size_t>(x) + 3] = alpha[x];
    }
    return scratch_.data();
  }

 private:
  TColorRows colors_;
  const TImageBitmap& image_;
  bool bilevel_;
  std::vector<std::uint8_t> scratch_;
};

// The header chunks, then the rows when libpng writes them (ThroughLibpng); other rows
// follow through WriteChunk, filtered and compressed on the thread pool.
bool Encode(TPngWriter& writer, const TImageBitmap& image, const TIOParams& io, std::FILE* out,
            TLibpngRows& rows) {
  png_structp png = writer.Png;
  png_infop info = writer.Info;
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, out);
  png_set_benign_errors(png, 1);  // a profile libpng dislikes is dropped, not fatal
  const bool alpha = WithAlpha(image, io);
  const bool bilevel = Bilevel(image, io);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width()),
               static_cast<png_uint_32>(image.Height()), bilevel ? 1 : 8,
               bilevel ? PNG_COLOR_TYPE_GRAY
               : alpha ? PNG_COLOR_TYPE_RGB_ALPHA
                       : PNG_COLOR_TYPE_RGB,
               io.PngInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, std::clamp(io.PngCompression, 0, 9));
  if (int flag = FilterFlag(io.PngFilter); flag >= 0)
    png_set_filter(png, PNG_FILTER_TYPE_BASE, flag);
  SetChunks(png, info, io);
  // Writes the header and the chunks set so far; anything that belongs before the pixels has to be
  // set by now.
  png_write_info(png, info);
  // The file is still open-ended at this point: WritePng adds the IDAT and IEND chunks.
  if (!ThroughLibpng(image, io)) return true;
  if (!bilevel) png_set_bgr(png);
  const int passes = png_set_interlace_handling(png);
  // libpng wants full rows in every pass and picks out the pixels that belong to it.
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < image.Height(); ++y) png_write_row(png, rows.Row(y));
  png_write_end(png, nullptr);  // the metadata chunks went before the pixels
  return true;
}

// One chunk through libpng's chunk writer (IDAT data, or the closing IEND that
// png_write_end only writes after rows that went through libpng).
bool WriteChunk(TPngWriter& writer, const char* name, std::span<const std::uint8_t> data) {
  // Encode has returned, so its jump target is no longer valid and each call sets its own. It also
  // keeps the jump on the stack of the thread that is writing.
  if (setjmp(png_jmpbuf(writer.Png))) return false;
  png_write_chunk(writer.Png, reinterpret_cast<png_const_bytep>(name), data.data(), data.size());
  return true;
}

[[noreturn]] void ThrowWriteError(const TPngWriter& writer) {
  throw TError(std::string("Cannot write PNG data: ") + writer.Message.Text);
}

}  // namespace

bool LooksLikePng(std::span<const std::uint8_t> head) {
  // The length is checked first because png_sig_cmp reads eight bytes.
  return head.size() >= 8 && png_sig_cmp(head.data(), 0, 8) == 0;
}

TImageBitmap ReadPng(std::span<const std::uint8_t> file, TIOParams& io,
                     const TDecodeLimits& limits) {
  TPngReader reader;
  TPngSource source{file};
  TImageBitmap bitmap;
  std::vector<std::uint8_t> scratch;
  // When this throws, io may already hold the header's values, since they are recorded before the
  // rows are read.
  if (!Decode(reader, source, bitmap, io, limits.MaxPixels, scratch)) ThrowCorrupt(kFormat);
  return bitmap;
}

void WritePng(const TImageBitmap& image, const TIOParams& io, std::FILE* out) {
  if (image.Empty()) throw TError("Cannot save an empty image");
  TPngWriter writer;
  TLibpngRows rows(image, io);
  if (!Encode(writer, image, io, out, rows)) ThrowWriteError(writer);
  if (ThroughLibpng(image, io)) return;
  // The pieces arrive in stream order and one at a time, though possibly on pool threads. Each
  // becomes an IDAT chunk, and together they form a single zlib stream. An exception thrown here
  // stops the remaining bands.
  CompressPngRows(image, io.PngCompression, io.PngFilter, [&](std::span<const std::uint8_t> data) {
    if (!WriteChunk(writer, "IDAT", data)) ThrowWriteError(writer);
  });
  if (!WriteChunk(writer, "IEND", {})) ThrowWriteError(writer);
}

}  // namespace tw
