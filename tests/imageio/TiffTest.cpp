/*
 * Tests TIFF loading and saving from both ends. The decode tests have libtiff write files whose
 * pixels come from small formulas, then compare what LoadImageFile returns with the same formulas,
 * so the reader is checked without relying on the project's own writer. The save tests go through
 * SaveImageFile, look at the compression tag with libtiff, and load the file back to compare
 * pixels and settings. The last test feeds cut-off data to LoadImageData and expects one specific
 * error.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <string>
#include <vector>

#include "imageio/ImageLoader.h"
#include "imageio/PixelBits.h"
#include "imageio/tiff/TiffCodec.h"
#include "platform/Error.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using test::TTempDir;

// Neither size is a multiple of 8 or 16, so edge cases come up by themselves: a bilevel row fills
// 5 bytes with 3 spare bits, the last strip has 5 rows, and the right and bottom tiles are only
// partly used.
constexpr int kWidth = 37, kHeight = 29;

enum class TKind { Rgb, Rgba, Gray8, Gray16, Palette, Cmyk, BilevelBlack, BilevelWhite };

// Tiled must stay false for the bilevel kinds, because the tile copy works in whole bytes per
// pixel and 1 * 1 / 8 is 0.
struct TTiffCase {
  const char* Name;
  TKind Kind;
  std::uint16_t Compression;
  bool Tiled;
};

int SamplesOf(TKind kind) {
  switch (kind) {
    case TKind::Rgb:
      return 3;
    case TKind::Rgba:
    case TKind::Cmyk:
      return 4;
    default:
      return 1;
  }
}

// Bits per sample, not per pixel. The decode test also expects the loader to report this number.
int BitsOf(TKind kind) {
  switch (kind) {
    case TKind::Gray16:
      return 16;
    case TKind::BilevelBlack:
    case TKind::BilevelWhite:
      return 1;
    default:
      return 8;
  }
}

// Sample c of pixel (x, y), wrapped to a byte: Value(10, 3, 1) is 370 + 33 + 85 = 488, which
// becomes 232. The step of 85 keeps the channels of a pixel apart, so swapped channels show up as
// a mismatch.
std::uint8_t Value(int x, int y, int c) {
  return static_cast<std::uint8_t>((x * 37 + y * 11 + c * 85) & 0xFF);
}
// True means a white pixel, whichever way the file stores white.
bool Dot(int x, int y) {
  return (x * 3 + y * 5) % 7 < 3;
}

// Fields follow the byte order of the loaded bitmap, blue first. They are ints so that sums and
// differences do not wrap as bytes would.
struct TBgra {
  int B, G, R, A;
};

// The pixel the loader should return for what WriteVariant stored; the formulas in both places
// must change together. Bilevel kinds do not get this far, since the test compares their bits and
// returns first.
TBgra Expected(TKind kind, int x, int y) {
  switch (kind) {
    case TKind::Rgb:
      return {Value(x, y, 2), Value(x, y, 1), Value(x, y, 0), 255};
    case TKind::Rgba:
      return {Value(x, y, 2), Value(x, y, 1), Value(x, y, 0), 255 - (x * 5) % 128};
    case TKind::Gray8:
    case TKind::Gray16:
    case TKind::Palette:
      return {Value(x, y, 0), Value(x, y, 0), Value(x, y, 0), 255};
    case TKind::Cmyk: {
      // Black ink is limited to 0..63, so k stays within 192..255 and the other inks remain
      // visible. At (0, 0) the samples are 0, 85, 170 and 63, k is 192, and the result is B 64, G
      // 128, R 192.
      const int k = 255 - Value(x, y, 3) / 4;  // 255 - ink
      return {(255 - Value(x, y, 2)) * k / 255, (255 - Value(x, y, 1)) * k / 255,
              (255 - Value(x, y, 0)) * k / 255, 255};
    }
    default:
      return {0, 0, 0, 255};
  }
}

// Writes one variant with libtiff; palette entries are gray ramps so that index i shows
// gray i.
void WriteVariant(const std::filesystem::path& path, const TTiffCase& c) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  // Fatal gtest assertions return from the enclosing function, so this helper has to return void.
  ASSERT_NE(tiff, nullptr);
  const int samples = SamplesOf(c.Kind), bits = BitsOf(c.Kind);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, c.Compression);
  std::vector<std::uint16_t> ramp(256);
  // Colormap entries are 16 bits wide; multiplying by 257 repeats the byte, so 128 becomes 0x8080
  // and 255 becomes 65535.
  for (int i = 0; i < 256; ++i) ramp[i] = static_cast<std::uint16_t>(i * 257);
  switch (c.Kind) {
    case TKind::Rgb:
      TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
      break;
    case TKind::Rgba: {
      // Declares the fourth sample to be alpha that has not been multiplied into the colors.
      std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
      TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
      TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
      break;
    }
    case TKind::Cmyk:
      TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
      break;
    case TKind::Palette:
      TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
      TIFFSetField(tiff, TIFFTAG_COLORMAP, ramp.data(), ramp.data(), ramp.data());
      break;
    case TKind::BilevelWhite:
      TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
      break;
    default:
      TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
      break;
  }
  // Rounds up to whole bytes: 37 one-bit pixels need (37 + 7) / 8 = 5 bytes, an RGB row needs 111.
  const std::size_t rowBytes = (static_cast<std::size_t>(kWidth) * samples * bits + 7) / 8;
  // Rows start zeroed, so the bilevel case only has to set the 1 bits.
  std::vector<std::vector<std::uint8_t>> rows(kHeight, std::vector<std::uint8_t>(rowBytes));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* p = rows[y].data();
      switch (c.Kind) {
        case TKind::Rgb:
          for (int s = 0; s < 3; ++s) p[3 * x + s] = Value(x, y, s);
          break;
        case TKind::Rgba:
          for (int s = 0; s < 3; ++s) p[4 * x + s] = Value(x, y, s);
          p[4 * x + 3] = static_cast<std::uint8_t>(255 - (x * 5) % 128);
          break;
        case TKind::Cmyk:
          for (int s = 0; s < 3; ++s) p[4 * x + s] = Value(x, y, s);
          p[4 * x + 3] = Value(x, y, 3) / 4;
          break;
        case TKind::Gray16:
          p[2 * x] = p[2 * x + 1] = Value(x, y, 0);  // native order, value * 257
          break;
        case TKind::Gray8:
        case TKind::Palette:
          p[x] = Value(x, y, 0);
          break;
        case TKind::BilevelBlack:
        case TKind::BilevelWhite:
          // A 1 bit is white for BilevelBlack and black for BilevelWhite, so the stored bits are
          // inverted between the two. For Dot(0, 0), which is true, the first stores 1 and the
          // second 0, and both must load as white.
          if (Dot(x, y) != (c.Kind == TKind::BilevelWhite)) SetBit(p, x, true);
          break;
      }
    }
  if (c.Tiled) {
    // The tile size has to be set before TIFFTileSize, which computes the buffer size from it.
    // TIFF requires multiples of 16.
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
    const std::size_t pixelBytes = static_cast<std::size_t>(samples) * bits / 8;
    std::vector<std::uint8_t> tile(TIFFTileSize(tiff));
    for (int ty = 0; ty < kHeight; ty += 16)
      for (int tx = 0; tx < kWidth; tx += 16) {
        // The buffer is reused, so without clearing it the partial edge tiles would carry pixels
        // of the previous tile.
        std::fill(tile.begin(), tile.end(), 0);
        // Copies only the part inside the image, but rows in the buffer are always 16 pixels
        // apart. RGB pixel (35, 20) belongs to the tile at (32, 16) and goes to byte (4 * 16 + 3)
        // * 3 = 201.
        for (int y = ty; y < std::min(ty + 16, kHeight); ++y)
          for (int x = tx; x < std::min(tx + 16, kWidth); ++x)
            std::memcpy(&tile[((y - ty) * 16 + (x - tx)) * pixelBytes], &rows[y][x * pixelBytes],
                        pixelBytes);
        ASSERT_GT(TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0), 0);
      }
  } else {
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 8);
    for (int y = 0; y < kHeight; ++y) ASSERT_EQ(TIFFWriteScanline(tiff, rows[y].data(), y, 0), 1);
  }
  // Closing writes out what libtiff still holds, including the directory, so the file can be
  // loaded only after this.
  TIFFClose(tiff);
}

class TiffDecodeTest : public testing::TestWithParam<TTiffCase> {};

TEST_P(TiffDecodeTest, VariantDecodes) {
  const TTiffCase& c = GetParam();
  TTempDir dir;
  WriteVariant(dir / "v.tif", c);
  TIOParams io;
  TImageBitmap image = LoadImageFile(dir / "v.tif", io);
  EXPECT_EQ(io.FileType, TFileType::Tiff);
  // This is the depth of the file, not of the bitmap: Gray16 reports 16 although its pixels arrive
  // as 8-bit channels.
  EXPECT_EQ(io.BitsPerSample, BitsOf(c.Kind));
  ASSERT_EQ(image.Width(), kWidth);
  ASSERT_EQ(image.Height(), kHeight);
  if (c.Kind == TKind::BilevelBlack || c.Kind == TKind::BilevelWhite) {
    ASSERT_EQ(image.Layout(), TPixelLayout::Bits1);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        ASSERT_EQ(GetBit(image.Row(y).data(), x), Dot(x, y)) << x << "," << y;
    return;
  }
  // Gray, 16-bit, palette and CMYK files are all expected to be converted to this one layout.
  ASSERT_EQ(image.Layout(), TPixelLayout::Rgb24);
  ASSERT_EQ(image.HasAlpha(), c.Kind == TKind::Rgba);
  // Unassociated alpha comes through as stored: no premultiplying and back.
  const int tolerance = c.Kind == TKind::Rgba ? 0 : 1;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const TBgra e = Expected(c.Kind, x, y);
      // Alpha lives in a plane of its own, so the step is 3 bytes even for Rgba.
      const std::uint8_t* p = image.Row(y).data() + 3 * x;
      ASSERT_NEAR(p[0], e.B, tolerance) << x << "," << y;
      ASSERT_NEAR(p[1], e.G, tolerance) << x << "," << y;
      ASSERT_NEAR(p[2], e.R, tolerance) << x << "," << y;
      if (image.HasAlpha()) {
        ASSERT_EQ(image.AlphaPlane()->Row(y)[x], e.A);
      }
    }
}

// The names become part of the gtest test names, so they must be unique and contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Variants, TiffDecodeTest,
    testing::Values(TTiffCase{"RgbNone", TKind::Rgb, COMPRESSION_NONE, false},
                    TTiffCase{"RgbLzw", TKind::Rgb, COMPRESSION_LZW, false},
                    TTiffCase{"RgbDeflate", TKind::Rgb, COMPRESSION_ADOBE_DEFLATE, false},
                    TTiffCase{"RgbPackBits", TKind::Rgb, COMPRESSION_PACKBITS, false},
                    TTiffCase{"RgbTiledLzw", TKind::Rgb, COMPRESSION_LZW, true},
                    TTiffCase{"Rgba", TKind::Rgba, COMPRESSION_LZW, false},
                    TTiffCase{"Gray8", TKind::Gray8, COMPRESSION_NONE, false},
                    TTiffCase{"Gray16", TKind::Gray16, COMPRESSION_ADOBE_DEFLATE, false},
                    TTiffCase{"Gray16Tiled", TKind::Gray16, COMPRESSION_ADOBE_DEFLATE, true},
                    TTiffCase{"Gray8Tiled", TKind::Gray8, COMPRESSION_NONE, true},
                    TTiffCase{"Palette", TKind::Palette, COMPRESSION_PACKBITS, false},
                    TTiffCase{"Cmyk", TKind::Cmyk, COMPRESSION_NONE, false},
                    TTiffCase{"BilevelMinIsBlack", TKind::BilevelBlack, COMPRESSION_NONE, false},
                    TTiffCase{"BilevelFax4", TKind::BilevelWhite, COMPRESSION_CCITTFAX4, false},
                    TTiffCase{"BilevelFax3", TKind::BilevelWhite, COMPRESSION_CCITTFAX3, false},
                    TTiffCase{"BilevelHuffman", TKind::BilevelWhite, COMPRESSION_CCITTRLE, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// Asks libtiff rather than the project's loader, so a mistake shared by saving and loading cannot
// hide a wrong tag.
std::uint16_t CompressionTag(const std::filesystem::path& path) {
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  std::uint16_t compression = 0;
  TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
  TIFFClose(tiff);
  return compression;
}

// Tolerance is the largest difference allowed between the saved and reloaded pictures: 0 demands
// an exact copy, and only the lossy JPEG case gets more.
struct TSaveCase {
  const char* Name;
  TTiffCompression Compression;
  std::uint16_t Tag;
  int Tolerance;
};

class TiffSaveTest : public testing::TestWithParam<TSaveCase> {};

TEST_P(TiffSaveTest, CompressionReachesTheFileAndTheRoundTripHolds) {
  const TSaveCase& c = GetParam();
  TTempDir dir;
  TImageBitmap image = test::MakeGradient(70, 50);
  TIOParams io;
  io.TiffCompression = c.Compression;
  // The two resolutions differ so that swapping the axes would be noticed.
  io.DpiX = 200;
  io.DpiY = 100;
  SaveImageFile(image, dir / "s.tiff", io);
  EXPECT_EQ(CompressionTag(dir / "s.tiff"), c.Tag);
  TIOParams loaded;
  TImageBitmap back = LoadImageFile(dir / "s.tiff", loaded);
  EXPECT_EQ(loaded.TiffCompression, c.Compression);
  EXPECT_DOUBLE_EQ(loaded.DpiX, 200);
  EXPECT_DOUBLE_EQ(loaded.DpiY, 100);
  EXPECT_EQ(loaded.BitsPerSample, 8);
  EXPECT_EQ(loaded.SamplesPerPixel, 3);
  ASSERT_EQ(back.Layout(), TPixelLayout::Rgb24);
  EXPECT_LE(test::CompareImages(image, back).MaxDifference, c.Tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Compressions, TiffSaveTest,
    testing::Values(TSaveCase{"Uncompressed", TTiffCompression::None, COMPRESSION_NONE, 0},
                    TSaveCase{"Lzw", TTiffCompression::Lzw, COMPRESSION_LZW, 0},
                    TSaveCase{"PackBits", TTiffCompression::PackBits, COMPRESSION_PACKBITS, 0},
                    TSaveCase{"Deflate", TTiffCompression::Deflate, COMPRESSION_ADOBE_DEFLATE, 0},
                    TSaveCase{"Jpeg", TTiffCompression::Jpeg, COMPRESSION_JPEG, 40}),
    [](const auto& info) { return std::string(info.param.Name); });

// Both saves use the same picture and settings apart from quality, so the difference in size can
// only come from that value reaching the encoder.
TEST(TiffTest, JpegQualityChangesTheFile) {
  TTempDir dir;
  TImageBitmap image = test::MakeGradient(96, 64);
  TIOParams io;
  io.TiffCompression = TTiffCompression::Jpeg;
  io.TiffJpegQuality = 20;
  SaveImageFile(image, dir / "low.tif", io);
  io.TiffJpegQuality = 95;
  SaveImageFile(image, dir / "high.tif", io);
  EXPECT_LT(std::filesystem::file_size(dir / "low.tif"),
            std::filesystem::file_size(dir / "high.tif"));
}

// Modified Huffman stores one bit: pixels of mid-gray luminance and above become white.
TEST(TiffTest, HuffmanSavesABilevelPictureThresholdedAtMidGray) {
  TTempDir dir;
  TImageBitmap image(4, 2, TPixelLayout::Rgb24);
  // 127 and 128 sit on either side of the threshold and pin down its exact position.
  const std::uint8_t grays[] = {0, 127, 128, 255};
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y)
      image.Row(y)[3 * x] = image.Row(y)[3 * x + 1] = image.Row(y)[3 * x + 2] = grays[x];
  TIOParams io;
  io.TiffCompression = TTiffCompression::CcittHuffman;
  SaveImageFile(image, dir / "h.tif", io);
  EXPECT_EQ(CompressionTag(dir / "h.tif"), COMPRESSION_CCITTRLE);
  TIOParams loaded;
  TImageBitmap back = LoadImageFile(dir / "h.tif", loaded);
  ASSERT_EQ(back.Layout(), TPixelLayout::Bits1);
  EXPECT_EQ(loaded.BitsPerSample, 1);
  // The leftmost pixel is the highest bit, so 0011 in the top half is 0x30. The mask ignores the
  // four bits beyond the 4-pixel width.
  EXPECT_EQ(back.Row(1)[0] & 0xF0, 0x30);  // black, black, white, white
}

TEST(TiffTest, BilevelRoundTripIsExact) {
  TTempDir dir;
  // A width of 45 leaves 3 unused bits in the last byte of each row.
  TImageBitmap image = test::MakePattern(45, 17, TPixelLayout::Bits1);
  for (TTiffCompression compression :
       {TTiffCompression::CcittFax4, TTiffCompression::CcittHuffman}) {
    TIOParams io;
    io.TiffCompression = compression;
    SaveImageFile(image, dir / "b.tif", io);
    TIOParams loaded;
    EXPECT_TRUE(LoadImageFile(dir / "b.tif", loaded).SameContent(image));
  }
}

TEST(TiffTest, TruncatedAndCorruptFilesFailCleanly) {
  TTempDir dir;
  TIOParams io;
  io.TiffCompression = TTiffCompression::Lzw;
  SaveImageFile(test::MakePattern(60, 60, TPixelLayout::Rgb24), dir / "t.tif", io);
  std::string file = test::ReadFileBytes(dir / "t.tif");
  std::vector<std::uint8_t> truncated(file.begin(), file.begin() + file.size() / 2);
  // A classic TIFF header is 8 bytes long, so here the directory it points to is gone entirely.
  std::vector<std::uint8_t> headerOnly(file.begin(), file.begin() + 8);
  for (const auto* bad : {&truncated, &headerOnly}) {
    TIOParams loaded;
    try {
      LoadImageData(*bad, loaded);
      // Records a failure without leaving the loop, so the second input is still tried.
      ADD_FAILURE() << "no error";
    } catch (const TError& e) {
      // The exact text is compared, so rewording the message means changing this test too.
      EXPECT_STREQ(e.what(), "Corrupt or truncated TIFF data");
    }
  }
}

}  // namespace
}  // namespace tw
