/*
 * Tests the JPEG codec through the general loader and saver, and directly where one decoder is
 * compared with several. Sources the saver does not produce are encoded with libjpeg itself. As
 * the format is lossy, round trips are judged by PSNR or a tolerance, while the split tests demand
 * identical rows: the picture from a single decoder is the reference, and every split, whole or in
 * bands, must equal it. Those tests set the shared pool's thread count first and set it to 0 at
 * the end.
 */
#include "imageio/jpeg/JpegCodec.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "imageio/ImageLoader.h"
#include "platform/Error.h"
#include "platform/Parallel.h"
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
  // The standard handler prints the error and exits the process, so wrong arguments here would end
  // the whole test program.
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  // A null buffer makes jpeg_mem_dest allocate with malloc and enlarge the memory as needed. The
  // caller owns the result, hence the copy and the free at the end.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  info.in_color_space = input;
  jpeg_set_defaults(&info);
  // Must follow jpeg_set_defaults, which picks a stored colour space from the input one and would
  // override this choice. libjpeg converts when the two differ, as from CMYK to YCCK.
  jpeg_set_colorspace(&info, stored);
  jpeg_set_quality(&info, 98, TRUE);
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < height; ++y) {
    // libjpeg's row type is not const although the compressor only reads the samples.
    JSAMPROW row =
        const_cast<JSAMPROW>(samples.data() + static_cast<std::size_t>(y) * width * components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  // Buffer and size are final only after jpeg_finish_compress has flushed the output.
  std::vector<std::uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

// Takes the colour in the order in which the pixels are stored: blue, green, red.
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
  // Byte 3 belongs to pixel 1 and byte 36 to pixel 12, both well away from the edge at x = 8. The
  // loose bounds allow for the ringing that JPEG adds around a sharp edge.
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
  // The same picture with default options is the yardstick for the size and byte comparisons.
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
  // Smoothing filters the samples before compression, and no size is promised for it, so the test
  // asks only that the bytes differ.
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
  // A marker segment holds at most 65533 bytes after its length field, and 14 of them go to the
  // profile's chunk header. Two chunks carry 2 * 65519 = 131038 bytes, fewer than 150000.
  io.Metadata.IccProfile.resize(150000);  // needs three APP2 chunks
  // The values repeat every 256 bytes, and 65519 is no multiple of 256. Each full chunk thus
  // starts at another point of the pattern, and chunks joined in the wrong order would show.
  for (std::size_t i = 0; i < io.Metadata.IccProfile.size(); ++i)
    io.Metadata.IccProfile[i] = static_cast<std::uint8_t>(i * 7);
  // Unequal densities reveal a swap of the two axes.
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
    // Comparing with !keep checks both directions: present when kept, absent when not.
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
  // The count describes the file, not the bitmap, which is expanded to three bytes per pixel.
  EXPECT_EQ(io.SamplesPerPixel, 1);
  ExpectAllPixelsNear(image, 140, 140, 140, 2);
}

// Adobe-style CMYK stores inverted inks: (255, 0, 0, 255) is full magenta and yellow
// without black, i.e. red.
TEST(JpegTest, InvertedCmykAndYcckSourcesDecodeToColour) {
  std::vector<std::uint8_t> samples;
  for (int i = 0; i < 32 * 16; ++i) samples.insert(samples.end(), {255, 0, 0, 255});
  // libjpeg writes an Adobe marker for both spaces. YCCK also makes the decoder undo a colour
  // conversion before the inks can be turned into RGB.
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
  // Four bytes keep the start marker and the beginning of the next one: enough to be recognised as
  // JPEG, too few to decode.
  std::vector<std::uint8_t> headerOnly(file.begin(), file.begin() + 4);
  std::vector<std::uint8_t> garbage = file;
  // The first 20 bytes are the start marker (2) and the JFIF segment (18). They stay whole, so the
  // file is still taken for a JPEG and fails later.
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
  // After FF C0 come a 2-byte length and a precision byte, so the height lies at offset 5 and the
  // width at 7, high byte first: 0x9C40 = 40000. The bound i + 8 keeps these writes inside the
  // file. The stated size is 1.6 billion pixels, and the refusal must come from the header, as the
  // data holds just 8 x 8.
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
  // The photos are optional; without their folder the test is skipped, not failed.
  if (!folder) GTEST_SKIP() << "no shared photos";
  const TPhotoCase& c = GetParam();
  TIOParams io;
  TImageBitmap image = LoadImageFile(*folder / c.File, io);
  EXPECT_EQ(io.FileType, TFileType::Jpeg);
  EXPECT_EQ(image.Width(), c.Width);
  EXPECT_EQ(image.Height(), c.Height);
  EXPECT_EQ(io.JpegProgressive, c.Progressive);
  EXPECT_FALSE(io.Metadata.Exif.empty());
  // The stored block must start with the TIFF byte order mark, "II" or "MM". Position 0 means that
  // the first character is one of these letters, so a leading "Exif" prefix would fail.
  EXPECT_EQ(std::string(io.Metadata.Exif.begin(), io.Metadata.Exif.begin() + 2).find_first_of("IM"),
            0u);
  EXPECT_EQ(!io.Metadata.IccProfile.empty(), c.Icc);
  EXPECT_EQ(!io.Metadata.Xmp.empty(), c.Xmp);
  // A photograph has detail everywhere: rows differ from the mid-gray a failed decode
  // leaves behind.
  EXPECT_NE(image.Row(image.Height() - 1)[0], image.Row(image.Height() - 1)[image.Width() * 3 / 2]);

  TTempDir dir;
  // Passing the loaded parameters on is what carries the photo's metadata into the new file.
  SaveImageFile(image, dir / "again.jpg", io);
  TIOParams again;
  TImageBitmap reloaded = LoadImageFile(dir / "again.jpg", again);
  EXPECT_GT(CompareImages(image, reloaded).Psnr, 30);
  EXPECT_EQ(again.Metadata.IccProfile, io.Metadata.IccProfile);
  // Every EXIF, XMP and IPTC entry travels, but the thumbnail.
  auto keys = [](const std::map<std::string, std::string>& found) {
    // A std::map iterates in key order, so the two lists can be compared directly. Values are left
    // out: only the presence of each entry is compared.
    std::vector<std::string> names;
    for (const auto& [key, value] : found)
      if (!key.starts_with("Exif.Thumbnail.")) names.push_back(key);
    return names;
  };
  EXPECT_EQ(keys(test::ReadBackMetadata(dir / "again.jpg")),
            keys(test::ReadBackMetadata(*folder / c.File)));

  // The camera's colour profile survives a change of format too.
  for (const char* name : {"copy.png", "copy.tif"}) {
    // The picture is an unrelated gradient; only the profile inside io matters here.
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
      // Test names may not contain dots, so the file name is cut at the first underscore or dot:
      // "Path_2560x1600.jpg" becomes "Path".
      return name.substr(0, name.find_first_of("_."));
    });

TEST(JpegTest, ReducedDecodeTakesTheSmallestScaleThatKeepsTheMinimum) {
  TIOParams saved;
  test::TTempDir dir;
  SaveImageFile(test::MakeGradient(800, 600), dir / "r.jpg", saved);
  // The span below only views this string, which therefore has to outlive every decode in the
  // loop.
  const std::string bytes = test::ReadFileBytes(dir / "r.jpg");
  const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           bytes.size());
  struct TCase {
    int MinWidth, MinHeight, Width, Height;
  };
  // The expected sizes are eighths of 800 x 600. A minimum width of 200 is met by 2/8 exactly, 201
  // needs 3/8 (300 x 225), and 1 x 1 takes 1/8 (100 x 75). No reduction reaches 801, so the
  // picture stays whole.
  for (const TCase& c : {TCase{200, 100, 200, 150}, TCase{201, 100, 300, 225}, TCase{1, 1, 100, 75},
                         TCase{801, 1, 800, 600}}) {
    TIOParams io;
    // Starts at 0 so that a callback that is never called fails the check below.
    int seenWidth = 0;
    const TImageBitmap image = ReadJpegReduced(file, io, [&](int width, int height) {
      seenWidth = width;
      EXPECT_EQ(height, 600);
      return std::pair{c.MinWidth, c.MinHeight};
    });
    EXPECT_EQ(seenWidth, 800);
    EXPECT_EQ(image.Width(), c.Width) << c.MinWidth;
    EXPECT_EQ(image.Height(), c.Height) << c.MinWidth;
    // The parameters keep the size stated in the file even when the bitmap is smaller.
    EXPECT_EQ(io.Width, 800);
    EXPECT_EQ(io.ReducedOnLoad, c.Width < 800);
  }
}

