/*
 * Checks saving and loading as a whole: an image is written to a temporary folder, then read back
 * or compared byte for byte. The parameterised suites run one body per extension or per pixel
 * depth, while the plain tests cover refusals, messages and what remains on disk after an error.
 * Besides the picture, the TIOParams object carries state: options go in with a save and recorded
 * facts come out of a load, so several tests fill it with stale values first. Failed saves are
 * judged by the folder too, where the old file must be the only entry.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <string>
#include <vector>

#include "imageio/ImageLoader.h"
#include "platform/Error.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using test::MakePattern;
using test::TTempDir;

struct TFormatCase {
  const char* Extension;
  TFileType Type;
};

class SaveFormatTest : public testing::TestWithParam<TFormatCase> {};

// The saver follows the extension; the loader recognises the result by content alone,
// even under a name that says otherwise.
TEST_P(SaveFormatTest, ExtensionPicksTheFormatAndContentIsRecognised) {
  TTempDir dir;
  const TFormatCase& c = GetParam();
  TImageBitmap image = MakePattern(21, 14, TPixelLayout::Rgb24);
  SaveImageFile(image, dir / (std::string("a") + c.Extension), {});
  EXPECT_EQ(SaveTypeForExtension(c.Extension), c.Type);
  // With the extension gone, nothing but the bytes can tell the loader the type.
  fs::rename(dir / (std::string("a") + c.Extension), dir / "misnamed.dat");
  TIOParams io;
  TImageBitmap back = LoadImageFile(dir / "misnamed.dat", io);
  EXPECT_EQ(io.FileType, c.Type);
  EXPECT_EQ(back.Width(), 21);
  EXPECT_EQ(back.Height(), 14);
}

// GoogleTest allows only letters, digits and underscores in these names, so the generator steps
// over the leading dot: ".tif" becomes "tif". The ".JPEG" entry makes sure that upper case is
// accepted, and it still gets a name distinct from "jpg".
INSTANTIATE_TEST_SUITE_P(
    Formats, SaveFormatTest,
    testing::Values(TFormatCase{".jpg", TFileType::Jpeg}, TFormatCase{".JPEG", TFileType::Jpeg},
                    TFormatCase{".png", TFileType::Png}, TFormatCase{".tif", TFileType::Tiff},
                    TFormatCase{".tiff", TFileType::Tiff}, TFormatCase{".gif", TFileType::Gif},
                    TFormatCase{".bmp", TFileType::Bmp}, TFormatCase{".pcx", TFileType::Pcx}),
    [](const auto& info) { return std::string(info.param.Extension + 1); });

// Encoding in memory gives the bytes of the file.
TEST_P(SaveFormatTest, EncodingInMemoryGivesTheFilesBytes) {
  TTempDir dir;
  const TFormatCase& c = GetParam();
  const TImageBitmap image = MakePattern(33, 17, TPixelLayout::Rgb24);
  const fs::path path = dir / (std::string("a") + c.Extension);
  SaveImageFile(image, path, {});
  const std::vector<std::uint8_t> bytes = EncodeImageData(image, c.Extension, {});
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), test::ReadFileBytes(path));
}

// A write cut short (the file size limit stands in for a full disk) says why, in the
// system's words, whatever the codec itself reports; the old file stays.
TEST_P(SaveFormatTest, FailedWriteGivesTheSystemsReason) {
  TTempDir dir;
  const fs::path path = dir / (std::string("a") + GetParam().Extension);
  test::WriteFileBytes(path, "previous content");
  // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the write
  // fail with EFBIG instead, whose text is "File too large".
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // Only the soft limit is lowered. The hard limit stays as it was, so an unprivileged process may
  // raise the soft one again afterwards.
  rlimit small = old;
  // The encoded picture has to be larger than this or the save would succeed. As BMP, 200 x 200
  // pixels of 3 bytes take 120000 bytes.
  small.rlim_cur = 2048;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message;
  try {
    SaveImageFile(MakePattern(200, 200, TPixelLayout::Rgb24), path, {});
  } catch (const TError& e) {
    // The text is only stored here and compared once the limit is restored. If nothing is thrown
    // it stays empty and the comparison fails.
    message = e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(message, "Cannot write " + path.string() + ": File too large");
  EXPECT_EQ(test::ReadFileBytes(path), "previous content");
  // Counts the folder's entries: one means that the old file is there and no temporary file was
  // left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

struct TDepthCase {
  const char* Extension;
  int Samples, Bits;
  int Compression;
};

class PaletteFormatDepthTest : public testing::TestWithParam<TDepthCase> {};

// BMP and PCX store samples x bits per pixel; the 1-bit files are black and white.
TEST_P(PaletteFormatDepthTest, DepthAndCompressionReachTheFile) {
  const TDepthCase& c = GetParam();
  TTempDir dir;
  const fs::path path = dir / (std::string("d") + c.Extension);
  TIOParams io;
  io.SamplesPerPixel = c.Samples;
  io.BitsPerSample = c.Bits;
  // One flag serves both formats, as each case writes just one of them.
  io.BmpCompression = io.PcxCompression = c.Compression;
  TImageBitmap image = MakePattern(23, 9, TPixelLayout::Rgb24);
  SaveImageFile(image, path, io);
  TIOParams loaded;
  TImageBitmap back = LoadImageFile(path, loaded);
  EXPECT_EQ(loaded.SamplesPerPixel * loaded.BitsPerSample, c.Samples * c.Bits);
  // Palette files of 4 and 8 bits come back expanded to Rgb24; only the 1-bit ones keep a packed
  // layout.
  EXPECT_EQ(back.Layout(), c.Bits == 1 ? TPixelLayout::Bits1 : TPixelLayout::Rgb24);
  // Exact pixels are asked only of the 24-bit cases. A palette of at most 256 entries may have to
  // change colours.
  if (c.Samples == 3) {
    EXPECT_TRUE(back.SameContent(image));
  }
  // The header field: BMP's compression at byte 30 (1 RLE8, 2 RLE4), PCX's encoding at 2.
  const std::string file = test::ReadFileBytes(path);
  // The BMP file header takes 14 bytes and the compression field lies 16 bytes into the next
  // header, hence 14 + 16 = 30. It is little-endian, so the low byte suffices for values up to 2.
  // The case {".bmp", 1, 4, 1} expects 2, and {".bmp", 1, 8, 0} expects 0.
  if (std::string(c.Extension) == ".bmp") {
    const int expected = !c.Compression ? 0 : c.Bits == 8 ? 1 : c.Bits == 4 ? 2 : 0;
    EXPECT_EQ(file[30], expected);
  } else {
    EXPECT_EQ(file[2], c.Compression);
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, PaletteFormatDepthTest,
                         testing::Values(TDepthCase{".bmp", 1, 1, 0}, TDepthCase{".bmp", 1, 4, 1},
                                         TDepthCase{".bmp", 1, 8, 1}, TDepthCase{".bmp", 1, 8, 0},
                                         TDepthCase{".bmp", 3, 8, 0}, TDepthCase{".pcx", 1, 1, 1},
                                         TDepthCase{".pcx", 1, 4, 1}, TDepthCase{".pcx", 1, 8, 0},
                                         TDepthCase{".pcx", 3, 8, 1}));

TEST(ImageLoaderTest, UnknownContentLoadsAsNoFileType) {
  TTempDir dir;
  // Empty, plainly wrong, and a single 0xFF, which is how a JPEG begins but is too short to
  // identify one.
  for (const std::string& content :
       {std::string(), std::string("plain text, not a picture"), std::string(1, '\xFF')}) {
    test::WriteFileBytes(dir / "x.jpg", content);
    TIOParams io;
    // A wrong value beforehand shows that the load itself sets None.
    io.FileType = TFileType::Png;
    TImageBitmap image = LoadImageFile(dir / "x.jpg", io);
    EXPECT_EQ(io.FileType, TFileType::None);
    EXPECT_TRUE(image.Empty());
  }
}

TEST(ImageLoaderTest, MissingFilesAndFoldersGiveTheSystemsMessage) {
  TTempDir dir;
  // Linux lets a directory be opened for reading and reports EISDIR only on the read, so this case
  // needs the read's error as well as the open's.
  fs::create_directory(dir / "folder.png");
  for (const auto& [name, reason] : {std::pair{"nothing.png", "No such file or directory"},
                                     std::pair{"folder.png", "Is a directory"}}) {
    TIOParams io;
    try {
      LoadImageFile(dir / name, io);
      ADD_FAILURE() << "no error";
    } catch (const TError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot read " + (dir / name).string() + ": " + reason);
    }
  }
}

TEST(ImageLoaderTest, EncodingRefusesWhatSavingRefuses) {
  // JPEG 2000 can be loaded but not written, so this extension is refused even though the loader
  // knows the format.
  EXPECT_THROW(EncodeImageData(MakePattern(4, 4, TPixelLayout::Rgb24), ".jp2", {}), TError);
  EXPECT_THROW(EncodeImageData(TImageBitmap{}, ".png", {}), TError);
}

TEST(ImageLoaderTest, ExtensionsTheSaverCannotWriteAreRefused) {
  TTempDir dir;
  for (const char* name : {"a.jp2", "a.heic", "a.xyz", "noextension"}) {
    try {
      SaveImageFile(MakePattern(4, 4, TPixelLayout::Rgb24), dir / name, {});
      ADD_FAILURE() << name;
    } catch (const TError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Unknown image format " + fs::path(name).extension().string());
    }
  }
  // A refused name must leave nothing behind, not even a temporary file.
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST(ImageLoaderTest, ReplacingAFileKeepsItsPermissionBits) {
  TTempDir dir;
  const fs::path path = dir / "p.png";
  test::WriteFileBytes(path, "old");
  // 0640 differs from both 0644 and 0600, the modes a newly created file commonly gets, so bits
  // that were not carried over would show.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  SaveImageFile(MakePattern(5, 5, TPixelLayout::Rgb24), path, {});
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file type from st_mode and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  TIOParams io;
  // The width proves that the content was really replaced and the old file not just left alone.
  EXPECT_EQ(LoadImageFile(path, io).Width(), 5);
}

// A JPEG cannot be 70000 pixels wide: the error leaves the old file and no temporary.
TEST(ImageLoaderTest, AFailedSaveLeavesThePreviousFileIntact) {
  TTempDir dir;
  const fs::path path = dir / "keep.jpg";
  test::WriteFileBytes(path, "previous content");
  // JPEG stores each dimension in 16 bits, so 65535 is the most the format can state. A height of
  // one row keeps the bitmap small.
  EXPECT_THROW(SaveImageFile(TImageBitmap(70000, 1, TPixelLayout::Rgb24), path, {}), TError);
  EXPECT_EQ(test::ReadFileBytes(path), "previous content");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(ImageLoaderTest, LoadResetsWhatAnEarlierLoadRecorded) {
  TTempDir dir;
  TIOParams io;
  // Values that the PNG written below does not have; if the load kept them, they would pass for
  // properties of that file.
  io.Metadata.Exif = {1, 2, 3};
  io.PngInterlaced = true;
  SaveImageFile(MakePattern(6, 6, TPixelLayout::Rgb24), dir / "r.png", {});
  LoadImageFile(dir / "r.png", io);
  EXPECT_TRUE(io.Metadata.Exif.empty());
  EXPECT_FALSE(io.PngInterlaced);
}

TEST(ImageLoaderTest, TheSizeLimitIsAParameter) {
  TTempDir dir;
  SaveImageFile(MakePattern(100, 100, TPixelLayout::Rgb24), dir / "l.png", {});
  TIOParams io;
  try {
    // The picture has 100 x 100 = 10000 pixels, one more than the limit.
    LoadImageFile(dir / "l.png", io, {.MaxPixels = 9999});
    ADD_FAILURE() << "no error";
  } catch (const TError& e) {
    EXPECT_STREQ(e.what(), "Image is too large: 100 x 100 pixels (more than 9999 pixels)");
  }
}

}  // namespace
}  // namespace tw
