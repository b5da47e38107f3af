// A file cut short anywhere in its pixel data fails with the format's corrupt-data error:
// never a picture padded with gray or black.
#include <gtest/gtest.h>

#include <string>

#include "imageio/ImageLoader.h"
#include "platform/Error.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

// Format is the word the error message must carry, so it has to match the loader's spelling letter
// for letter.
struct TTruncatedCase {
  const char* Name;
  const char* Extension;
  const char* Format;
  TIOParams Options;
};

// Lets a table entry start from the default options and change a field or two in place. The plain
// function pointer accepts only lambdas that capture nothing.
TIOParams With(void (*set)(TIOParams&)) {
  TIOParams io;
  set(io);
  return io;
}

const TTruncatedCase kCases[] = {
    {"Jpeg", ".jpg", "JPEG", {}},
    {"ProgressiveJpeg", ".jpg", "JPEG", With([](TIOParams& io) { io.JpegProgressive = true; })},
    {"Png", ".png", "PNG", {}},
    {"InterlacedPng", ".png", "PNG", With([](TIOParams& io) { io.PngInterlaced = true; })},
    {"Tiff", ".tif", "TIFF", {}},
    {"LzwTiff", ".tif", "TIFF",
     With([](TIOParams& io) { io.TiffCompression = TTiffCompression::Lzw; })},
    {"Gif", ".gif", "GIF", {}},
    {"Bmp", ".bmp", "BMP", {}},
    {"RleBmp", ".bmp", "BMP", With([](TIOParams& io) {
       io.SamplesPerPixel = 1;
       io.BmpCompression = 1;
     })},
    {"Pcx", ".pcx", "PCX", {}},
    {"PalettePcx", ".pcx", "PCX", With([](TIOParams& io) { io.SamplesPerPixel = 1; })},
};

class TruncatedFileTest : public testing::TestWithParam<TTruncatedCase> {};

TEST_P(TruncatedFileTest, EveryCutIntoThePixelsIsCorrupt) {
  const TTruncatedCase& c = GetParam();
  test::TTempDir dir;
  const auto path = dir / (std::string("a") + c.Extension);
  SaveImageFile(test::MakeGradient(96, 64), path, c.Options);
  const std::string file = test::ReadFileBytes(path);
  // The uncut file has to load first; otherwise a broken file would fail at each cut as well, and
  // the test would say nothing about truncation.
  ASSERT_EQ(test::LoadError(file), "(no error)");
  const std::string corrupt = std::string("Corrupt or truncated ") + c.Format + " data";
  // The cast drops the fraction of a byte: a 1001-byte file is cut to 300, 600, 900 and 970 bytes.
  for (double kept : {0.3, 0.6, 0.9, 0.97})
    EXPECT_EQ(test::LoadError(file.substr(0, static_cast<std::size_t>(file.size() * kept))),
              corrupt)
        << kept << " of " << file.size() << " bytes";
}

// Name becomes the test's suffix, so each entry needs its own, made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Formats, TruncatedFileTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace tw