// Several decoders over one picture. Each case is a file and the height of its groups of
// rows (the rows one skip lands on).
struct TSplitCase {
  const char* Name;
  std::vector<std::uint8_t> File;
  int GroupRows;
};

std::vector<std::uint8_t> EncodedPattern(int width, int height, int samplingH, int samplingV,
                                         bool progressive = false) {
  TIOParams io;
  io.JpegQuality = 90;
  io.JpegSamplingH = samplingH;
  io.JpegSamplingV = samplingV;
  io.JpegProgressive = progressive;
  // Encodes straight into memory, with the sampling factors given by the caller.
  return test::EncodeToMemory(WriteJpeg, test::MakePattern(width, height, TPixelLayout::Rgb24), io);
}

std::vector<TSplitCase> SplitCases() {
  std::vector<std::uint8_t> gray(97 * 61);
  for (std::size_t i = 0; i < gray.size(); ++i) gray[i] = static_cast<std::uint8_t>(i * 37 % 251);
  // A group is 8 rows times the vertical sampling factor: 16 for 4:2:0 and 4:4:0, otherwise 8.
  // Apart from the width of 64, no width or height is a multiple of 8, so partial blocks at the
  // edges are covered too.
  return {{"4:4:4", EncodedPattern(203, 117, 1, 1), 8},
          {"4:2:0", EncodedPattern(203, 117, 2, 2), 16},
          {"4:2:2", EncodedPattern(161, 75, 2, 1), 8},
          {"4:4:0", EncodedPattern(64, 81, 1, 2), 16},
          {"gray", EncodeRaw(97, 61, JCS_GRAYSCALE, 1, JCS_GRAYSCALE, gray), 8}};
}

