#include "imageio/jpeg/JpegCodec.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imageio/ImageLoader.h"
#include "platform/Error.h"
#include "tests/support/MetadataFixtures.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using test::CameraMetadata;
using test::CompareImages;
using test::MakeGradient;
using test::TTempDir;

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  return Bytes(test::ReadFileBytes(path));
}

// Encodes samples of one colour space with libjpeg directly, for the source variants the
// saver never writes (gray, CMYK, YCCK).
std::vector<std::uint8_t> EncodeRaw(int width, int height, J_COLOR_SPACE input, int components,
                                    J_COLOR_SPACE stored,
                                    const std::vector<std::uint8_t>& samples) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  info.in_color_space = input;
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, stored);
  jpeg_set_quality(&info, 98, TRUE);
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < height; ++y) {
    JSAMPROW row =
        const_cast<JSAMPROW>(samples.data() + static_cast<std::size_t>(y) * width * components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

void ExpectAllPixelsNear(const TImageBitmap& image, int b, int g, int r, int tolerance) {
  ASSERT_EQ(image.Layout(), TPixelLayout::Rgb24);
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* p = image.Row(y).data();
    for (int x = 0; x < image.Width(); ++x, p += 3) {
      ASSERT_NEAR(p[0], b, tolerance) << x << "," << y;
      ASSERT_NEAR(p[1], g, tolerance);
      ASSERT_NEAR(p[2], r, tolerance);
    }
  }
}

TEST(JpegTest, RoundTripKeepsThePictureAndSize) {
  TTempDir dir;
  TImageBitmap image = MakeGradient(67, 45);
  TIOParams io;
  io.JpegQuality = 95;
  SaveImageFile(image, dir / "a.jpg", io);
  TIOParams loaded;
  TImageBitmap back = LoadImageFile(dir / "a.jpg", loaded);
  EXPECT_EQ(loaded.FileType, TFileType::Jpeg);
  EXPECT_EQ(loaded.Width, 67);
  EXPECT_EQ(loaded.Height, 45);
  EXPECT_GT(CompareImages(image, back).Psnr, 30);
}

TEST(JpegTest, BilevelAndGrayBitmapsAreSavedAsColour) {
  TTempDir dir;
  TImageBitmap bilevel(16, 8, TPixelLayout::Bits1);
  for (int y = 0; y < 8; ++y) bilevel.Row(y)[0] = 0xFF;  // left half white
  SaveImageFile(bilevel, dir / "b.jpg", {});
  TIOParams io;
  TImageBitmap back = LoadImageFile(dir / "b.jpg", io);
  ASSERT_EQ(back.Layout(), TPixelLayout::Rgb24);
  EXPECT_GT(back.Row(4)[3], 200);
  EXPECT_LT(back.Row(4)[3 * 12], 50);
}

struct TJpegOptionCase {
  const char* Name;
  bool Progressive;
  bool Huffman;
  int Smooth;
};

class JpegOptionTest : public testing::TestWithParam<TJpegOptionCase> {};

TEST_P(JpegOptionTest, OptionsReachTheFile) {
  const TJpegOptionCase& c = GetParam();
  TTempDir dir;
  TImageBitmap image = MakeGradient(120, 90);
  TIOParams io;
  io.JpegProgressive = c.Progressive;
  io.JpegOptimizeHuffman = c.Huffman;
  io.JpegSmoothing = c.Smooth;
  SaveImageFile(image, dir / "o.jpeg", io);
  TIOParams plainIo;
  SaveImageFile(image, dir / "plain.jpg", plainIo);
  TIOParams loaded;
  TImageBitmap back = LoadImageFile(dir / "o.jpeg", loaded);
  EXPECT_EQ(loaded.JpegProgressive, c.Progressive);
  EXPECT_GT(CompareImages(image, back).Psnr, 28);
  const auto size = std::filesystem::file_size(dir / "o.jpeg");
  const auto plainSize = std::filesystem::file_size(dir / "plain.jpg");
  // Optimised tables (and progressive mode, which always optimises) save bytes.
  if (c.Huffman || c.Progressive) {
    EXPECT_LT(size, plainSize);
  }
  if (c.Smooth) {
    EXPECT_NE(test::ReadFileBytes(dir / "o.jpeg"), test::ReadFileBytes(dir / "plain.jpg"));
  }
}

INSTANTIATE_TEST_SUITE_P(Options, JpegOptionTest,
                         testing::Values(TJpegOptionCase{"Progressive", true, false, 0},
                                         TJpegOptionCase{"Huffman", false, true, 0},
                                         TJpegOptionCase{"Smooth", false, false, 60},
                                         TJpegOptionCase{"All", true, true, 30}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(JpegTest, LowerQualityGivesSmallerFiles) {
  TTempDir dir;
  TImageBitmap image = MakeGradient(200, 150);
  TIOParams io;
  io.JpegQuality = 20;
  SaveImageFile(image, dir / "low.jpg", io);
  io.JpegQuality = 95;
  SaveImageFile(image, dir / "high.jpg", io);
  EXPECT_LT(std::filesystem::file_size(dir / "low.jpg"),
            std::filesystem::file_size(dir / "high.jpg"));
}

TIOParams WithMetadata() {
  TIOParams io;
  io.Metadata = CameraMetadata();
  io.Metadata.IccProfile.resize(150000);  // needs three APP2 chunks
  for (std::size_t i = 0; i < io.Metadata.IccProfile.size(); ++i)
    io.Metadata.IccProfile[i] = static_cast<std::uint8_t>(i * 7);
  io.DpiX = 300;
  io.DpiY = 150;
  return io;
}

TEST(JpegTest, MetadataIsWrittenBackWhenKeptAndTheProfileAlways) {
  for (bool keep : {true, false}) {
    TTempDir dir;
    TIOParams io = WithMetadata();
    io.KeepMetadata = keep;
    SaveImageFile(MakeGradient(32, 32), dir / "m.jpg", io);
    TIOParams loaded;
    LoadImageFile(dir / "m.jpg", loaded);
    EXPECT_EQ(loaded.Metadata.Exif.empty(), !keep) << keep;
    EXPECT_EQ(loaded.Metadata.Xmp.empty(), !keep);
    EXPECT_EQ(loaded.Metadata.Iptc.empty(), !keep);
    EXPECT_EQ(loaded.Metadata.Comment, keep ? io.Metadata.Comment : "");
    EXPECT_EQ(loaded.Metadata.IccProfile, io.Metadata.IccProfile);
    EXPECT_DOUBLE_EQ(loaded.DpiX, 300);
    EXPECT_DOUBLE_EQ(loaded.DpiY, 150);
  }
}

TEST(JpegTest, GraySourceDecodesToColour) {
  std::vector<std::uint8_t> samples(24 * 16, 140);
  TIOParams io;
  TImageBitmap image =
      LoadImageData(EncodeRaw(24, 16, JCS_GRAYSCALE, 1, JCS_GRAYSCALE, samples), io);
  EXPECT_EQ(io.SamplesPerPixel, 1);
  ExpectAllPixelsNear(image, 140, 140, 140, 2);
}

// Adobe-style CMYK stores inverted inks: (255, 0, 0, 255) is full magenta and yellow
// without black, i.e. red.
TEST(JpegTest, InvertedCmykAndYcckSourcesDecodeToColour) {
  std::vector<std::uint8_t> samples;
  for (int i = 0; i < 32 * 16; ++i) samples.insert(samples.end(), {255, 0, 0, 255});
  for (J_COLOR_SPACE stored : {JCS_CMYK, JCS_YCCK}) {
    TIOParams io;
    TImageBitmap image = LoadImageData(EncodeRaw(32, 16, JCS_CMYK, 4, stored, samples), io);
    EXPECT_EQ(io.SamplesPerPixel, 4);
    ExpectAllPixelsNear(image, 0, 0, 255, 4);
  }
}

TEST(JpegTest, TruncatedAndCorruptFilesFailCleanly) {
  TTempDir dir;
  TIOParams io;
  SaveImageFile(MakeGradient(64, 64), dir / "t.jpg", io);
  std::vector<std::uint8_t> file = FileBytes(dir / "t.jpg");
  std::vector<std::uint8_t> truncated(file.begin(), file.begin() + file.size() / 2);
  std::vector<std::uint8_t> headerOnly(file.begin(), file.begin() + 4);
  std::vector<std::uint8_t> garbage = file;
  for (std::size_t i = 20; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 31);
  for (const auto* bad : {&truncated, &headerOnly, &garbage}) {
    TIOParams loaded;
    try {
      LoadImageData(*bad, loaded);
      ADD_FAILURE() << "no error";
    } catch (const TError& e) {
      EXPECT_STREQ(e.what(), "Corrupt or truncated JPEG data");
    }
  }
}

// Patches the frame header of a small file to state a huge size.
TEST(JpegTest, ImagesAboveOneGigapixelAreRefused) {
  TTempDir dir;
  SaveImageFile(MakeGradient(8, 8), dir / "g.jpg", {});
  std::vector<std::uint8_t> file = FileBytes(dir / "g.jpg");
  for (std::size_t i = 2; i + 8 < file.size(); ++i) {
    if (file[i] == 0xFF && file[i + 1] == 0xC0) {
      file[i + 5] = 0x9C, file[i + 6] = 0x40;  // height 40000
      file[i + 7] = 0x9C, file[i + 8] = 0x40;  // width 40000
      break;
    }
  }
  TIOParams io;
  try {
    LoadImageData(file, io);
    ADD_FAILURE() << "no error";
  } catch (const TError& e) {
    EXPECT_STREQ(e.what(), "Image is too large: 40000 x 40000 pixels (more than 1 gigapixel)");
  }
}

struct TPhotoCase {
  const char* File;
  int Width, Height;
  bool Progressive, Icc, Xmp;
};

class JpegPhotoTest : public testing::TestWithParam<TPhotoCase> {};

TEST_P(JpegPhotoTest, RealPhotoDecodesWithItsMetadata) {
  auto folder = test::SharedPhotosFolder();
  if (!folder) GTEST_SKIP() << "no shared photos";
  const TPhotoCase& c = GetParam();
  TIOParams io;
  TImageBitmap image = LoadImageFile(*folder / c.File, io);
  EXPECT_EQ(io.FileType, TFileType::Jpeg);
  EXPECT_EQ(image.Width(), c.Width);
  EXPECT_EQ(image.Height(), c.Height);
  EXPECT_EQ(io.JpegProgressive, c.Progressive);
  EXPECT_FALSE(io.Metadata.Exif.empty());
  EXPECT_EQ(std::string(io.Metadata.Exif.begin(), io.Metadata.Exif.begin() + 2).find_first_of("IM"),
            0u);
  EXPECT_EQ(!io.Metadata.IccProfile.empty(), c.Icc);
  EXPECT_EQ(!io.Metadata.Xmp.empty(), c.Xmp);
  // A photograph has detail everywhere: rows differ from the mid-gray a failed decode
  // leaves behind.
  EXPECT_NE(image.Row(image.Height() - 1)[0], image.Row(image.Height() - 1)[image.Width() * 3 / 2]);

  TTempDir dir;
  SaveImageFile(image, dir / "again.jpg", io);
  TIOParams again;
  TImageBitmap reloaded = LoadImageFile(dir / "again.jpg", again);
  EXPECT_GT(CompareImages(image, reloaded).Psnr, 30);
  EXPECT_EQ(again.Metadata.IccProfile, io.Metadata.IccProfile);
  // Every EXIF, XMP and IPTC entry travels, but the thumbnail.
  auto keys = [](const std::map<std::string, std::string>& found) {
    std::vector<std::string> names;
    for (const auto& [key, value] : found)
      if (!key.starts_with("Exif.Thumbnail.")) names.push_back(key);
    return names;
  };
  EXPECT_EQ(keys(test::ReadBackMetadata(dir / "again.jpg")),
            keys(test::ReadBackMetadata(*folder / c.File)));

  // The camera's colour profile survives a change of format too.
  for (const char* name : {"copy.png", "copy.tif"}) {
    SaveImageFile(MakeGradient(16, 16), dir / name, io);
    TIOParams copy;
    LoadImageFile(dir / name, copy);
    EXPECT_EQ(copy.Metadata.IccProfile, io.Metadata.IccProfile) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Photos, JpegPhotoTest,
    testing::Values(TPhotoCase{"Wood.jpg", 2560, 1920, false, false, false},
                    TPhotoCase{"ColorfulCups_2560x1600.jpg", 2560, 1600, true, true, true},
                    TPhotoCase{"Path_2560x1600.jpg", 2560, 1600, false, true, true}),
    [](const auto& info) {
      std::string name = info.param.File;
      return name.substr(0, name.find_first_of("_."));
    });

TEST(JpegTest, ReducedDecodeTakesTheSmallestScaleThatKeepsTheMinimum) {
  TIOParams saved;
  test::TTempDir dir;
  SaveImageFile(test::MakeGradient(800, 600), dir / "r.jpg", saved);
  const std::string bytes = test::ReadFileBytes(dir / "r.jpg");
  const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           bytes.size());
  struct TCase {
    int MinWidth, MinHeight, Width, Height;
  };
  for (const TCase& c : {TCase{200, 100, 200, 150}, TCase{201, 100, 300, 225}, TCase{1, 1, 100, 75},
                         TCase{801, 1, 800, 600}}) {
    TIOParams io;
    int seenWidth = 0;
    const TImageBitmap image = ReadJpegReduced(file, io, [&](int width, int height) {
      seenWidth = width;
      EXPECT_EQ(height, 600);
      return std::pair{c.MinWidth, c.MinHeight};
    });
    EXPECT_EQ(seenWidth, 800);
    EXPECT_EQ(image.Width(), c.Width) << c.MinWidth;
    EXPECT_EQ(image.Height(), c.Height) << c.MinWidth;
    EXPECT_EQ(io.Width, 800);
    EXPECT_EQ(io.ReducedOnLoad, c.Width < 800);
  }
}

}  // namespace
}  // namespace tw
