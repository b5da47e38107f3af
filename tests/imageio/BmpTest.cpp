/*
 * Tests the BMP reader and writer in memory. Round trips encode a bitmap with WriteBmp, inspect
 * header fields in the bytes and read the file back with ReadBmp. Variants that need exact control
 * over the bytes, such as OS/2 headers, bit fields and hand-written run-length streams, are
 * assembled by InfoHeader and MakeBmp from a THeaderFields. The last part feeds in truncated files
 * and bad headers and expects a specific error message for each.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "imageio/bmp/BmpCodec.h"
#include "imageio/quantize/PaletteCodecSupport.h"
#include "tests/imageio/PaletteCodecTestSupport.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using test::ErrorOf;
using test::TBytes;
using test::WriteToMemory;

const std::string kCorrupt = "Corrupt or truncated BMP data";

// Writes the image to memory at the given depth; a resolution of 0 is passed on when the test
// doesn't care about it.
TBytes Encode(const TImageBitmap& image, int bits, bool rle, double dpiX = 0, double dpiY = 0) {
  return WriteToMemory(
      [&](std::FILE* f) { WriteBmp(image, test::PaletteSaveParams(bits, rle, dpiX, dpiY), f); });
}

TImageBitmap Decode(const TBytes& file, TIOParams& io) {
  return ReadBmp(file, io);
}

TImageBitmap Decode(const TBytes& file) {
  TIOParams io;
  return ReadBmp(file, io);
}

// Offsets count from the start of the file, so a field of the information header is found at its
// own offset plus 14. The caller must make sure that four bytes are there.
std::uint32_t Field32(const TBytes& file, std::size_t at) {
  return LoadLe32(file.data() + at);
}

// ---- hand-built files ----

void Put16(TBytes& b, std::size_t at, std::uint32_t v) {
  // Low byte first, as BMP stores its numbers; bits above 16 are dropped. The buffer must already
  // be long enough, since nothing here extends it.
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(TBytes& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// The header values a test wants to control. Tests name just the fields that matter, and the
// defaults describe a plain 24-bit Windows file.
struct THeaderFields {
  std::uint32_t Size = 40;
  std::int32_t Width = 0;
  // A negative height means that the rows are stored from the top down.
  std::int32_t Height = 0;
  int Bits = 24;
  std::uint32_t Compression = 0;
  // Zero stands for the full palette of the depth.
  std::uint32_t ColorsUsed = 0;
  std::array<std::uint32_t, 4> Masks{};  // stored in the header when it is long enough
};

// A Windows or OS/2 v2 information header of the given size (fields past it dropped), or
// an OS/2 v1 core header when Size is 12.
TBytes InfoHeader(const THeaderFields& f) {
  // Built in a zeroed buffer of the largest size used and cut to f.Size at the end, so the fields
  // can be written without checking whether the header reaches that far. A size of 16 keeps the
  // fields up to and including the bit depth.
  TBytes h(124, 0);
  Put32(h, 0, f.Size);
  // The core header has 16-bit sides, so its later fields sit at other offsets.
  if (f.Size == 12) {
    Put16(h, 4, static_cast<std::uint32_t>(f.Width));
    Put16(h, 6, static_cast<std::uint32_t>(f.Height));
    Put16(h, 8, 1);
    Put16(h, 10, static_cast<std::uint32_t>(f.Bits));
  } else {
    Put32(h, 4, static_cast<std::uint32_t>(f.Width));
    Put32(h, 8, static_cast<std::uint32_t>(f.Height));
    Put16(h, 12, 1);
    Put16(h, 14, static_cast<std::uint32_t>(f.Bits));
    Put32(h, 16, f.Compression);
    Put32(h, 24, 3780);  // 96 dpi
    Put32(h, 28, 3780);
    Put32(h, 32, f.ColorsUsed);
    // The masks take bytes 40 to 55. A 40-byte header loses them in the cut, so its masks must be
    // passed to MakeBmp as data after the header.
    for (int i = 0; i < 4; ++i) Put32(h, 40 + 4 * i, f.Masks[i]);
  }
  h.resize(f.Size);
  return h;
}

// File header + information header + what follows it (masks, palette) + pixels.
TBytes MakeBmp(const TBytes& infoHeader, const TBytes& afterHeader, const TBytes& pixels) {
  TBytes file(14, 0);
  file[0] = 'B';
  file[1] = 'M';
  // Pixels start right after the headers and whatever follows them; this offset is stored at byte
  // 10 and the total size at byte 2.
  const std::size_t offset = 14 + infoHeader.size() + afterHeader.size();
  Put32(file, 2, static_cast<std::uint32_t>(offset + pixels.size()));
  Put32(file, 10, static_cast<std::uint32_t>(offset));
  file.insert(file.end(), infoHeader.begin(), infoHeader.end());
  file.insert(file.end(), afterHeader.begin(), afterHeader.end());
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

TBytes Palette4(std::initializer_list<std::array<std::uint8_t, 3>> rgb) {
  TBytes p;
  // Colours are given as red, green, blue but stored as blue, green, red and a zero byte.
  for (auto c : rgb) p.insert(p.end(), {c[2], c[1], c[0], 0});
  return p;
}

// The pixel (b, g, r) of a 24-bit bitmap.
std::array<int, 3> Bgr(const TImageBitmap& image, int x, int y) {
  const std::uint8_t* p = image.Row(y).data() + 3 * x;
  return {p[0], p[1], p[2]};
}

// ---- round trips ----

struct TRoundTrip {
  int Bits;
  // What the caller asks for; the file may still be uncompressed, as the expected Compression
  // shows.
  bool Rle;
  std::uint32_t Compression;  // what the file must say
};

class BmpRoundTrip : public testing::TestWithParam<TRoundTrip> {};

// Images the depth can hold exactly: 1-bit bilevel, up to 16 or 256 colours, any colour.
TImageBitmap ExactlyStorable(int bits, int width, int height) {
  if (bits == 1) return test::MakePattern(width, height, TPixelLayout::Bits1);
  if (bits == 24) return test::MakePattern(width, height, TPixelLayout::Rgb24);
  // At 4 bits this allows 16 colours and at 8 bits 256, so no colour reduction can hide an error.
  return test::MakeRunsAndNoise(width, height, 1 << bits);
}

TEST_P(BmpRoundTrip, KeepsEveryPixelAtAwkwardSizes) {
  const TRoundTrip c = GetParam();
  // 1 x 1 is the smallest picture, 17 x 13 needs row padding at each depth, 600 is longer than the
  // 255 pixels one run can hold, and 3 x 40 has many short rows.
  for (auto [w, h] : {std::pair{1, 1}, {17, 13}, {600, 5}, {3, 40}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    const TImageBitmap source = ExactlyStorable(c.Bits, w, h);
    const TBytes file = Encode(source, c.Bits, c.Rle);
    // Byte 30 is the compression field, 16 bytes into the information header; byte 28 is the bit
    // depth.
    EXPECT_EQ(Field32(file, 30), c.Compression);
    EXPECT_EQ(LoadLe16(file.data() + 28), c.Bits);
    EXPECT_EQ(Field32(file, 2), file.size());
    TIOParams io;
    const TImageBitmap back = Decode(file, io);
    EXPECT_TRUE(back.SameContent(source));
    EXPECT_EQ(io.FileType, TFileType::Bmp);
    EXPECT_EQ(io.Width, w);
    EXPECT_EQ(io.Height, h);
    EXPECT_EQ(io.BitsPerSample * io.SamplesPerPixel, c.Bits);
    // The parameters say only whether the file was compressed, so both run-length types, 1 and 2,
    // are reported as 1.
    EXPECT_EQ(io.BmpCompression, c.Compression == 0 ? 0 : 1);
  }
}

// BMP has run-length types for 8 bits (1) and 4 bits (2) only. At 1 and 24 bits the request must
// be ignored and the file written with compression 0.
INSTANTIATE_TEST_SUITE_P(Depths, BmpRoundTrip,
                         testing::Values(TRoundTrip{1, false, 0}, TRoundTrip{1, true, 0},
                                         TRoundTrip{4, false, 0}, TRoundTrip{4, true, 2},
                                         TRoundTrip{8, false, 0}, TRoundTrip{8, true, 1},
                                         TRoundTrip{24, false, 0}, TRoundTrip{24, true, 0}),
                         [](const auto& info) {
                           return std::to_string(info.param.Bits) +
                                  (info.param.Rle ? "Rle" : "Raw");
                         });

TEST(BmpWrite, RunLengthEncodingShrinksFlatImages) {
  TImageBitmap flat(300, 200, TPixelLayout::Rgb24);
  flat.Fill(10, 20, 30);
  // A row of 300 equal pixels fits in two runs, 255 and 45, which with the end-of-line mark is 6
  // bytes instead of 300, or 152 at 4 bits. A factor of 20 leaves room for headers and palette.
  EXPECT_LT(Encode(flat, 8, true).size() * 20, Encode(flat, 8, false).size());
  EXPECT_LT(Encode(flat, 4, true).size() * 20, Encode(flat, 4, false).size());
}

TEST(BmpWrite, ManyColoursAreReducedToThePaletteSize) {
  const TImageBitmap photo = test::MakeGradient(200, 150);
  for (int bits : {4, 8}) {
    SCOPED_TRACE(bits);
    const TImageBitmap back = Decode(Encode(photo, bits, false));
    EXPECT_LE(test::CountColors(back), 1 << bits);
    // Sixteen colours can't follow a gradient closely, so the floor is much lower than for 256.
    EXPECT_GT(test::CompareImages(back, photo).Psnr, bits == 8 ? 30.0 : 18.0);
  }
}

TEST(BmpWrite, OneBitIsBlackAndWhiteAtMidGray) {
  TImageBitmap image(2, 1, TPixelLayout::Rgb24);
  image.Row(0)[0] = image.Row(0)[1] = image.Row(0)[2] = 127;
  image.Row(0)[3] = image.Row(0)[4] = image.Row(0)[5] = 128;
  const TImageBitmap back = Decode(Encode(image, 1, false));
  ASSERT_EQ(back.Layout(), TPixelLayout::Bits1);
  // The mask keeps the two pixels of this row. 0x40 is binary 01: 127 became black (0) and 128
  // white (1).
  EXPECT_EQ(back.Row(0)[0] & 0xC0, 0x40);
}

// The file holds whole pixels per metre, so the value must be rounded. 72 dpi is 2834.65; rounded
// to 2835 it reads back as 72.009, within the tolerance, while 2834 would give 71.984 and fail.
TEST(BmpWrite, ResolutionRoundTripsThroughPixelsPerMetre) {
  TIOParams io;
  Decode(Encode(test::MakePattern(4, 4, TPixelLayout::Rgb24), 24, false, 300, 72), io);
  EXPECT_NEAR(io.DpiX, 300, 0.01);
  EXPECT_NEAR(io.DpiY, 72, 0.01);
}

// A gray source written at 24 bits must come back with its value in all three channels.
TEST(BmpWrite, GrayImagesAreWrittenAsColour) {
  const TImageBitmap gray = test::MakePattern(9, 7, TPixelLayout::Gray8);
  const TImageBitmap back = Decode(Encode(gray, 24, false));
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) {
      const int v = gray.Row(y)[x];
      EXPECT_EQ(Bgr(back, x, y), (std::array{v, v, v}));
    }
}

TEST(BmpWrite, StreamFailureIsReported) {
  // A stream opened for reading only makes the write fail, and the system's reason must be part of
  // the message.
  std::FILE* readOnly = std::fopen("/dev/null", "r");
  ASSERT_NE(readOnly, nullptr);
  EXPECT_EQ(ErrorOf([&] {
              WriteBmp(test::MakeGradient(8, 8), test::PaletteSaveParams(24, false), readOnly);
            }),
            "Could not write the BMP file: Bad file descriptor");
  std::fclose(readOnly);
}

// ---- decoding variants ----

TEST(BmpRead, Os2CoreHeaderWithThreeBytePalette) {
  // Core header palettes have three bytes per colour, without the fourth byte of the Windows form.
  // Assuming four would shift the second colour.
  const TBytes palette{0, 0, 255, 0, 255, 0};  // red, green (blue, green, red order)
  const TBytes pixels{0x40, 0, 0, 0,
                      0x80, 0, 0, 0};  // bottom row: index 0 then 1; top row: 1 then 0
  const TImageBitmap image = Decode(
      MakeBmp(InfoHeader({.Size = 12, .Width = 2, .Height = 2, .Bits = 1}), palette, pixels));
  // Two colours other than black and white can't be kept as a bilevel image, so the result is
  // expanded to 24 bits.
  ASSERT_EQ(image.Layout(), TPixelLayout::Rgb24);
  EXPECT_EQ(Bgr(image, 0, 1), (std::array{0, 0, 255}));
  EXPECT_EQ(Bgr(image, 1, 1), (std::array{0, 255, 0}));
  EXPECT_EQ(Bgr(image, 0, 0), (std::array{0, 255, 0}));
  EXPECT_EQ(Bgr(image, 1, 0), (std::array{0, 0, 255}));
}

TEST(BmpRead, Os2V2HeaderOfAnyLength) {
  // A 16-byte header ends right after the bit depth, so the reader has to manage without
  // compression, resolution and colour count; the 64-byte one is complete.
  for (std::uint32_t size : {16u, 64u}) {
    SCOPED_TRACE(size);
    const TBytes pixels{1, 2, 3, 0};  // one pixel, padded to four bytes
    const TImageBitmap image =
        Decode(MakeBmp(InfoHeader({.Size = size, .Width = 1, .Height = 1}), {}, pixels));
    EXPECT_EQ(Bgr(image, 0, 0), (std::array{1, 2, 3}));
  }
}

// Compression 3 depends on the header: in a 64-byte OS/2 header it means Huffman coding, in a
// Windows header bit fields. Treating it as bit fields here would misread the data.
TEST(BmpRead, Os2HuffmanIsRefused) {
  const TBytes file =
      MakeBmp(InfoHeader({.Size = 64, .Width = 1, .Height = 1, .Bits = 1, .Compression = 3}), {},
              {0, 0, 0, 0});
  EXPECT_EQ(ErrorOf([&] { Decode(file); }), "Unsupported BMP compression");
}

TEST(BmpRead, BlackAndWhitePaletteInEitherOrderGivesOneBit) {
  for (bool whiteFirst : {false, true}) {
    const TBytes palette = whiteFirst ? Palette4({{255, 255, 255}, {0, 0, 0}})
                                      : Palette4({{0, 0, 0}, {255, 255, 255}});
    const TImageBitmap image =
        Decode(MakeBmp(InfoHeader({.Width = 3, .Height = 1, .Bits = 1}), palette, {0xA0, 0, 0, 0}));
    ASSERT_EQ(image.Layout(), TPixelLayout::Bits1);
    // 0xA0 holds the indices 1, 0, 1. With white first, index 1 is black, so the bits must be
    // inverted to 0, 1, 0, which is 0x40. The mask ignores the unused bits.
    EXPECT_EQ(image.Row(0)[0] & 0xE0, whiteFirst ? 0x40 : 0xA0);
  }
}

TEST(BmpRead, SixteenBitDefaultsTo555AndBitFieldsGive565) {
  // 0x7FFF is white in 5-5-5; in 5-6-5 the same bits are red 15/31, green 63, blue 31.
  const TBytes pixels{0xFF, 0x7F, 0, 0};
  const TImageBitmap rgb555 =
      Decode(MakeBmp(InfoHeader({.Width = 1, .Height = 1, .Bits = 16}), {}, pixels));
  EXPECT_EQ(Bgr(rgb555, 0, 0), (std::array{255, 255, 255}));
  // A 40-byte header has no room for masks, so the red, green and blue ones follow it as twelve
  // bytes before the pixels.
  TBytes masks(12);
  Put32(masks, 0, 0xF800);
  Put32(masks, 4, 0x07E0);
  Put32(masks, 8, 0x001F);
  const TImageBitmap rgb565 = Decode(
      MakeBmp(InfoHeader({.Width = 1, .Height = 1, .Bits = 16, .Compression = 3}), masks, pixels));
  EXPECT_EQ(Bgr(rgb565, 0, 0), (std::array{255, 255, 123}));  // 15 * 255 / 31 rounds to 123
}

// The negative height makes the first stored row the top one; read as bottom-up, the two rows
// would change places.
TEST(BmpRead, TopDownRowsStartAtTheTop) {
  const TBytes pixels{1, 1, 1, 0, 2, 2, 2, 0};
  const TImageBitmap image = Decode(MakeBmp(InfoHeader({.Width = 1, .Height = -2}), {}, pixels));
  EXPECT_EQ(Bgr(image, 0, 0), (std::array{1, 1, 1}));
  EXPECT_EQ(Bgr(image, 0, 1), (std::array{2, 2, 2}));
}

TEST(BmpRead, ThirtyTwoBitAlphaOnlyWhenItSaysSomething) {
  struct TCase {
    std::uint8_t A0, A1;
    bool Alpha;
  };
  // The fourth byte counts as alpha only when its values carry information. All zeros would
  // otherwise make the whole picture invisible, and all 255 means opaque anyway.
  for (TCase c : {TCase{0, 0, false}, TCase{255, 255, false}, TCase{128, 0, true}}) {
    SCOPED_TRACE(testing::Message() << int(c.A0) << "," << int(c.A1));
    const TBytes pixels{10, 20, 30, c.A0, 40, 50, 60, c.A1};
    const TImageBitmap image =
        Decode(MakeBmp(InfoHeader({.Width = 2, .Height = 1, .Bits = 32}), {}, pixels));
    EXPECT_EQ(Bgr(image, 1, 0), (std::array{40, 50, 60}));
    ASSERT_EQ(image.HasAlpha(), c.Alpha);
    if (c.Alpha) {
      EXPECT_EQ(image.AlphaPlane()->Row(0)[0], 128);
      EXPECT_EQ(image.AlphaPlane()->Row(0)[1], 0);
    }
  }
}

TEST(BmpRead, V5BitFieldsWithAlphaMask) {
  // Masks red 0x000000FF, green 0x0000FF00, blue 0x00FF0000, alpha 0xFF000000: RGBA bytes.
  const TBytes pixels{10, 20, 30, 40};
  const TBytes header = InfoHeader({.Size = 124,
                                    .Width = 1,
                                    .Height = 1,
                                    .Bits = 32,
                                    .Compression = 3,
                                    .Masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}});
  TIOParams io;
  const TImageBitmap image = Decode(MakeBmp(header, {}, pixels), io);
  // The masks put red in the first byte, so the bytes 10, 20, 30 come out as blue 30, green 20,
  // red 10. Ignoring the masks would leave them in stored order.
  EXPECT_EQ(Bgr(image, 0, 0), (std::array{30, 20, 10}));
  ASSERT_TRUE(image.HasAlpha());
  EXPECT_EQ(image.AlphaPlane()->Row(0)[0], 40);
  EXPECT_EQ(io.SamplesPerPixel, 4);
  // InfoHeader states 3780 pixels per metre, and 3780 * 0.0254 = 96.012 dpi.
  EXPECT_NEAR(io.DpiX, 96.012, 0.001);
}

TEST(BmpRead, Rle8EscapesAndSkippedPixels) {
  // 4 x 3 image, bottom row first: a run, end of line; a delta to (1, 2); an absolute run of
  // three with its pad byte; end of bitmap. Skipped pixels take palette entry 0.
  const TBytes rle{4, 1, 0, 0, 0, 2, 1, 1, 0, 3, 2, 1, 2, 0, 0, 1};
  const TBytes palette = Palette4({{9, 9, 9}, {255, 0, 0}, {0, 0, 255}});
  const TImageBitmap image = Decode(
      MakeBmp(InfoHeader({.Width = 4, .Height = 3, .Bits = 8, .Compression = 1, .ColorsUsed = 3}),
              palette, rle));
  const std::array<int, 3> bg{9, 9, 9}, red{0, 0, 255}, blue{255, 0, 0};
  // The first row of the stream is the bottom of the picture, so it's found at y = 2.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Bgr(image, x, 2), red);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Bgr(image, x, 1), bg);
  EXPECT_EQ(Bgr(image, 0, 0), bg);
  EXPECT_EQ(Bgr(image, 1, 0), blue);
  EXPECT_EQ(Bgr(image, 2, 0), red);
  EXPECT_EQ(Bgr(image, 3, 0), blue);
}

TEST(BmpRead, Rle4AlternatingRunsAndOddAbsoluteRun) {
  // 6 x 1: an encoded run of three alternating nibbles 1,2,1, then an absolute run of
  // three nibbles 2,1,2 whose second byte holds one pixel in its high half.
  const TBytes rle{3, 0x12, 0, 3, 0x21, 0x20, 0, 1};
  const TBytes palette = Palette4({{0, 0, 0}, {255, 0, 0}, {0, 255, 0}});
  const TImageBitmap image = Decode(
      MakeBmp(InfoHeader({.Width = 6, .Height = 1, .Bits = 4, .Compression = 2, .ColorsUsed = 3}),
              palette, rle));
  const std::array<int, 3> red{0, 0, 255}, green{0, 255, 0};
  const std::array<std::array<int, 3>, 6> expected{red, green, red, green, red, green};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(Bgr(image, x, 0), expected[x]) << x;
}

// The run claims 255 pixels in a row of two. The excess must be dropped, not carried into the next
// row, so the top row keeps index 0, black.
TEST(BmpRead, RunsPastTheRowEndAreClipped) {
  const TBytes rle{255, 1, 0, 1};
  const TImageBitmap image = Decode(
      MakeBmp(InfoHeader({.Width = 2, .Height = 2, .Bits = 8, .Compression = 1, .ColorsUsed = 2}),
              Palette4({{0, 0, 0}, {255, 255, 255}}), rle));
  EXPECT_EQ(Bgr(image, 1, 1), (std::array{255, 255, 255}));
  EXPECT_EQ(Bgr(image, 0, 0), (std::array{0, 0, 0}));
}

// ---- bad input ----

TBytes ValidFile(int bits, bool rle) {
  // 23 pixels leave padding in uncompressed rows: 3 bytes at 24 bits, and 1 byte at 8 bits and at
  // 1 bit.
  return Encode(test::MakeRunsAndNoise(23, 9, bits == 24 ? 1000 : 1 << std::min(bits, 8)), bits,
                rle);
}

TEST(BmpRead, EveryTruncationFailsCleanly) {
  for (auto [bits, rle] : {std::pair{1, false}, {4, true}, {8, false}, {8, true}, {24, false}}) {
    SCOPED_TRACE(testing::Message() << bits << (rle ? " rle" : ""));
    const TBytes file = ValidFile(bits, rle);
    // Uncompressed files may lack the last row's padding; shorter than that they are cut.
    const std::size_t rowEnd = file.size() - (bits == 24 ? 3 : bits == 8 ? 1 : bits == 1 ? 1 : 0);
    // Tries each shorter length, from an empty file to one byte missing.
    for (std::size_t n = 0; n < file.size(); ++n) {
      const TBytes cut(file.begin(), file.begin() + n);
      const std::string error = ErrorOf([&] { Decode(cut); });
      // A cut that reaches only the last row's padding may be accepted or refused, so it isn't
      // checked. A run-length file gets no such allowance, since its last bytes are the end mark.
      if (!rle && n >= rowEnd) continue;
      ASSERT_EQ(error, kCorrupt) << n << " of " << file.size();
    }
  }
}

struct TBadHeader {
  const char* Name;
  THeaderFields Fields;
  std::string Error;
};

class BmpBadHeader : public testing::TestWithParam<TBadHeader> {};

TEST_P(BmpBadHeader, IsRefusedWithItsMessage) {
  // The 64 zero bytes are more than enough for a picture of one pixel, so in the 1 x 1 cases
  // missing pixel data isn't what gets reported.
  const TBytes file = MakeBmp(InfoHeader(GetParam().Fields), {}, TBytes(64, 0));
  EXPECT_EQ(ErrorOf([&] { Decode(file); }), GetParam().Error);
}

// "ShortHeader" uses 14 bytes, longer than a core header but too short to reach the bit depth. The
// last two cases lie on either side of the size limit: 100000 x 100000 is 10 billion pixels, while
// 30000 x 30000 is 900 million and passes, but would need about 112 million bytes of pixels.
INSTANTIATE_TEST_SUITE_P(
    Cases, BmpBadHeader,
    testing::Values(
        TBadHeader{"ZeroWidth", {.Width = 0, .Height = 1}, kCorrupt},
        TBadHeader{"NegativeWidth", {.Width = -4, .Height = 1}, kCorrupt},
        TBadHeader{"ShortHeader", {.Size = 14, .Width = 1, .Height = 1}, kCorrupt},
        TBadHeader{"TwoBits",
                   {.Width = 1, .Height = 1, .Bits = 2},
                   "Unsupported BMP bit depth (2 bits per pixel)"},
        TBadHeader{
            "Jpeg", {.Width = 1, .Height = 1, .Compression = 4}, "Unsupported BMP compression"},
        TBadHeader{"Rle8At24Bits",
                   {.Width = 1, .Height = 1, .Compression = 1},
                   "Unsupported BMP compression"},
        TBadHeader{"TooLarge",
                   {.Width = 100000, .Height = 100000, .Bits = 8, .Compression = 1},
                   "Image is too large: 100000 x 100000 pixels (more than 1 gigapixel)"},
        TBadHeader{"MorePixelsThanData", {.Width = 30000, .Height = 30000, .Bits = 1}, kCorrupt}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(BmpRead, OffsetsBeyondTheFileAreCorrupt) {
  TBytes file = ValidFile(24, false);
  // Places the pixels one byte beyond the end of the file.
  Put32(file, 10, static_cast<std::uint32_t>(file.size() + 1));
  EXPECT_EQ(ErrorOf([&] { Decode(file); }), kCorrupt);
  file = ValidFile(24, false);
  // Adding just 16 to this size wraps round to 0 in 32 bits, so a bounds check made in 32-bit
  // arithmetic could miss it. The file was rebuilt first to undo the earlier damage.
  Put32(file, 14, 0xFFFFFFF0u);  // header size
  EXPECT_EQ(ErrorOf([&] { Decode(file); }), kCorrupt);
}

TEST(BmpRead, RleWithoutEndOfBitmapIsCorrupt) {
  const TBytes file = MakeBmp(InfoHeader({.Width = 4, .Height = 2, .Bits = 8, .Compression = 1}),
                              Palette4({{0, 0, 0}}), {4, 0, 0, 0, 2, 0});
  EXPECT_EQ(ErrorOf([&] { Decode(file); }), kCorrupt);
}

TEST(BmpSniff, RecognisesTheSignatureOnly) {
  EXPECT_TRUE(LooksLikeBmp(ValidFile(24, false)));
  // One byte is shorter than the signature, so the answer must be false even though that byte
  // matches.
  EXPECT_FALSE(LooksLikeBmp(TBytes{'B'}));
  EXPECT_FALSE(LooksLikeBmp(TBytes{'P', 'K', 3, 4}));
}

}  // namespace
}  // namespace tw
