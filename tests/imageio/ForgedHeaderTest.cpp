// Small files whose headers claim a huge picture: refused for the memory budget before
// anything is allocated, and, within the budget, failed on their data without the
// memory the header asked for.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <tiffio.h>
#include <zlib.h>

#include <string>

#include "imageio/ImageLoader.h"
#include "platform/Error.h"
#include "tests/imageio/Jp2TestFile.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

void PutLe16(std::string& file, std::size_t at, int value) {
  file[at] = static_cast<char>(value & 0xFF);
  file[at + 1] = static_cast<char>(value >> 8);
}

void PutBe32(std::string& file, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// A small picture in the format, its stored size replaced by side x side; with a
// transparent corner when asked.
std::string Forge(const std::string& extension, int side, bool transparent) {
  test::TTempDir dir;
  const fs::path path = dir / ("a" + extension);
  TImageBitmap image = test::MakeGradient(48, 32);
  TIOParams io;
  if (transparent) image.Alpha().Row(0)[0] = 0;
  io.WriteAlpha = transparent;
  SaveImageFile(image, path, io);
  std::string file = test::ReadFileBytes(path);
  if (extension == ".jpg") {
    const std::size_t frame = file.find("\xFF\xC0");
    file[frame + 5] = file[frame + 7] = static_cast<char>(side >> 8);
    file[frame + 6] = file[frame + 8] = static_cast<char>(side & 0xFF);
  } else if (extension == ".png") {
    PutBe32(file, 16, side);
    PutBe32(file, 20, side);
    const auto* header = reinterpret_cast<const Bytef*>(file.data() + 12);
    PutBe32(file, 29, static_cast<std::uint32_t>(crc32(0, header, 17)));
  } else if (extension == ".gif") {
    PutLe16(file, 6, side);
    PutLe16(file, 8, side);
    const std::size_t controlBlock = transparent ? 8 : 0;
    const std::size_t descriptor = 13 + 3 * (std::size_t{2} << (file[10] & 7)) + controlBlock;
    PutLe16(file, descriptor + 5, side);
    PutLe16(file, descriptor + 7, side);
  } else if (extension == ".bmp") {
    PutLe16(file, 18, side);
    PutLe16(file, 22, side);
  } else if (extension == ".pcx") {
    PutLe16(file, 8, side - 1);
    PutLe16(file, 10, side - 1);
    PutLe16(file, 66, side);
  }
  return file;
}

struct TFormat {
  const char* Label;
  const char* Extension;
  const char* Name;  // as the error names the format
  int TiffCompression = COMPRESSION_NONE;
  bool Transparent = false;
  int TiffRowsPerStrip = 0;      // 0: one strip
  int SideWithinBudget = 20000;  // JPEG 2000 decoding takes 20 bytes a pixel
};

// A TIFF of side x side whose first strip holds 100 bytes; the strips after it, if any,
// hold none.
std::string ForgeTiff(int side, const TFormat& format) {
  test::TTempDir dir;
  const fs::path path = dir / "a.tif";
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, side);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, side);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, format.TiffCompression);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
               format.TiffRowsPerStrip ? format.TiffRowsPerStrip : side);
  std::string strip(100, '\x40');
  TIFFWriteRawStrip(tiff, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
  TIFFClose(tiff);
  return test::ReadFileBytes(path);
}

// A JPEG 2000 file in six tiles of 16 x 16 pixels, its size replaced by side x side
// in tiles of 1024 x 1024.
std::string ForgeJp2(int side) {
  test::TTempDir dir;
  test::EncodeJp2(dir / "a.jp2", {"", OPJ_CODEC_JP2, 3, 8, OPJ_CLRSPC_SRGB, 16});
  std::string file = test::ReadFileBytes(dir / "a.jp2");
  const std::size_t header = file.find("ihdr");
  PutBe32(file, header + 4, side);
  PutBe32(file, header + 8, side);
  const std::size_t size = file.find("\xFF\x4F\xFF\x51");
  for (std::size_t field : {8, 12}) PutBe32(file, size + field, side);
  for (std::size_t field : {24, 28}) PutBe32(file, size + field, 1024);
  return file;
}

std::string ForgedFile(const TFormat& format, int side) {
  const std::string extension = format.Extension;
  if (extension == ".tif") return ForgeTiff(side, format);
  if (extension == ".jp2") return ForgeJp2(side);
  return Forge(extension, side, format.Transparent);
}

constexpr TFormat Formats[] = {
    {"JPEG", ".jpg", "JPEG"},
    {"PNG", ".png", "PNG"},
    {"TIFF", ".tif", "TIFF"},
    {"TiffLzw", ".tif", "TIFF", COMPRESSION_LZW},
    {"TiffDeflate", ".tif", "TIFF", COMPRESSION_ADOBE_DEFLATE},
    {"TiffJpegWithEmptyStrips", ".tif", "TIFF", COMPRESSION_JPEG, false, 16},
    {"GIF", ".gif", "GIF"},
    {"BMP", ".bmp", "BMP"},
    {"PCX", ".pcx", "PCX"},
    {"GifTransparent", ".gif", "GIF", COMPRESSION_NONE, true},
    {"JPEG2000", ".jp2", "JPEG 2000", COMPRESSION_NONE, false, 0, 10000}};

class ForgedHeaderTest : public testing::TestWithParam<TFormat> {};

// Under a 2 GB address space the budget is 1 GB, and 30000 x 30000 pixels need more.
TEST_P(ForgedHeaderTest, HeaderAboveTheBudgetIsRefusedBeforeAllocating) {
  const std::string file = ForgedFile(GetParam(), 30000);
  const std::string error = test::RunInChildWithAddressLimit([&] { return test::LoadError(file); },
                                                             std::uint64_t{2} << 30);
  EXPECT_TRUE(
      error.starts_with("Image is too large for the memory limit (30000 x 30000 pixels need "))
      << error;
}

// 20000 x 20000 pixels (10000 x 10000 in JPEG 2000) fit the budget; the data cannot make
// them, and decoding fails on it having touched little more than what the data made.
TEST_P(ForgedHeaderTest, HeaderWithinTheBudgetFailsOnItsDataCheaply) {
  const std::string file = ForgedFile(GetParam(), GetParam().SideWithinBudget);
  const std::string result = test::RunInChildWithAddressLimit(
      [&] {
        const std::string error = test::LoadError(file);
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return error + (usage.ru_maxrss < 500 * 1024 ? "" : " after too much memory");
      },
      std::uint64_t{64} << 30);
  EXPECT_EQ(result, std::string("Corrupt or truncated ") + GetParam().Name + " data");
}

INSTANTIATE_TEST_SUITE_P(Formats, ForgedHeaderTest, testing::ValuesIn(Formats),
                         [](const auto& info) { return std::string(info.param.Label); });

}  // namespace
}  // namespace tw
