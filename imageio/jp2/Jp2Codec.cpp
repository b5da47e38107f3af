/*
 * Recognises JPEG 2000 data, boxed or as a bare codestream, and decodes it with OpenJPEG into a
 * 1-bit or 24-bit bitmap. ReadJpeg2000 attaches the codec to the bytes in memory, reads the
 * header, checks the image size and has CheckTileParts walk the raw tile-parts before any samples
 * are decoded. The stream callbacks share one TJp2Source, whose offset is the read position.
 * Convert then samples each component through TComponentReader, and ToBgr turns the samples into
 * pixels.
 */
#include "imageio/jp2/Jp2Codec.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imageio/CodecSupport.h"
#include "imageio/PixelBits.h"
#include "platform/Error.h"

namespace tw {

namespace {

constexpr char kFormat[] = "JPEG 2000";
constexpr std::uint8_t kJp2Signature[] = {0,   0,   0,    0x0C, 'j',  'P',
                                          ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
constexpr std::uint8_t kCodestreamStart[] = {0xFF, 0x4F, 0xFF, 0x51};  // SOC, then SIZ

bool StartsWith(std::span<const std::uint8_t> head, std::span<const std::uint8_t> magic) {
  return head.size() >= magic.size() && std::memcmp(head.data(), magic.data(), magic.size()) == 0;
}

struct TJp2Source {
  std::span<const std::uint8_t> Data;
  // The callbacks keep this between 0 and Data.size(), so the subtractions for the bytes left
  // cannot wrap.
  std::size_t Offset = 0;
};

// OpenJPEG takes -1, not 0, as the end of the stream; before the end, a count smaller than asked
// for is a normal result.
OPJ_SIZE_T ReadFromMemory(void* buffer, OPJ_SIZE_T size, void* user) {
  auto* source = static_cast<TJp2Source*>(user);
  const std::size_t left = source->Data.size() - source->Offset;
  if (left == 0) return static_cast<OPJ_SIZE_T>(-1);
  const std::size_t count = std::min<std::size_t>(size, left);
  std::memcpy(buffer, source->Data.data() + source->Offset, count);
  source->Offset += count;
  return count;
}

// Moves either way but stops at the ends of the data: at offset 90 of 100, a skip of 20 moves by
// 10 and returns 10, and a skip of -200 returns -90.
OPJ_OFF_T SkipInMemory(OPJ_OFF_T count, void* user) {
  auto* source = static_cast<TJp2Source*>(user);
  const auto left = static_cast<OPJ_OFF_T>(source->Data.size() - source->Offset);
  const OPJ_OFF_T skipped =
      std::clamp<OPJ_OFF_T>(count, -static_cast<OPJ_OFF_T>(source->Offset), left);
  source->Offset = static_cast<std::size_t>(static_cast<OPJ_OFF_T>(source->Offset) + skipped);
  return skipped;
}

OPJ_BOOL SeekInMemory(OPJ_OFF_T position, void* user) {
  auto* source = static_cast<TJp2Source*>(user);
  // The sign is tested before the cast, and a position equal to the size is allowed, after which
  // the next read reports the end.
  if (position < 0 || static_cast<std::uint64_t>(position) > source->Data.size()) return OPJ_FALSE;
  source->Offset = static_cast<std::size_t>(position);
  return OPJ_TRUE;
}

void IgnoreMessage(const char*, void*) {}

// The codec, stream and image of one decode, released together.
struct TJp2Decoder {
  opj_codec_t* Codec = nullptr;
  opj_stream_t* Stream = nullptr;
  opj_image_t* Image = nullptr;
  TJp2Decoder() = default;
  TJp2Decoder(const TJp2Decoder&) = delete;
  TJp2Decoder& operator=(const TJp2Decoder&) = delete;
  // Members still null are passed over, so a throw halfway through Open releases just what was
  // created.
  ~TJp2Decoder() {
    if (Image) opj_image_destroy(Image);
    if (Stream) opj_stream_destroy(Stream);
    if (Codec) opj_destroy_codec(Codec);
  }
};

void Open(TJp2Decoder& decoder, TJp2Source& source) {
  const bool boxed = StartsWith(source.Data, kJp2Signature);
  decoder.Codec = opj_create_decompress(boxed ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  decoder.Stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
  if (!decoder.Codec || !decoder.Stream) throw TError("Out of memory reading a JPEG 2000 file");
  opj_set_error_handler(decoder.Codec, IgnoreMessage, nullptr);
  opj_set_warning_handler(decoder.Codec, IgnoreMessage, nullptr);
  opj_set_info_handler(decoder.Codec, IgnoreMessage, nullptr);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(decoder.Codec, &parameters)) ThrowCorrupt(kFormat);
  opj_stream_set_read_function(decoder.Stream, ReadFromMemory);
  opj_stream_set_skip_function(decoder.Stream, SkipInMemory);
  opj_stream_set_seek_function(decoder.Stream, SeekInMemory);
  // The stream keeps this pointer without owning it, so source must outlive the stream;
  // ReadJpeg2000 declares source before decoder, which destroys it last.
  opj_stream_set_user_data(decoder.Stream, &source, nullptr);
  opj_stream_set_user_data_length(decoder.Stream, source.Data.size());
}

// One component sampled on the image grid and scaled to 8 bits.
class TComponentReader {
 public:
  // The clamp keeps max_ at 1 or more, as At divides by it. A signed 8-bit component gets an
  // offset of 128, which moves -128..127 to 0..255.
  explicit TComponentReader(const opj_image_comp_t& component) : c_(component) {
    const int precision = std::clamp<int>(static_cast<int>(c_.prec), 1, 31);
    max_ = (std::int64_t{1} << precision) - 1;
    offset_ = c_.sgnd ? std::int64_t{1} << (precision - 1) : 0;
  }
  std::uint8_t At(int x, int y) const {
    // Subsampled components repeat their samples: with dx 2, x 6 and 7 both read column 3.
    // Positions past the last column use the last one, and w must not be 0, which ComponentsUsable
    // ensures.
    const std::uint32_t cx =
        std::min<std::uint32_t>(static_cast<std::uint32_t>(x) / std::max(c_.dx, 1u), c_.w - 1);
    const std::uint32_t cy =
        std::min<std::uint32_t>(static_cast<std::uint32_t>(y) / std::max(c_.dy, 1u), c_.h - 1);
    const std::int64_t value = std::clamp<std::int64_t>(
        c_.data[static_cast<std::size_t>(cy) * c_.w + cx] + offset_, 0, max_);
    // Half of max_ is added to round to nearest: 2048 of 4095 becomes 524287 / 4095 = 128.
    return static_cast<std::uint8_t>((value * 255 + max_ / 2) / max_);
  }

 private:
  const opj_image_comp_t& c_;
  std::int64_t max_ = 255;
  std::int64_t offset_ = 0;
};

// Colour conversion can leave the byte range: y 255 with cr 127 gives about 433 for red, stored as
// 255.
std::uint8_t Clamp8(double value) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

struct TBgr {
  std::uint8_t B, G, R;
};

TBgr ToBgr(OPJ_COLOR_SPACE space, int a, int b, int c, int k) {
  if (space == OPJ_CLRSPC_SYCC) {
    // Chroma is centred on 128, so a pixel with both chroma samples at 128 comes out gray at level
    // y.
    const double y = a, cb = b - 128.0, cr = c - 128.0;
    return {Clamp8(y + 1.772 * cb), Clamp8(y - 0.344136 * cb - 0.714136 * cr),
            Clamp8(y + 1.402 * cr)};
  }
  if (space == OPJ_CLRSPC_CMYK) {
    // More ink means less light: v 51 and k 51 give 204 * 204 / 255 = 163. The first component,
    // cyan, controls red, hence the reversed order below.
    auto ink = [k](int v) { return static_cast<std::uint8_t>((255 - v) * (255 - k) / 255); };
    return {ink(c), ink(b), ink(a)};
  }
  return {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(a)};
}

// TComponentReader::At reads data and uses w - 1 and h - 1 unchecked, so Convert must run only
// after this returned true.
bool ComponentsUsable(const opj_image_t& image) {
  if (image.numcomps == 0 || !image.comps) return false;
  for (OPJ_UINT32 i = 0; i < image.numcomps; ++i)
    if (!image.comps[i].data || image.comps[i].w == 0 || image.comps[i].h == 0) return false;
  return true;
}

// A component marked as alpha wins. Otherwise the first one beyond the colours is taken, index 1
// of two or 3 of four, except in CMYK, where the fourth is black. Without alpha the result is -1.
int AlphaComponent(const opj_image_t& image, int colorComponents) {
  for (OPJ_UINT32 i = 0; i < image.numcomps; ++i)
    if (image.comps[i].alpha) return static_cast<int>(i);
  const bool cmyk = image.color_space == OPJ_CLRSPC_CMYK;
  if (!cmyk && static_cast<int>(image.numcomps) > colorComponents) return colorComponents;
  return -1;
}

TImageBitmap Convert(const opj_image_t& image, int width, int height) {
  const bool gray = image.numcomps < 3;
  const opj_image_comp_t* comps = image.comps;
  if (image.numcomps == 1 && comps[0].prec == 1) {
    TImageBitmap bitmap(width, height, TPixelLayout::Bits1);
    // At scales a 1-bit sample to 0 or 255, so 128 separates the two.
    TComponentReader level(comps[0]);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (level.At(x, y) >= 128) SetBit(bitmap.Row(y).data(), x, true);
    return bitmap;
  }
  TImageBitmap bitmap(width, height, TPixelLayout::Rgb24);
  const int colorComponents = gray ? 1 : 3;
  const int alphaIndex = AlphaComponent(image, colorComponents);
  const bool cmyk = image.color_space == OPJ_CLRSPC_CMYK && image.numcomps >= 4;
  // Roles the image does not have fall back to component 0 so that each reader has a valid
  // component. For gray this also gives equal B, G and R.
  TComponentReader first(comps[0]), second(comps[gray ? 0 : 1]), third(comps[gray ? 0 : 2]);
  TComponentReader black(comps[cmyk ? 3 : 0]), alpha(comps[alphaIndex >= 0 ? alphaIndex : 0]);
  // A CMYK image with just three components still takes the ink formula, with k as 0.
  const OPJ_COLOR_SPACE space =
      gray ? OPJ_CLRSPC_GRAY : (cmyk ? OPJ_CLRSPC_CMYK : image.color_space);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* out = bitmap.Row(y).data();
    std::uint8_t* alphaRow = alphaIndex >= 0 ? bitmap.Alpha().Row(y).data() : nullptr;
    for (int x = 0; x < width; ++x, out += 3) {
      const TBgr p =
          ToBgr(space, first.At(x, y), second.At(x, y), third.At(x, y), cmyk ? black.At(x, y) : 0);
      out[0] = p.B;
      out[1] = p.G;
      out[2] = p.R;
      if (alphaRow) alphaRow[x] = alpha.At(x, y);
    }
  }
  return bitmap;
}

constexpr std::uint32_t kStartOfTile = 0xFF90;

// The caller must have checked that count bytes are there; count is at most 4, or the upper bytes
// are shifted out.
std::uint32_t LoadBe(const std::uint8_t* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

// The codestream: the whole file, or in a JP2 file the contents of its codestream box.
std::span<const std::uint8_t> Codestream(std::span<const std::uint8_t> file) {
  if (!StartsWith(file, kJp2Signature)) return file;
  constexpr std::uint32_t kCodestreamBox = 0x6A703263;  // "jp2c"
  std::size_t at = 0;
  while (file.size() - at >= 8) {
    // A box starts with a 4-byte length, which includes the header, and a 4-byte type. Length 1
    // means that a 64-bit length follows the type; with fewer than 16 bytes left it stays 1 and
    // fails the test below.
    std::uint64_t length = LoadBe(&file[at], 4);
    std::size_t header = 8;
    if (length == 1 && file.size() - at >= 16) {
      length = std::uint64_t{LoadBe(&file[at + 8], 4)} << 32 | LoadBe(&file[at + 12], 4);
      header = 16;
    }
    if (length == 0) length = file.size() - at;  // the last box runs to the end
    // This keeps at within the file, makes each round advance and stops length - header from
    // wrapping.
    if (length < header || length > file.size() - at) break;
    if (LoadBe(&file[at + 4], 4) == kCodestreamBox)
      return file.subspan(at + header, length - header);
    at += length;
  }
  ThrowCorrupt(kFormat);
}

// The offset of the first tile-part: the main header's marker segments come before it.
std::size_t FirstTilePart(std::span<const std::uint8_t> codestream) {
  std::size_t at = 2;  // after the start of codestream
  while (at + 4 <= codestream.size()) {
    if (LoadBe(&codestream[at], 2) == kStartOfTile) return at;
    // The segment length includes its own two bytes but not the marker, so a length of 41 advances
    // at by 43.
    at += 2 + LoadBe(&codestream[at + 2], 2);
  }
  ThrowCorrupt(kFormat);
}

std::uint32_t TileCount(opj_codec_t* codec) {
  // OpenJPEG allocates this for the caller, so the product is taken before the release.
  opj_codestream_info_v2_t* info = opj_get_cstr_info(codec);
  const std::uint32_t tiles = info ? info->tw * info->th : 0;
  opj_destroy_cstr_info(&info);
  return tiles;
}

// Before anything is allocated for the picture: every tile the header declares has a
// tile-part, and every tile-part lies inside the file. OpenJPEG leaves a missing tile
// at zero, which would make a gray picture of the size the header claims.
void CheckTileParts(std::span<const std::uint8_t> file, opj_codec_t* codec) {
  constexpr std::size_t kSmallestTilePart = 14;  // its marker segment and start of data
  const std::span<const std::uint8_t> codestream = Codestream(file);
  const std::uint32_t tiles = TileCount(codec);
  if (tiles == 0) ThrowCorrupt(kFormat);
  std::vector<bool> present(tiles);
  std::size_t at = FirstTilePart(codestream);
  while (codestream.size() - at >= kSmallestTilePart &&
         LoadBe(&codestream[at], 2) == kStartOfTile) {
    // Counted from the marker, the tile index is at byte 4 and the tile-part length at byte 6.
    const std::uint32_t tile = LoadBe(&codestream[at + 4], 2);
    std::size_t length = LoadBe(&codestream[at + 6], 4);
    if (length == 0) length = codestream.size() - at;  // the last tile-part runs to the end
    if (tile >= tiles || length < kSmallestTilePart || length > codestream.size() - at)
      ThrowCorrupt(kFormat);
    // A tile may be split into several tile-parts, so setting the flag again is normal.
    present[tile] = true;
    at += length;
  }
  // With four tiles and tile-parts for 0, 1 and 3 alone, tile 2 is still false and the file is
  // refused.
  if (std::ranges::find(present, false) != present.end()) ThrowCorrupt(kFormat);
}

}  // namespace

bool LooksLikeJpeg2000(std::span<const std::uint8_t> head) {
  return StartsWith(head, kJp2Signature) || StartsWith(head, kCodestreamStart);
}

TImageBitmap ReadJpeg2000(std::span<const std::uint8_t> file, TIOParams& io,
                          const TDecodeLimits& limits) {
  TJp2Source source{file};
  TJp2Decoder decoder;
  Open(decoder, source);
  if (!opj_read_header(decoder.Stream, decoder.Codec, &decoder.Image) || !decoder.Image)
    ThrowCorrupt(kFormat);
  // opj_decode fills this same object, so the reference also serves for the decoded samples.
  const opj_image_t& image = *decoder.Image;
  // OpenJPEG holds 32 bits per sample of up to four components beside the bitmap.
  CheckImageSize(std::int64_t{image.x1} - image.x0, std::int64_t{image.y1} - image.y0, kFormat,
                 limits.MaxPixels, 4 * 4 + 4);
  // The tile grid is known only once the header is read, so this cannot move above
  // opj_read_header.
  CheckTileParts(file, decoder.Codec);
  if (!opj_decode(decoder.Codec, decoder.Stream, decoder.Image) ||
      !opj_end_decompress(decoder.Codec, decoder.Stream) || !ComponentsUsable(image))
    ThrowCorrupt(kFormat);
  io.FileType = TFileType::Jpeg2000;
  // The size is the image area on the reference grid: x0 10 and x1 110 give a width of 100.
  io.Width = static_cast<int>(image.x1 - image.x0);
  io.Height = static_cast<int>(image.y1 - image.y0);
  io.BitsPerSample = static_cast<int>(image.comps[0].prec);
  io.SamplesPerPixel = static_cast<int>(image.numcomps);
  if (image.icc_profile_buf && image.icc_profile_len)
    io.Metadata.IccProfile.assign(image.icc_profile_buf,
                                  image.icc_profile_buf + image.icc_profile_len);
  return Convert(image, io.Width, io.Height);
}

}  // namespace tw