// Where the bands may start: each group boundary alone, every one at once (bands of one
// group, the last one short), and rows off a boundary or past the end, which round down
// or drop out.
std::vector<std::vector<int>> SplitsOf(int height, int groupRows) {
  std::vector<std::vector<int>> splits;
  std::vector<int> every;
  // Row 0 is left out because a decoder starts there anyway. For height 117 and groups of 16 the
  // boundaries are 16, 32 and so on to 112, which leaves a last band of 5 rows.
  for (int row = groupRows; row < height; row += groupRows) {
    splits.push_back({row});
    every.push_back(row);
  }
  splits.push_back(every);
  // With groups of 16 and height 117 this gives 19, 31, 117 and 133. The first two fall into the
  // same group, starting at 16, so duplicates after rounding are covered as well.
  splits.push_back({groupRows + 3, 2 * groupRows - 1, height, height + groupRows});
  return splits;
}

// The picture as ReadJpegBandsSplitAt hands it over, checking the order of the hand-overs.
TImageBitmap ReadInBands(std::span<const std::uint8_t> file, std::span<const int> firstRows) {
  TImageBitmap picture;
  int nextRow = 0;
  bool preparing = false;
  auto take = [&](const TImageBitmap& band, int count, int first) {
    // Bands must arrive from top to bottom without gap or overlap, whichever decoder made them.
    EXPECT_EQ(first, nextRow);
    for (int y = 0; y < count; ++y)
      std::memcpy(picture.Row(first + y).data(), band.Row(y).data(), picture.Stride());
    nextRow = first + count;
  };
  const TBandSink sink{
      .Begin = [&](int width,
                   int height) { picture = TImageBitmap(width, height, TPixelLayout::Rgb24); },
      .Rows =
          [&](const TImageBitmap& band, int count, int first) {
            // A reader may hand over plain rows first and prepared ones later, but must not return
            // to plain rows.
            EXPECT_FALSE(preparing) << "rows after prepared rows";
            take(band, count, first);
          },
      .Prepare =
          [](const TImageBitmap& band, int count, int) {
            // The copy has just the count rows in use, since a band may be filled only in part.
            // This callback captures nothing and so touches no state shared with the others; the
            // order is checked when the prepared rows are handed over.
            TImageBitmap copy(band.Width(), count, band.Layout());
            for (int y = 0; y < count; ++y)
              std::memcpy(copy.Row(y).data(), band.Row(y).data(), copy.Stride());
            return copy;
          },
      .PreparedRows =
          [&](const TImageBitmap& prepared, int count, int first) {
            preparing = true;
            take(prepared, count, first);
          }};
  TIOParams io;
  ReadJpegBandsSplitAt(file, io, sink, firstRows);
  // Together with the check on each band, this proves that the last rows arrived too.
  EXPECT_EQ(nextRow, picture.Height());
  return picture;
}

// Decoders that start at any boundary give the rows of one decoder, whole and in bands,
// for every sampling (the upsampling of chroma reads rows of the group above).
TEST(JpegSplitTest, SeveralDecodersGiveTheRowsOfOne) {
  // A fixed number of threads makes the split runs independent of the pool's default.
  SetPoolThreadCount(4);
  for (const TSplitCase& c : SplitCases()) {
    TIOParams io;
    // The only start given is row 0, so one decoder makes the whole picture.
    const TImageBitmap single = ReadJpegSplitAt(c.File, io, std::vector{0});
    for (const std::vector<int>& split : SplitsOf(single.Height(), c.GroupRows)) {
      TIOParams splitIo;
      EXPECT_TRUE(ReadJpegSplitAt(c.File, splitIo, split).SameContent(single))
          << c.Name << " split at " << split.front() << " of " << split.size();
      // What is recorded about the file must not depend on the split either.
      EXPECT_EQ(splitIo.JpegQuality, io.JpegQuality);
      EXPECT_TRUE(ReadInBands(c.File, split).SameContent(single))
          << c.Name << " in bands, split at " << split.front() << " of " << split.size();
    }
  }
  SetPoolThreadCount(0);
}

