/*
 * Checks PNG reading and writing against independent references. For decoding, Encode writes small
 * files with libpng from a pixel formula and ExpectedPixel works out the same pixels again for
 * comparison. For encoding, files from SaveImageFile are read by the loader and also taken apart
 * by hand, through InflatedRows and Unfiltered, so an error shared by writer and loader cannot
 * hide. Further tests cover the joining of separately compressed bands, independence from the
 * thread count, failing writes and damaged files. The pool's thread count is shared state, so
 * tests that change it set it back to 0.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "imageio/ImageLoader.h"
#include "imageio/PixelBits.h"
#include "imageio/png/PngCodec.h"
#include "imageio/png/PngImageData.h"
#include "platform/Error.h"
#include "platform/Parallel.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using test::MakePattern;
using test::TTempDir;

// Converts the text returned by the helper into unsigned bytes, so that lengths and filter types
// above 127 do not turn negative.
std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  std::string text = test::ReadFileBytes(path);
  return {text.begin(), text.end()};
}

struct TPngCase {
  const char* Name;
  int ColorType;
  int Depth;
  // Adds a tRNS chunk, which makes palette index 0 or the colour of pixel (0, 0) transparent.
  bool Trns;
};

// Odd sizes leave unused bits at the row ends, 13 pixels at 1 bit filling 2 bytes, and divide
// unevenly among the passes of an interlaced file.
constexpr int kWidth = 13, kHeight = 11;

// Counts stored samples per pixel, so a palette image has one, its index, although it decodes to
// three colours.
int Channels(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
      return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    default:
      return 4;
  }
}

// The stored sample of channel c at (x, y), within the bit depth.
unsigned Sample(int x, int y, int c, int depth) {
  // Encode and ExpectedPixel both call this, so no reference image has to be stored. The large
  // factors make neighbours differ: at depth 8, pixel (1, 0) of channel 0 is 7919 % 256 = 239.
  // Pixel (0, 0) of channel 0 is 0 at any depth, which the palette transparency case relies on.
  return static_cast<unsigned>(x * 7919 + y * 104729 + c * 15485863 + x * y * 31) % (1u << depth);
}

png_color PaletteEntry(unsigned i) {
  // The casts keep the low 8 bits, so entries wrap instead of saturating: index 7 gives red 280 -
  // 256 = 24.
  return {static_cast<png_byte>(i * 40), static_cast<png_byte>(255 - i * 40),
          static_cast<png_byte>(i * 90)};
}

// A 1-bit palette of black and white is the bilevel case.
bool BlackWhitePalette(const TPngCase& c) {
  // With transparency the same palette would need an alpha plane, so it does not count as bilevel.
  return c.ColorType == PNG_COLOR_TYPE_PALETTE && c.Depth == 1 && !c.Trns;
}

// libpng calls this for each piece of output; the io pointer is the vector handed to
// png_set_write_fn, which must outlive the write.
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Writes the case with libpng directly and not with the project's encoder, so that the decoding
// tests do not depend on it. The rows are packed by hand to the given depth.
std::vector<std::uint8_t> Encode(const TPngCase& c, bool interlaced) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendToVector, nullptr);
  png_set_IHDR(png, info, kWidth, kHeight, c.Depth, c.ColorType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  if (c.ColorType == PNG_COLOR_TYPE_PALETTE) {
    for (unsigned i = 0; i < (1u << c.Depth); ++i) palette.push_back(PaletteEntry(i));
    if (BlackWhitePalette(c)) palette = {{255, 255, 255}, {0, 0, 0}};  // white first: inverted
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  }
  if (c.Trns) {
    png_byte alphas[1] = {0};
    png_color_16 key{};
    // The key is the colour of pixel (0, 0), which ensures that at least one pixel turns out
    // transparent. Gray images use the gray member, RGB images the other three.
    key.gray = static_cast<png_uint_16>(Sample(0, 0, 0, c.Depth));
    key.red = static_cast<png_uint_16>(Sample(0, 0, 0, c.Depth));
    key.green = static_cast<png_uint_16>(Sample(0, 0, 1, c.Depth));
    key.blue = static_cast<png_uint_16>(Sample(0, 0, 2, c.Depth));
    if (c.ColorType == PNG_COLOR_TYPE_PALETTE) {
      // One alpha value is enough: palette entries beyond the end of the tRNS list are opaque.
      alphas[0] = 0;  // index 0 transparent
      png_set_tRNS(png, info, alphas, 1, nullptr);
    } else {
      png_set_tRNS(png, info, nullptr, 0, &key);
    }
  }
  png_write_info(png, info);
  // PNG stores 16-bit samples high byte first, so libpng has to swap them. The call follows
  // png_write_info because libpng learns the bit depth when it writes the header.
  if (c.Depth == 16) png_set_swap(png);  // rows below are little-endian 16-bit
  const int channels = Channels(c.ColorType);
  // Rounds up to whole bytes: 13 gray pixels at 4 bits are 52 bits, which take 7 bytes.
  const std::size_t rowBytes = (static_cast<std::size_t>(kWidth) * channels * c.Depth + 7) / 8;
  std::vector<std::vector<png_byte>> rows(kHeight, std::vector<png_byte>(rowBytes));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int ch = 0; ch < channels; ++ch) {
        unsigned v = Sample(x, y, ch, c.Depth);
        const std::size_t index = static_cast<std::size_t>(x) * channels + ch;
        if (c.Depth == 16) {
          rows[y][2 * index] = static_cast<png_byte>(v & 0xFF);
          rows[y][2 * index + 1] = static_cast<png_byte>(v >> 8);
        } else if (c.Depth == 8) {
          rows[y][index] = static_cast<png_byte>(v);
        } else {
          const std::size_t bit = index * c.Depth;
          // Packs from the top of the byte down. At depth 2, pixel 1 starts at bit 2 and is
          // shifted by 8 - 2 - 2 = 4. The rows start out zero, so combining with OR is enough.
          rows[y][bit / 8] |= static_cast<png_byte>(v << (8 - c.Depth - bit % 8));
        }
      }
  // png_write_image needs all the rows at once, since an interlaced file goes over them in several
  // passes.
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Scales to 0 to 255. Below 16 bits the division is exact, because 255 is a multiple of 1, 3, 15
// and 255: a 2-bit 1 becomes 85. At 16 bits, adding half the divisor rounds to the nearest value.
int To8(unsigned v, int depth) {
  if (depth == 16) return static_cast<int>((v * 255 + 32767) / 65535);
  return static_cast<int>(v * 255 / ((1u << depth) - 1));
}

struct TExpected {
  // In the order of the bitmap's bytes, blue first.
  int B, G, R, A;
};

// Recomputes from the case alone what the decoder should deliver, including alpha, which is 255
// wherever the file has no transparency.
TExpected ExpectedPixel(const TPngCase& c, int x, int y) {
  const int channels = Channels(c.ColorType);
  int alpha = 255;
  if (c.Trns) {
    bool same = true;
    // For RGB all three samples must match the key. For a palette the single sample is the index,
    // and since pixel (0, 0) has index 0, comparing with it singles out the transparent entry.
    const int colorChannels = c.ColorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    for (int ch = 0; ch < colorChannels; ++ch)
      same = same && Sample(x, y, ch, c.Depth) == Sample(0, 0, ch, c.Depth);
    if (same) alpha = 0;
  }
  if (c.ColorType == PNG_COLOR_TYPE_PALETTE) {
    png_color p = PaletteEntry(Sample(x, y, 0, c.Depth));
    return {p.blue, p.green, p.red, alpha};
  }
  if (channels <= 2) {
    int gray = To8(Sample(x, y, 0, c.Depth), c.Depth);
    // The gray value fills all three colours. With two channels the second sample is the alpha,
    // otherwise the key decides it.
    return {gray, gray, gray, channels == 2 ? To8(Sample(x, y, 1, c.Depth), c.Depth) : alpha};
  }
  return {To8(Sample(x, y, 2, c.Depth), c.Depth), To8(Sample(x, y, 1, c.Depth), c.Depth),
          To8(Sample(x, y, 0, c.Depth), c.Depth),
          channels == 4 ? To8(Sample(x, y, 3, c.Depth), c.Depth) : alpha};
}

class PngDecodeTest : public testing::TestWithParam<std::tuple<TPngCase, bool>> {};

TEST_P(PngDecodeTest, EveryColourTypeAndDepthDecodes) {
  const auto& [c, interlaced] = GetParam();
  TIOParams io;
  TImageBitmap image = LoadImageData(Encode(c, interlaced), io);
  EXPECT_EQ(io.FileType, TFileType::Png);
  EXPECT_EQ(io.PngInterlaced, interlaced);
  EXPECT_EQ(io.BitsPerSample, c.Depth);
  ASSERT_EQ(image.Width(), kWidth);
  ASSERT_EQ(image.Height(), kHeight);
  // Opaque 1-bit gray and the black-and-white palette must arrive as one bit per pixel; the
  // remaining cases become 24-bit colour.
  const bool bilevel =
      (c.ColorType == PNG_COLOR_TYPE_GRAY && c.Depth == 1 && !c.Trns) || BlackWhitePalette(c);
  if (bilevel) {
    ASSERT_EQ(image.Layout(), TPixelLayout::Bits1);
    EXPECT_FALSE(image.HasAlpha());
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        // Gray: 1 is white. The black-and-white palette stores white at index 0.
        const bool white = (Sample(x, y, 0, 1) == 1) != BlackWhitePalette(c);
        ASSERT_EQ(GetBit(image.Row(y).data(), x), white) << x << "," << y;
      }
    // Bilevel images have no three-byte pixels, so the comparison below would read the wrong
    // bytes.
    return;
  }
  ASSERT_EQ(image.Layout(), TPixelLayout::Rgb24);
  const bool transparent =
      c.Trns || c.ColorType == PNG_COLOR_TYPE_GRAY_ALPHA || c.ColorType == PNG_COLOR_TYPE_RGBA;
  ASSERT_EQ(image.HasAlpha(), transparent);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const TExpected e = ExpectedPixel(c, x, y);
      const std::uint8_t* p = image.Row(y).data() + 3 * x;
      // A difference of one level is allowed because 16-bit samples can be reduced to 8 bits with
      // different rounding.
      ASSERT_NEAR(p[0], e.B, 1) << x << "," << y;
      ASSERT_NEAR(p[1], e.G, 1) << x << "," << y;
      ASSERT_NEAR(p[2], e.R, 1) << x << "," << y;
      if (transparent) {
        ASSERT_NEAR(image.AlphaPlane()->Row(y)[x], e.A, 1) << x << "," << y;
      }
    }
}

// Nineteen kinds of file, each written plain and interlaced, make 38 cases.
INSTANTIATE_TEST_SUITE_P(
    Variants, PngDecodeTest,
    testing::Combine(testing::Values(TPngCase{"Gray1", PNG_COLOR_TYPE_GRAY, 1, false},
                                     TPngCase{"Gray2", PNG_COLOR_TYPE_GRAY, 2, false},
                                     TPngCase{"Gray4", PNG_COLOR_TYPE_GRAY, 4, false},
                                     TPngCase{"Gray8", PNG_COLOR_TYPE_GRAY, 8, false},
                                     TPngCase{"Gray16", PNG_COLOR_TYPE_GRAY, 16, false},
                                     TPngCase{"Gray8Trns", PNG_COLOR_TYPE_GRAY, 8, true},
                                     TPngCase{"Gray1Trns", PNG_COLOR_TYPE_GRAY, 1, true},
                                     TPngCase{"GrayAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
                                     TPngCase{"GrayAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false},
                                     TPngCase{"Rgb8", PNG_COLOR_TYPE_RGB, 8, false},
                                     TPngCase{"Rgb16", PNG_COLOR_TYPE_RGB, 16, false},
                                     TPngCase{"Rgb8Trns", PNG_COLOR_TYPE_RGB, 8, true},
                                     TPngCase{"Rgba8", PNG_COLOR_TYPE_RGBA, 8, false},
                                     TPngCase{"Rgba16", PNG_COLOR_TYPE_RGBA, 16, false},
                                     TPngCase{"Palette1BlackWhite", PNG_COLOR_TYPE_PALETTE, 1,
                                              false},
                                     TPngCase{"Palette2", PNG_COLOR_TYPE_PALETTE, 2, false},
                                     TPngCase{"Palette4", PNG_COLOR_TYPE_PALETTE, 4, false},
                                     TPngCase{"Palette8", PNG_COLOR_TYPE_PALETTE, 8, false},
                                     TPngCase{"Palette4Trns", PNG_COLOR_TYPE_PALETTE, 4, true}),
                     testing::Bool()),
    [](const auto& info) {
      // The suffix keeps the two variants of a case apart, as test names must be unique.
      return std::string(std::get<0>(info.param).Name) + (std::get<1>(info.param) ? "Adam7" : "");
    });

// The inflated image data of a (non-interlaced) 24-bit file, read without libpng: every
// row is its filter byte and 3 × width bytes. zlib checks the stream and its checksum.
std::vector<std::uint8_t> InflatedRows(const std::vector<std::uint8_t>& file, int width,
                                       int height) {
  std::vector<std::uint8_t> compressed;
  // Walks the chunks after the 8-byte signature. Each has 4 bytes of length, 4 of type, the data
  // and a 4-byte checksum, so the next one starts 12 + length bytes further on. The data of all
  // IDAT chunks is joined before inflating, because together they form a single zlib stream.
  for (std::size_t pos = 8; pos + 12 <= file.size();) {
    const std::uint32_t length =
        (file[pos] << 24) | (file[pos + 1] << 16) | (file[pos + 2] << 8) | file[pos + 3];
    if (std::memcmp(&file[pos + 4], "IDAT", 4) == 0)
      compressed.insert(compressed.end(), file.begin() + pos + 8, file.begin() + pos + 8 + length);
    pos += 12 + length;
  }
  const std::size_t stride = 1 + static_cast<std::size_t>(width) * 3;
  std::vector<std::uint8_t> raw(stride * height);
  uLongf rawSize = raw.size();
  EXPECT_EQ(uncompress(raw.data(), &rawSize, compressed.data(), compressed.size()), Z_OK);
  // Catches a stream that ends early yet inflates without an error.
  EXPECT_EQ(rawSize, raw.size());
  return raw;
}

// The filter byte in front of every row of the (non-interlaced) image data.
std::vector<int> RowFilters(const std::vector<std::uint8_t>& file, int width, int height) {
  const std::vector<std::uint8_t> raw = InflatedRows(file, width, height);
  const std::size_t stride = 1 + static_cast<std::size_t>(width) * 3;
  std::vector<int> filters;
  for (int y = 0; y < height; ++y) filters.push_back(raw[y * stride]);
  return filters;
}

// The rows of the file undone by hand from their five filter types, as blue-green-red.
TImageBitmap Unfiltered(const std::vector<std::uint8_t>& file, int width, int height) {
  std::vector<std::uint8_t> raw = InflatedRows(file, width, height);
  // Here n leaves out the filter byte, so consecutive rows lie n + 1 bytes apart in raw.
  const std::size_t n = static_cast<std::size_t>(width) * 3;
  // PNG takes the row above the first one as zero.
  std::vector<std::uint8_t> zeros(n, 0);
  TImageBitmap image(width, height, TPixelLayout::Rgb24);
  for (int y = 0; y < height; ++y) {
    // Points past the filter byte, which stays reachable as row[-1]. Filtering is undone in place
    // from left to right and top to bottom, since each byte needs its left, upper and upper-left
    // neighbours already restored.
    std::uint8_t* row = &raw[y * (n + 1) + 1];
    const std::uint8_t* up = y > 0 ? row - (n + 1) : zeros.data();
    for (std::size_t i = 0; i < n; ++i) {
      const int a = i >= 3 ? row[i - 3] : 0, b = up[i], c = i >= 3 ? up[i - 3] : 0;
      // The Paeth predictor chooses the neighbour nearest to a + b - c, with ties going to left,
      // then up. For a = 10, b = 20, c = 15 the estimate is 15, so c is taken.
      const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      const int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      // Indexed by the filter type in the file: none, sub, up, average, Paeth.
      const int predictors[5] = {0, a, b, (a + b) / 2, paeth};
      // The cast gives the addition modulo 256 that PNG filtering is defined with.
      row[i] = static_cast<std::uint8_t>(row[i] + predictors[row[-1]]);
    }
    // Swaps red and blue, since the file stores red first and the bitmap blue first.
    for (int x = 0; x < width; ++x)
      for (int ch = 0; ch < 3; ++ch) image.Row(y)[3 * x + ch] = row[3 * x + 2 - ch];
  }
  return image;
}

// The same image written by libpng alone, row by row, at that level and filter.
std::vector<std::uint8_t> WrittenByLibpng(const TImageBitmap& image, int level, int filter) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendToVector, nullptr);
  png_set_IHDR(png, info, image.Width(), image.Height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, level);
  // Translates the filter option into libpng's flags. Any other option leaves the choice of
  // filters to libpng.
  const int flags[3] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_PAETH};
  if (filter >= 0 && filter <= 2) png_set_filter(png, PNG_FILTER_TYPE_BASE, flags[filter]);
  png_write_info(png, info);
  // The bitmap rows hold blue first; libpng reorders them while writing.
  png_set_bgr(png);
  for (int y = 0; y < image.Height(); ++y)
    png_write_row(png, const_cast<png_bytep>(image.Row(y).data()));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

struct TCompressionCase {
  int Level;
  int Filter;
};

class PngCompressionTest : public testing::TestWithParam<TCompressionCase> {};

// A strip of a real photograph, tall enough for several compression bands so that
// their joints are read too.
std::optional<TImageBitmap> PhotoStrip() {
  auto folder = test::SharedPhotosFolder();
  // An empty result means the photos are not installed, and the caller skips its test.
  if (!folder) return std::nullopt;
  TIOParams io;
  const TImageBitmap photo = LoadImageFile(*folder / "ColorfulCups_2560x1600.jpg", io);
  TImageBitmap strip(photo.Width(), 200, TPixelLayout::Rgb24);
  // Copies rows 700 to 899. Using the photo's stride for both requires that the two images have
  // the same width and pixel layout.
  for (int y = 0; y < strip.Height(); ++y)
    std::memcpy(strip.Row(y).data(), photo.Row(700 + y).data(), photo.Stride());
  return strip;
}

TEST_P(PngCompressionTest, RowsReadBackByLibpngAndByHandAndSizeMatchesLibpngsOwn) {
  const auto [level, filter] = GetParam();
  const std::optional<TImageBitmap> image = PhotoStrip();
  if (!image) GTEST_SKIP() << "no shared photos";
  TTempDir dir;
  TIOParams io;
  io.PngCompression = level;
  io.PngFilter = filter;
  SaveImageFile(*image, dir / "c.png", io);
  const std::vector<std::uint8_t> file = FileBytes(dir / "c.png");

  TIOParams loaded;
  // The loader and the hand-written unfiltering are checked separately, so a mistake in one cannot
  // be covered up by the other.
  EXPECT_TRUE(LoadImageFile(dir / "c.png", loaded).SameContent(*image));
  EXPECT_TRUE(Unfiltered(file, image->Width(), image->Height()).SameContent(*image));
  const double reference = static_cast<double>(WrittenByLibpng(*image, level, filter).size());
  // Compressing in bands costs a little at each joint, so the file may be up to 2 percent larger
  // than libpng's own.
  EXPECT_LT(static_cast<double>(file.size()), reference * 1.02);
  if (level == 0) {
    EXPECT_GT(file.size(), image->Stride() * image->Height());  // stored, not compressed
  }

  // Saves again with a single thread: the output must be identical byte for byte, whatever order
  // the bands were finished in.
  SetPoolThreadCount(1);
  SaveImageFile(*image, dir / "one.png", io);
  // The thread count applies to the whole process, so it is put back before the comparison and the
  // tests that follow.
  SetPoolThreadCount(0);
  EXPECT_EQ(FileBytes(dir / "one.png"), file) << "the bytes depend on the thread count";
}

INSTANTIATE_TEST_SUITE_P(LevelsAndFilters, PngCompressionTest,
                         testing::Values(TCompressionCase{0, 0}, TCompressionCase{1, 0},
                                         TCompressionCase{1, 1}, TCompressionCase{7, 0},
                                         TCompressionCase{9, 0}, TCompressionCase{7, 1},
                                         TCompressionCase{7, 2}, TCompressionCase{7, -1},
                                         TCompressionCase{9, 2}));

// Bands are compressed apart and joined: whichever bit their last block ends on, and
// whether a band is coded by libdeflate (stored blocks for noise, coded ones for smooth
// rows) or by Huffman coding alone (faint noise after the Paeth filter), the joined
// stream inflates to the rows. Tall enough for about two dozen bands.
TEST(PngTest, BandsJoinIntoOneStreamWhereverTheirBlocksEnd) {
  TImageBitmap image(256, 8000, TPixelLayout::Rgb24);
  // The fixed seed gives the same image on each run.
  std::minstd_rand noise(7);
  for (int y = 0; y < image.Height(); ++y) {
    // The kind changes every 700 rows: rows 0 to 699 are smooth, 700 to 1399 noise, 1400 to 2099
    // faint noise, and then it starts over. Neighbouring bands thus call for different coding.
    const int kind = (y / 700) % 3;  // smooth, noise, faint noise on a ramp
    for (std::size_t i = 0; i < image.Row(y).size(); ++i) {
      const auto ramp = static_cast<std::uint8_t>((i + y / 7) / 5);
      // The cast wraps sums above 255, so the ramp with 0 to 6 added needs no clamping.
      image.Row(y)[i] = static_cast<std::uint8_t>(kind == 0   ? ramp
                                                  : kind == 1 ? noise()
                                                              : ramp + noise() % 7);
    }
  }
  TTempDir dir;
  for (int filter : {0, 2})
    for (int level : {4, 6, 9}) {
      TIOParams io;
      io.PngCompression = level;
      io.PngFilter = filter;
      SaveImageFile(image, dir / "j.png", io);
      // InflatedRows also makes zlib verify the checksum over the whole stream, so a band joined
      // at the wrong bit fails there, even before the pixels are compared.
      EXPECT_TRUE(
          Unfiltered(FileBytes(dir / "j.png"), image.Width(), image.Height()).SameContent(image))
          << "level " << level << ", filter " << filter;
    }
}

// A write that fails while later bands are still compressed reaches the caller, and the
// threads waiting for room for their next band stop instead of waiting for ever.
TEST(PngTest, FailedWriteStopsTheCompressingThreads) {
  TImageBitmap image(256, 8000, TPixelLayout::Rgb24);  // two dozen bands, more than in flight
  std::minstd_rand noise(3);
  for (int y = 0; y < image.Height(); ++y)
    for (std::uint8_t& byte : image.Row(y)) byte = static_cast<std::uint8_t>(noise());
  // Covers both the case where one thread does everything and the one where threads wait for each
  // other. If a waiting thread were not released, the test would hang here.
  for (int threads : {1, 2}) {
    SetPoolThreadCount(threads);
    int writes = 0;
    EXPECT_THROW(CompressPngRows(image, 6, 0,
                                 [&](std::span<const std::uint8_t>) {
                                   // Lets the first write succeed, so the failure comes while
                                   // compression is under way.
                                   if (++writes == 2) throw TError("Disk full");
                                 }),
                 TError)
        << threads << " threads";
    // After the exception the sink must not be called again.
    EXPECT_EQ(writes, 2);
  }
  // Later tests share the pool, so the setting must not leak out of this one.
  SetPoolThreadCount(0);
}

TEST(PngTest, SavedFileIs24BitAndTheRoundTripIsExact) {
  TTempDir dir;
  TImageBitmap image = MakePattern(37, 23, TPixelLayout::Rgb24);
  // Default parameters must give plain RGB with 8 bits per sample, without using the layout of the
  // source.
  SaveImageFile(image, dir / "a.png", {});
  TIOParams io;
  TImageBitmap back = LoadImageFile(dir / "a.png", io);
  EXPECT_EQ(io.BitsPerSample, 8);
  EXPECT_EQ(io.SamplesPerPixel, 3);
  EXPECT_TRUE(back.SameContent(image));
}

TEST(PngTest, BilevelBitmapIsSavedAsColour) {
  TTempDir dir;
  // A width of 19 ends in the middle of a byte, so padding bits read as pixels would show up.
  TImageBitmap image = MakePattern(19, 7, TPixelLayout::Bits1);
  SaveImageFile(image, dir / "b.png", {});
  TIOParams io;
  TImageBitmap back = LoadImageFile(dir / "b.png", io);
  ASSERT_EQ(back.Layout(), TPixelLayout::Rgb24);
  EXPECT_EQ(io.SamplesPerPixel, 3);
  for (int x = 0; x < 19; ++x) {
    const bool white = GetBit(image.Row(3).data(), x);
    // White becomes 255 and black 0; one byte of each pixel is compared.
    EXPECT_EQ(back.Row(3)[3 * x], white ? 255 : 0);
  }
}

struct TFilterCase {
  // The value of the save option, which is not the filter number in the file: option 2 selects
  // Paeth, stored as type 4.
  int Filter;
  int Expected;  // -1: anything the encoder picks
};

class PngFilterTest : public testing::TestWithParam<TFilterCase> {};

TEST_P(PngFilterTest, FilterOptionSetsTheRowFilter) {
  TTempDir dir;
  TIOParams io;
  io.PngFilter = GetParam().Filter;
  SaveImageFile(test::MakeGradient(40, 12), dir / "f.png", io);
  // Reads the filter byte of each row from the inflated data, since the decoded pixels look the
  // same whichever filter was used.
  for (int filter : RowFilters(FileBytes(dir / "f.png"), 40, 12))
    if (GetParam().Expected >= 0) {
      EXPECT_EQ(filter, GetParam().Expected);
    }
  TIOParams loaded;
  EXPECT_TRUE(LoadImageFile(dir / "f.png", loaded).SameContent(test::MakeGradient(40, 12)));
}

// The options 3 and -1 fix no filter type, so for them the exact round trip is what counts.
INSTANTIATE_TEST_SUITE_P(Filters, PngFilterTest,
                         testing::Values(TFilterCase{0, 0}, TFilterCase{1, 1}, TFilterCase{2, 4},
                                         TFilterCase{3, -1}, TFilterCase{-1, -1}));

TEST(PngTest, CompressionLevelInterlaceBackgroundAndResolutionReachTheFile) {
  TTempDir dir;
  TImageBitmap image = test::MakeGradient(64, 48);
  TIOParams io;
  io.PngCompression = 0;
  SaveImageFile(image, dir / "stored.png", io);
  io.PngCompression = 9;
  io.PngInterlaced = true;
  io.PngBackground = TRgb8{10, 20, 30};
  // PNG records whole pixels per metre, and 254 dpi is exactly 10000 of them, so almost nothing is
  // lost in the conversion.
  io.DpiX = io.DpiY = 254;
  SaveImageFile(image, dir / "packed.png", io);
  // The gradient is the same in both files, so a smaller second file shows that the compression
  // level took effect despite the added interlacing and background.
  EXPECT_GT(std::filesystem::file_size(dir / "stored.png"),
            std::filesystem::file_size(dir / "packed.png"));

  TIOParams stored, packed;
  LoadImageFile(dir / "stored.png", stored);
  TImageBitmap back = LoadImageFile(dir / "packed.png", packed);
  EXPECT_TRUE(back.SameContent(image));
  // The first file was saved before these options were set, so it shows that neither appears
  // unasked.
  EXPECT_FALSE(stored.PngInterlaced);
  EXPECT_FALSE(stored.PngBackground.has_value());
  EXPECT_TRUE(packed.PngInterlaced);
  EXPECT_EQ(packed.PngBackground, (TRgb8{10, 20, 30}));
  EXPECT_NEAR(packed.DpiX, 254, 0.01);
}

TEST(PngTest, TruncatedAndCorruptFilesFailCleanly) {
  TTempDir dir;
  SaveImageFile(MakePattern(30, 30, TPixelLayout::Rgb24), dir / "t.png", {});
  const std::vector<std::uint8_t> file = FileBytes(dir / "t.png");
  // The closing IEND chunk takes 12 bytes, so removing 40 also cuts into what comes before it.
  std::vector<std::uint8_t> truncated(file.begin(), file.begin() + file.size() - 40);
  // Signature, chunk length and type take 16 bytes, so 20 bytes end right after the image width.
  std::vector<std::uint8_t> headerOnly(file.begin(), file.begin() + 20);
  std::vector<std::uint8_t> badCrc = file;
  // The signature, the length, the type and the 13 header bytes fill offsets 0 to 28, which puts
  // the first checksum byte at 29.
  badCrc[29] ^= 0xFF;  // inside the header chunk's CRC
  for (const auto* bad : {&truncated, &headerOnly, &badCrc}) {
    TIOParams io;
    try {
      LoadImageData(*bad, io);
      ADD_FAILURE() << "no error";
    } catch (const TError& e) {
      // All three kinds of damage must give this one message, without any text from libpng itself.
      EXPECT_STREQ(e.what(), "Corrupt or truncated PNG data");
    }
  }
}

}  // namespace
}  // namespace tw
