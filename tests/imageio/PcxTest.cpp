/*
 * Tests the PCX writer and reader against each other and against files assembled byte by byte.
 * Round trips go from a bitmap through Encode into memory and back through Decode, while PcxFile
 * and Trailer build headers, pixel data and palettes that the writer need not produce, so the
 * reader is also checked on its own. The last part feeds it truncated data, impossible headers and
 * foreign signatures, and compares the exact error text. Everything happens in memory apart from
 * one stream on /dev/null.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "imageio/pcx/PcxCodec.h"
#include "imageio/quantize/PaletteCodecSupport.h"
#include "tests/imageio/PaletteCodecTestSupport.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using test::ErrorOf;
using test::TBytes;
using test::WriteToMemory;

// Shared by all the damage cases, so a truncated palette and an impossible header must give the
// same text.
const std::string kCorrupt = "Corrupt or truncated PCX data";

// bits counts the whole pixel: 24 becomes three samples of 8 bits, while 1, 4 and 8 become a
// single palette sample.
TBytes Encode(const TImageBitmap& image, int bits, bool rle, double dpiX = 0, double dpiY = 0) {
  return WriteToMemory(
      [&](std::FILE* f) { WritePcx(image, test::PaletteSaveParams(bits, rle, dpiX, dpiY), f); });
}

TImageBitmap Decode(const TBytes& file, TIOParams& io) {
  return ReadPcx(file, io);
}

TImageBitmap Decode(const TBytes& file) {
  TIOParams io;
  return ReadPcx(file, io);
}

// Gives the bytes in memory order, blue first, so a file colour of {1, 2, 3} in RGB is expected
// here as {3, 2, 1}. The offset of 3 * x holds for Rgb24 images alone; bilevel results have to be
// read from their rows.
std::array<int, 3> Bgr(const TImageBitmap& image, int x, int y) {
  const std::uint8_t* p = image.Row(y).data() + 3 * x;
  return {p[0], p[1], p[2]};
}

// ---- hand-built files ----

struct TPcxFields {
  // The defaults describe a run-length encoded 8-bit file of one pixel. Tests override them with
  // designated initialisers, which C++ accepts only in the order of declaration, so moving a field
  // breaks the callers.
  int Version = 5;
  int Encoding = 1;
  int Bits = 8;
  int Planes = 1;
  int Width = 1;
  int Height = 1;
  // Length of one plane's row, not of the whole scan line: with three planes, 2 here means 6 bytes
  // of data per line.
  int BytesPerLine = 2;
  std::vector<std::array<std::uint8_t, 3>> HeaderPalette = {};  // RGB
  int PaletteInfo = 1;                                          // 2: gray scale
};

// Puts a 128-byte header in front of data, which is appended as it is. The caller therefore has to
// encode the data to match Encoding and add any trailing palette itself.
TBytes PcxFile(const TPcxFields& f, const TBytes& data) {
  TBytes h(128, 0);
  h[0] = 0x0A;
  h[1] = static_cast<std::uint8_t>(f.Version);
  h[2] = static_cast<std::uint8_t>(f.Encoding);
  h[3] = static_cast<std::uint8_t>(f.Bits);
  // Multi-byte header values are stored low byte first.
  auto put16 = [&](std::size_t at, int v) {
    h[at] = static_cast<std::uint8_t>(v);
    h[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  put16(4, 10);  // a window that does not start at 0
  put16(6, 20);
  // The window's maximum is inclusive: a width of 4 starting at 10 ends at 13.
  put16(8, 10 + f.Width - 1);
  put16(10, 20 + f.Height - 1);
  // The horizontal and vertical resolution, which the trailing palette test expects back as 150
  // and 75.
  put16(12, 150);
  put16(14, 75);
  // Up to 16 colours fit here, filling bytes 16 to 63, ahead of the plane count at byte 65.
  for (std::size_t i = 0; i < f.HeaderPalette.size(); ++i)
    for (int c = 0; c < 3; ++c) h[16 + 3 * i + c] = f.HeaderPalette[i][c];
  h[65] = static_cast<std::uint8_t>(f.Planes);
  put16(66, f.BytesPerLine);
  put16(68, f.PaletteInfo);
  h.insert(h.end(), data.begin(), data.end());
  return h;
}

// Builds the marker byte and 256 RGB entries, 1 + 3 * 256 = 769 bytes. Entries that are not given
// stay zero and so decode as black.
TBytes Trailer(std::initializer_list<std::array<std::uint8_t, 3>> rgb) {
  TBytes t{0x0C};
  for (auto c : rgb) t.insert(t.end(), c.begin(), c.end());
  t.resize(769, 0);
  return t;
}

// ---- round trips ----

struct TRoundTrip {
  int Bits;
  bool Rle;
  int Planes;  // what the file must say
};

class PcxRoundTrip : public testing::TestWithParam<TRoundTrip> {};

// Picks a source that the depth can hold without loss: at 4 and 8 bits the image has at most 16 or
// 256 colours. Otherwise colour reduction would make the exact comparison in the round trip fail.
TImageBitmap ExactlyStorable(int bits, int width, int height) {
  if (bits == 1) return test::MakePattern(width, height, TPixelLayout::Bits1);
  if (bits == 24) return test::MakePattern(width, height, TPixelLayout::Rgb24);
  return test::MakeRunsAndNoise(width, height, 1 << bits);
}

TEST_P(PcxRoundTrip, KeepsEveryPixelAtAwkwardSizes) {
  const TRoundTrip c = GetParam();
  // These sizes leave partly filled bytes and odd row lengths: 17 pixels at 1 bit need 3 bytes,
  // which must be padded to 4. The width of 600 leaves room for runs far beyond the 63 that one
  // PCX run can count.
  for (auto [w, h] : {std::pair{1, 1}, {17, 13}, {600, 5}, {3, 40}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    const TImageBitmap source = ExactlyStorable(c.Bits, w, h);
    const TBytes file = Encode(source, c.Bits, c.Rle);
    EXPECT_EQ(file[2], c.Rle ? 1 : 0);
    EXPECT_EQ(file[65], c.Planes);
    EXPECT_EQ(LoadLe16(file.data() + 66) % 2, 0);  // even bytes per line
    TIOParams io;
    const TImageBitmap back = Decode(file, io);
    EXPECT_TRUE(back.SameContent(source));
    EXPECT_EQ(io.FileType, TFileType::Pcx);
    EXPECT_EQ(io.Width, w);
    EXPECT_EQ(io.Height, h);
    // The product is checked because 4-bit files are stored as four planes of one bit; how the
    // loader splits those bits between the two fields is left open.
    EXPECT_EQ(io.BitsPerSample * io.SamplesPerPixel, c.Bits);
    EXPECT_EQ(io.PcxCompression, c.Rle ? 1 : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, PcxRoundTrip,
                         testing::Values(TRoundTrip{1, false, 1}, TRoundTrip{1, true, 1},
                                         TRoundTrip{4, false, 4}, TRoundTrip{4, true, 4},
                                         TRoundTrip{8, false, 1}, TRoundTrip{8, true, 1},
                                         TRoundTrip{24, false, 3}, TRoundTrip{24, true, 3}),
                         [](const auto& info) {
                           return std::to_string(info.param.Bits) +
                                  (info.param.Rle ? "Rle" : "Raw");
                         });

TEST(PcxWrite, RunLengthEncodingShrinksFlatImages) {
  TImageBitmap flat(300, 200, TPixelLayout::Rgb24);
  flat.Fill(10, 20, 30);
  // A plane row of 300 equal bytes fits in five runs, ten bytes in all, but the header and the
  // 8-bit palette add the same amount to both sizes, so the test asks just for a factor of three.
  for (int bits : {1, 4, 8, 24})
    EXPECT_LT(Encode(flat, bits, true).size() * 3, Encode(flat, bits, false).size());
}

TEST(PcxWrite, ManyColoursAreReducedToThePaletteSize) {
  const TImageBitmap photo = test::MakeGradient(200, 150);
  for (int bits : {4, 8}) {
    SCOPED_TRACE(bits);
    const TImageBitmap back = Decode(Encode(photo, bits, true));
    EXPECT_LE(test::CountColors(back), 1 << bits);
    // Sixteen colours cannot follow a smooth gradient closely, hence the much lower bound at 4
    // bits.
    EXPECT_GT(test::CompareImages(back, photo).Psnr, bits == 8 ? 30.0 : 18.0);
  }
}

TEST(PcxWrite, ResolutionAndTooLargeImages) {
  TIOParams io;
  Decode(Encode(test::MakePattern(4, 4, TPixelLayout::Rgb24), 24, true, 300, 72), io);
  EXPECT_EQ(io.DpiX, 300);
  EXPECT_EQ(io.DpiY, 72);
  // One pixel more than a 16-bit header field can describe; a single bilevel row keeps the bitmap
  // small.
  const TImageBitmap wide(65536, 1, TPixelLayout::Bits1);
  EXPECT_EQ(ErrorOf([&] { Encode(wide, 1, true); }),
            "Image is too large for a PCX file (at most 65535 pixels wide and high)");
}

TEST(PcxWrite, StreamFailureIsReported) {
  // Writing to a stream opened for reading fails with the system's "Bad file descriptor", which
  // the error message must carry on to the caller.
  std::FILE* readOnly = std::fopen("/dev/null", "r");
  ASSERT_NE(readOnly, nullptr);
  EXPECT_EQ(ErrorOf([&] {
              WritePcx(test::MakeGradient(8, 8), test::PaletteSaveParams(8, true), readOnly);
            }),
            "Could not write the PCX file: Bad file descriptor");
  std::fclose(readOnly);
}

// ---- decoding variants ----

TEST(PcxRead, EightBitWithTrailingPalette) {
  // Runs: 0xC3 repeats index 1 three times; 0xC1 0xC5 stores the index 0xC5 once.
  TBytes data{0xC3, 1, 0xC1, 0xC5, 0xC2, 2, 0xC2, 0};  // two lines of 4 (bytes per line 4)
  // The data expands to the indices 1 1 1 197 on the first line and 2 2 0 0 on the second. Index
  // 197 falls into the zero padding of the trailer.
  const TBytes trailer = Trailer({{0, 0, 0}, {255, 0, 0}, {0, 255, 0}});
  data.insert(data.end(), trailer.begin(), trailer.end());
  TIOParams io;
  const TImageBitmap image =
      Decode(PcxFile({.Width = 4, .Height = 2, .BytesPerLine = 4}, data), io);
  ASSERT_EQ(image.Layout(), TPixelLayout::Rgb24);
  EXPECT_EQ(Bgr(image, 2, 0), (std::array{0, 0, 255}));
  EXPECT_EQ(Bgr(image, 3, 0), (std::array{0, 0, 0}));  // 0xC5 is beyond the three colours
  EXPECT_EQ(Bgr(image, 1, 1), (std::array{0, 255, 0}));
  EXPECT_EQ(io.DpiX, 150);
  EXPECT_EQ(io.DpiY, 75);
  EXPECT_EQ(io.BitsPerSample, 8);
  EXPECT_EQ(io.SamplesPerPixel, 1);
}

TEST(PcxRead, RunsMayCrossScanLinesAndBeEmpty) {
  // A run of six fills the first line (4 bytes) and two bytes of the second; 0xC0 is a run
  // of nothing.
  TBytes data{0xC6, 1, 0xC0, 7, 0xC2, 2};
  // The lines expand to 1 1 1 1 and 1 1 2 2. The empty run must still consume its value byte, or
  // the 7 would be taken for a pixel.
  const TBytes trailer = Trailer({{0, 0, 0}, {255, 0, 0}, {0, 255, 0}});
  data.insert(data.end(), trailer.begin(), trailer.end());
  const TImageBitmap image = Decode(PcxFile({.Width = 4, .Height = 2, .BytesPerLine = 4}, data));
  EXPECT_EQ(Bgr(image, 3, 0), (std::array{0, 0, 255}));
  EXPECT_EQ(Bgr(image, 1, 1), (std::array{0, 0, 255}));
  EXPECT_EQ(Bgr(image, 2, 1), (std::array{0, 255, 0}));
}

TEST(PcxRead, FourBitPlanarUsesTheHeaderPalette) {
  // One line of 3 pixels, four planes of 2 bytes: pixel 0 = index 1 (plane 0), pixel 1 =
  // index 10 (planes 1 and 3), pixel 2 = index 15.
  const TBytes planes{0xA0, 0, 0x60, 0, 0x20, 0, 0x60, 0};
  // Each plane supplies one bit of the index, plane 0 the lowest. The top bits of the planes are
  // 101, 011, 001 and 011, so pixel 1 reads 0, 1, 0, 1 and gives 2 + 8 = 10.
  std::vector<std::array<std::uint8_t, 3>> palette(16, {0, 0, 0});
  palette[1] = {1, 2, 3};
  palette[10] = {10, 20, 30};
  palette[15] = {250, 251, 252};
  const TImageBitmap image = Decode(PcxFile({.Encoding = 0,
                                             .Bits = 1,
                                             .Planes = 4,
                                             .Width = 3,
                                             .BytesPerLine = 2,
                                             .HeaderPalette = palette},
                                            planes));
  EXPECT_EQ(Bgr(image, 0, 0), (std::array{3, 2, 1}));
  EXPECT_EQ(Bgr(image, 1, 0), (std::array{30, 20, 10}));
  EXPECT_EQ(Bgr(image, 2, 0), (std::array{252, 251, 250}));
}

TEST(PcxRead, VersionThreeUsesTheDefaultEgaPalette) {
  const TBytes planes{0x80, 0, 0x80, 0, 0x80, 0, 0, 0};  // index 7: light gray
  // The header palette is left all zero, so the gray of 170 can come from nowhere but the built-in
  // colours.
  const TImageBitmap image = Decode(
      PcxFile({.Version = 3, .Encoding = 0, .Bits = 1, .Planes = 4, .BytesPerLine = 2}, planes));
  EXPECT_EQ(Bgr(image, 0, 0), (std::array{170, 170, 170}));
}

TEST(PcxRead, MonochromeIsBilevelWhateverItsPalette) {
  struct TCase {
    std::vector<std::array<std::uint8_t, 3>> Palette;
    std::uint8_t Expected;
  };
  for (const TCase& c :
       {TCase{{}, 0xA0}, TCase{{{0, 0, 0}, {255, 255, 255}}, 0xA0},
        TCase{{{255, 255, 255}, {0, 0, 0}}, 0x40}, TCase{{{10, 20, 30}, {40, 50, 60}}, 0xA0}}) {
    // The byte 0xA0 holds the pixels 1 0 1 and passes the run-length decoder as a literal, since
    // its top two bits are not both set. Only a palette with white first inverts it, to 0 1 0,
    // which is 0x40.
    const TImageBitmap image = Decode(
        PcxFile({.Bits = 1, .Width = 3, .BytesPerLine = 2, .HeaderPalette = c.Palette}, {0xA0, 0}));
    ASSERT_EQ(image.Layout(), TPixelLayout::Bits1);
    // The mask keeps the three real pixels and ignores the five padding bits.
    EXPECT_EQ(image.Row(0)[0] & 0xE0, c.Expected);
  }
}

TEST(PcxRead, TwentyFourBitPlanesAreRedGreenBlue) {
  const TBytes planes{1, 2, 3, 4, 5, 6};  // bytes per line 2, one pixel wide
  // The planes are red {1, 2}, green {3, 4} and blue {5, 6}. The second byte of each is padding,
  // which leaves 5, 3, 1 in blue-green-red order.
  const TImageBitmap image =
      Decode(PcxFile({.Encoding = 0, .Planes = 3, .BytesPerLine = 2}, planes));
  EXPECT_EQ(Bgr(image, 0, 0), (std::array{5, 3, 1}));
}

// Without its palette an 8-bit file is gray when it says so or comes from a writer older
// than palettes; a colour file whose palette is missing is damaged.
TEST(PcxRead, EightBitWithoutTrailerIsGrayOnlyWhenItSaysSo) {
  // The first pair is a current version that declares gray, the second an old version that
  // declares colour. Neither file has a trailer, so the stored 200 itself becomes the gray level.
  for (auto [version, paletteInfo] : {std::pair{5, 2}, {3, 1}}) {
    const TImageBitmap image = Decode(PcxFile({.Version = version,
                                               .Encoding = 0,
                                               .Width = 2,
                                               .BytesPerLine = 2,
                                               .PaletteInfo = paletteInfo},
                                              {7, 200}));
    EXPECT_EQ(Bgr(image, 1, 0), (std::array{200, 200, 200}));
  }
  EXPECT_EQ(ErrorOf([&] { Decode(PcxFile({.Encoding = 0, .Width = 2}, {7, 200})); }), kCorrupt);
}

// ---- bad input ----

TEST(PcxRead, EveryTruncationFailsCleanly) {
  // Each proper prefix is tried, from the empty file to one that lacks just the last byte. For 8
  // bits this includes cuts inside the trailing palette, which must be reported and not taken for
  // a gray image.
  for (auto [bits, rle] : {std::pair{1, true}, {4, true}, {8, true}, {8, false}, {24, true}}) {
    SCOPED_TRACE(testing::Message() << bits << (rle ? " rle" : ""));
    const TBytes file = Encode(
        test::MakeRunsAndNoise(23, 9, bits == 24 ? 1000 : 1 << std::min(bits, 8)), bits, rle);
    for (std::size_t n = 0; n < file.size(); ++n) {
      const TBytes cut(file.begin(), file.begin() + n);
      const std::string error = ErrorOf([&] { Decode(cut); });
      ASSERT_EQ(error, kCorrupt) << n << " of " << file.size();
    }
  }
}

struct TBadHeader {
  const char* Name;
  TPcxFields Fields;
  std::string Error;
};

class PcxBadHeader : public testing::TestWithParam<TBadHeader> {};

TEST_P(PcxBadHeader, IsRefusedWithItsMessage) {
  EXPECT_EQ(ErrorOf([&] { Decode(PcxFile(GetParam().Fields, TBytes(64, 0))); }), GetParam().Error);
}

// ShortLines needs 3 bytes for its three pixels but declares 2. TooLarge asks for 1.6 gigapixels
// and must be refused for its size, before the lack of data is noticed. MorePixelsThanData stays
// below that limit, yet has only 64 bytes behind its header.
INSTANTIATE_TEST_SUITE_P(
    Cases, PcxBadHeader,
    testing::Values(
        TBadHeader{"ShortLines", {.Width = 3, .BytesPerLine = 2}, kCorrupt},
        TBadHeader{"NoLines", {.BytesPerLine = 0}, kCorrupt},
        TBadHeader{
            "TwoPlanesOfEight", {.Planes = 2}, "Unsupported PCX format (2 planes of 8 bits)"},
        TBadHeader{
            "TwoBitCga", {.Bits = 2, .Width = 4}, "Unsupported PCX format (1 planes of 2 bits)"},
        TBadHeader{"TooLarge",
                   {.Width = 40000, .Height = 40000, .BytesPerLine = 40000, .PaletteInfo = 2},
                   "Image is too large: 40000 x 40000 pixels (more than 1 gigapixel)"},
        TBadHeader{
            "MorePixelsThanData", {.Width = 3000, .Height = 3000, .BytesPerLine = 3000}, kCorrupt}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(PcxRead, InvertedWindowIsCorrupt) {
  TBytes file = PcxFile({}, {0, 0});
  // The window starts at x = 10, so a maximum of 0 would give a width of -9.
  file[8] = 0;  // x max below x min
  file[9] = 0;
  EXPECT_EQ(ErrorOf([&] { Decode(file); }), kCorrupt);
  // One byte short of the 128-byte header.
  EXPECT_EQ(ErrorOf([&] { Decode(TBytes(file.begin(), file.begin() + 127)); }), kCorrupt);
}

TEST(PcxSniff, RecognisesTheHeaderStart) {
  EXPECT_TRUE(LooksLikePcx(PcxFile({}, {})));
  // Three matching bytes are still too few to be recognised.
  EXPECT_FALSE(LooksLikePcx(TBytes{0x0A, 5, 1}));
  EXPECT_FALSE(LooksLikePcx(TBytes{0x0A, 5, 7, 8}));  // no such encoding
  EXPECT_FALSE(LooksLikePcx(TBytes{'B', 'M', 0, 0}));
}

}  // namespace
}  // namespace tw