// Files that a skip cannot pass cheaply keep one decoder, and a large picture is split
// by itself when there are threads: the rows stay those of one decoder.
TEST(JpegSplitTest, ChosenAndRefusedSplitsKeepTheRows) {
  SetPoolThreadCount(4);
  std::vector<std::uint8_t> inks(32 * 40 * 4, 90);
  // One progressive file, one with YCCK inks and one large ordinary file. The requested rows 16
  // and 32 lie inside even the smallest of them, which has 40 rows.
  const std::vector<std::vector<std::uint8_t>> files = {
      EncodedPattern(90, 70, 2, 2, true), EncodeRaw(32, 40, JCS_CMYK, 4, JCS_YCCK, inks),
      test::EncodeToMemory(WriteJpeg, MakeGradient(1500, 1100), {})};
  for (const std::vector<std::uint8_t>& file : files) {
    TIOParams io;
    const TImageBitmap single = ReadJpegSplitAt(file, io, std::vector{0});
    EXPECT_TRUE(ReadJpegSplitAt(file, io, std::vector{16, 32}).SameContent(single));
    EXPECT_TRUE(ReadJpeg(file, io).SameContent(single));
    EXPECT_TRUE(ReadInBands(file, {}).SameContent(single));
  }
  SetPoolThreadCount(0);
}

// Truncated and damaged data fail or decode exactly as with one decoder, whichever
// decoder meets the damage: the same message, or the same rows.
TEST(JpegSplitTest, DamagedFilesFailOrDecodeAsWithOneDecoder) {
  SetPoolThreadCount(4);
  const std::vector<std::uint8_t> file = EncodedPattern(160, 200, 2, 2);
  // Cut files and a bad segment after the last row must fail; damaged entropy-coded data
  // may decode to other pixels.
  std::vector<std::pair<std::vector<std::uint8_t>, bool>> damaged;
  // Cuts early, late and just before the end; the last one loses only 40 bytes, among them the end
  // marker.
  for (std::size_t keep : {file.size() / 4, file.size() * 3 / 4, file.size() - 40})
    damaged.push_back({{file.begin(), file.begin() + static_cast<std::ptrdiff_t>(keep)}, true});
  damaged.push_back({{file.begin(), file.end() - 2}, true});  // the end marker replaced
  // FF C4 announces a Huffman table. Its length counts its own two bytes, so the stated 1 is
  // impossible. The rows before it are complete, and the error can be met only by reading on past
  // them.
  damaged.back().first.insert(damaged.back().first.end(), {0xFF, 0xC4, 0x00, 0x01});
  for (std::size_t at : {file.size() / 3, file.size() * 2 / 3, file.size() - 300}) {
    damaged.push_back({file, false});
    // XOR with a nonzero value changes each of the eight bytes, while the length of the file stays
    // the same.
    for (std::size_t i = at; i < at + 8; ++i) damaged.back().first[i] ^= 0x5A;
  }
  auto outcome = [](const std::vector<std::uint8_t>& bytes, const std::vector<int>& split,
                    bool inBands) {
    // Turns both endings into one comparable pair: "decoded" with the picture, or the error's text
    // with an empty bitmap. Bands received before an error are dropped with the exception.
    try {
      TIOParams io;
      return std::tuple{std::string("decoded"),
                        inBands ? ReadInBands(bytes, split) : ReadJpegSplitAt(bytes, io, split)};
    } catch (const TError& e) {
      return std::tuple{std::string(e.what()), TImageBitmap()};
    }
  };
  for (const auto& [bytes, mustFail] : damaged) {
    const auto [singleMessage, singleRows] = outcome(bytes, {0}, false);
    if (mustFail) {
      EXPECT_EQ(singleMessage, "Corrupt or truncated JPEG data") << bytes.size();
    }
    // The picture has 200 rows in groups of 16, and all these starts are boundaries. The first
    // list gives bands of 64 and 136 rows, the second 32, 64, 64 and 40, so the damage falls to
    // different decoders.
    for (const std::vector<int>& split : {std::vector{64}, std::vector{32, 96, 160}}) {
      for (bool inBands : {false, true}) {
        const auto [message, rows] = outcome(bytes, split, inBands);
        EXPECT_EQ(message, singleMessage) << bytes.size() << " bytes, " << split.size();
        // Equal messages mean that the single decoder succeeded as well, so its rows can serve as
        // the reference.
        if (message == "decoded") {
          EXPECT_TRUE(rows.SameContent(singleRows));
        }
      }
    }
  }
  SetPoolThreadCount(0);
}

}  // namespace
}  // namespace tw
