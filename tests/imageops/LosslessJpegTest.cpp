/*
 * Builds small JPEGs in memory with TurboJPEG, writes them to a temporary folder, runs the
 * lossless transforms on them and decodes what comes out. Pixel checks compare one decoded JPEG
 * with another, so the loss of the first compression is on both sides and cancels. The failure
 * tests look at the returned status, the error text, the bytes of the input and the folder
 * listing, since a failed run must leave no trace on disk. Each test owns its folder, so the tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <functional>

#include "imageops/LosslessJpeg.h"
#include "platform/Error.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TTempDir;
using test::WriteFileBytes;

// A JPEG of the test gradient, 24-bit or gray.
std::string MakeJpeg(int width, int height, int subsampling) {
  TImageBitmap picture = test::MakeGradient(width, height);
  tjhandle handle = tjInitCompress();
  unsigned char* jpeg = nullptr;
  // A null buffer and zero size make TurboJPEG allocate the output itself, so the buffer must go
  // back through tjFree and not through free or delete.
  unsigned long size = 0;
  int status = tjCompress2(handle, picture.Data(), width, static_cast<int>(picture.Stride()),
                           height, TJPF_BGR, &jpeg, &size, subsampling, 90, 0);
  // The bytes are copied out before tjFree releases the buffer. A failed compression gives an
  // empty string.
  std::string bytes = status == 0 ? std::string(reinterpret_cast<char*>(jpeg), size) : "";
  tjFree(jpeg);
  tjDestroy(handle);
  return bytes;
}

// Subsampling stays -1 and the picture stays unallocated when the header cannot be read, so a
// check for TJSAMP_GRAY cannot pass by accident.
struct TDecoded {
  TImageBitmap Picture;
  int Subsampling = -1;
};

// Reads the header first, because the bitmap has to be allocated with the picture's size before
// the pixels can be decoded into it.
TDecoded Decode(const std::string& jpeg) {
  tjhandle handle = tjInitDecompress();
  auto data = reinterpret_cast<const unsigned char*>(jpeg.data());
  int w = 0, h = 0, subsampling = 0, colorspace = 0;
  TDecoded result;
  if (tjDecompressHeader3(handle, data, jpeg.size(), &w, &h, &subsampling, &colorspace) == 0) {
    result.Picture.Allocate(w, h, TPixelLayout::Rgb24);
    result.Subsampling = subsampling;
    // The bitmap's own stride is passed as the pitch, as its rows may be longer than 3 * w bytes.
    // Smooth upsampling instead of the fast one would blend chroma across block borders, and a
    // pixel near a border would then change with its new neighbours after a mirror.
    tjDecompress2(handle, data, jpeg.size(), result.Picture.Data(), w,
                  static_cast<int>(result.Picture.Stride()), h, TJPF_BGR,
                  TJFLAG_ACCURATEDCT | TJFLAG_FASTUPSAMPLE);
  }
  tjDestroy(handle);
  return result;
}

// A marker segment: FF, marker, big-endian length, payload.
std::string Segment(unsigned char marker, const std::string& payload) {
  // The length field counts its own two bytes but not the marker: the 9 characters of "a comment"
  // give 11, stored as 00 0B.
  std::size_t length = payload.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                     static_cast<char>(length & 0xFF)} +
         payload;
}

std::string WithExtraMarkers(const std::string& jpeg) {
  // The new segments go right after the first two bytes, the start-of-image marker, which must
  // stay in front. The explicit length of 8 keeps the two zero bytes in the Exif payload; without
  // it the string would end at "Exif".
  return jpeg.substr(0, 2) + Segment(0xE1, std::string("Exif\0\0MM", 8)) +
         Segment(0xFE, "a comment") + jpeg.substr(2);
}

// Directory iteration has no defined order, so the names are sorted to make the comparison stable.
// Only file names are kept, which leaves the temporary folder's path out of it.
std::vector<fs::path> FolderContents(const fs::path& folder) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// 37 x 23 in 4:2:0: MCUs of 16 x 16, so 32 x 16 of whole MCUs.
constexpr int sourceW = 37, sourceH = 23, trimmedW = 32, trimmedH = 16;

// One transform code with the size and pixel mapping it must produce. The mapping runs from result
// to source, so looping over the result checks each of its pixels once.
struct TTransformCase {
  int code;
  int width, height;                                        // of the result
  std::function<std::pair<int, int>(int x, int y)> source;  // result pixel -> source pixel
};

class LosslessTransforms : public testing::TestWithParam<TTransformCase> {};

// Transforms a picture with partial MCUs at its right and bottom edges, then looks up every result
// pixel in the decoded source through the case's mapping.
TEST_P(LosslessTransforms, TrimsPartialBlocksAndMovesPixelsExactly) {
  const TTransformCase& c = GetParam();
  TTempDir dir;
  const std::string jpeg = MakeJpeg(sourceW, sourceH, TJSAMP_420);
  WriteFileBytes(dir / "in.jpg", jpeg);
  std::string error;
  ASSERT_TRUE(JpegLosslessTransform(dir / "in.jpg", dir / "out.jpg",
                                    static_cast<TJpegTransform>(c.code), {}, TJpegMarkers::None,
                                    false, &error))
      << error;
  // The reference is the decoded JPEG and not the gradient it was made from, which would differ by
  // the compression loss.
  const TImageBitmap source = Decode(jpeg).Picture;
  const TImageBitmap result = Decode(ReadFileBytes(dir / "out.jpg")).Picture;
  ASSERT_EQ(result.Width(), c.width);
  ASSERT_EQ(result.Height(), c.height);
  // Whole MCUs keep their coefficients, and the decoder's simple upsampling keeps colour
  // within its block, so mirrored pixels decode exactly. Transposed blocks run the two
  // passes of the separable inverse DCT in the other order, which can round a level or
  // two differently; a wrong mapping differs by far more.
  int worst = 0;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      // The mapping works in pixels, while rows hold three bytes per pixel, hence 3 * x + ch on
      // one side and 3 * sx + ch on the other.
      auto [sx, sy] = c.source(x, y);
      for (int ch = 0; ch < 3; ++ch)
        worst = std::max(worst, std::abs(result.Row(y)[3 * x + ch] - source.Row(sy)[3 * sx + ch]));
    }
  // These are the codes whose mapping takes the source column from y and the source row from x.
  const bool transposes = c.code == 4 || c.code == 5 || c.code == 6 || c.code == 8;
  EXPECT_LE(worst, transposes ? 2 : 0) << "code " << c.code;
}

// A source axis is trimmed just when the transform reverses it: a partial MCU may only stand at
// the right or bottom edge, so it cannot move to the left or top. An axis that keeps its direction
// also keeps its partial MCU, even when it becomes the other side of the result.
INSTANTIATE_TEST_SUITE_P(
    Codes, LosslessTransforms,
    testing::Values(TTransformCase{0, sourceW, sourceH,
                                   [](int x, int y) {
                                     return std::pair{x, y};
                                   }},
                    TTransformCase{2, trimmedW, sourceH,
                                   [](int x, int y) {
                                     return std::pair{trimmedW - 1 - x, y};
                                   }},
                    TTransformCase{3, sourceW, trimmedH,
                                   [](int x, int y) {
                                     return std::pair{x, trimmedH - 1 - y};
                                   }},
                    TTransformCase{4, sourceH, sourceW,
                                   [](int x, int y) {
                                     // Neither axis is reversed, so the full 37 x 23 survives as
                                     // 23 x 37.
                                     return std::pair{y, x};
                                   }},
                    TTransformCase{5, trimmedH, trimmedW,
                                   [](int x, int y) {
                                     return std::pair{trimmedW - 1 - y, trimmedH - 1 - x};
                                   }},
                    TTransformCase{6, trimmedH, sourceW,
                                   [](int x, int y) {
                                     // Only the source rows are reversed, so 23 shrinks to 16 and
                                     // 37 stays. Result pixel 0,0 comes from source 0,15, the
                                     // bottom left of what is kept.
                                     return std::pair{y, trimmedH - 1 - x};
                                   }},
                    TTransformCase{7, trimmedW, trimmedH,
                                   [](int x, int y) {
                                     return std::pair{trimmedW - 1 - x, trimmedH - 1 - y};
                                   }},
                    TTransformCase{8, sourceH, trimmedW,
                                   [](int x, int y) {
                                     // Only the source columns are reversed: result pixel 0,0
                                     // comes from source 31,0, and the height is 32 while the
                                     // width stays 23.
                                     return std::pair{trimmedW - 1 - y, x};
                                   }}),
    [](const testing::TestParamInfo<TTransformCase>& info) {
      return "Code" + std::to_string(info.param.code);
    });

// The same bad input goes through the status-returning, the throwing and the in-place function,
// and the folder must hold just the input afterwards.
TEST(LosslessJpeg, NonJpegFailsAndLeavesEverythingAsItWas) {
  TTempDir dir;
  const std::string text = "this is not a picture, just some text that is long enough";
  WriteFileBytes(dir / "photo.jpg", text);
  std::string error;
  EXPECT_FALSE(JpegLosslessTransform(dir / "photo.jpg", dir / "out.jpg", TJpegTransform::Rotate90,
                                     {}, TJpegMarkers::CommentsAndApp, false, &error));
  EXPECT_EQ(error, (dir / "photo.jpg").string() + " is not a JPEG file");
  try {
    TransformJpeg(dir / "photo.jpg", dir / "out.jpg", TJpegTransform::Rotate90, {},
                  TJpegMarkers::CommentsAndApp, false);
    // Without this line a call that wrongly succeeds would skip the catch block and the test would
    // pass.
    ADD_FAILURE() << "no error";
  } catch (const TError& e) {
    // Both forms must report the same text, path included.
    EXPECT_EQ(e.what(), error);
  }
  EXPECT_FALSE(JpegLosslessTransformInPlace(dir / "photo.jpg", TJpegTransform::Rotate90, false, {},
                                            TJpegMarkers::CommentsAndApp));
  EXPECT_EQ(ReadFileBytes(dir / "photo.jpg"), text);
  EXPECT_EQ(FolderContents(dir.Path()), std::vector<fs::path>{"photo.jpg"});
}

TEST(LosslessJpeg, CorruptStreamFailsInPlaceWithoutTouchingTheFile) {
  TTempDir dir;
  // Forty bytes keep the start-of-image marker but end before any scan, so the file looks like a
  // JPEG at first and fails in its headers.
  std::string broken = MakeJpeg(sourceW, sourceH, TJSAMP_420).substr(0, 40);
  WriteFileBytes(dir / "photo.jpg", broken);
  std::string error;
  EXPECT_FALSE(JpegLosslessTransformInPlace(dir / "photo.jpg", TJpegTransform::Rotate180, false, {},
                                            TJpegMarkers::None, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFileBytes(dir / "photo.jpg"), broken);
  EXPECT_EQ(FolderContents(dir.Path()), std::vector<fs::path>{"photo.jpg"});
  // A source that does not exist is reported as false too, and the error argument can be left out.
  EXPECT_FALSE(JpegLosslessTransformInPlace(dir / "missing.jpg", TJpegTransform::Rotate180, false,
                                            {}, TJpegMarkers::None));
  EXPECT_FALSE(JpegLosslessTransform(dir / "photo.jpg", dir / "no" / "out.jpg",
                                     TJpegTransform::Rotate180, {}, TJpegMarkers::None, false));
}

// A scan that ends early only draws a warning from the library, which would pad the
// picture with grey: the file stays as it was instead.
TEST(LosslessJpeg, TruncatedScanFailsAndLeavesTheFile) {
  TTempDir dir;
  const std::string jpeg = MakeJpeg(256, 256, TJSAMP_420);
  // The size is multiplied before it is divided, so no precision is lost. The 256 x 256 picture
  // gives the scan enough data for the missing quarter to come out of it and not out of the
  // headers.
  const std::string truncated = jpeg.substr(0, jpeg.size() * 3 / 4);
  WriteFileBytes(dir / "photo.jpg", truncated);
  std::string error;
  EXPECT_FALSE(JpegLosslessTransformInPlace(dir / "photo.jpg", TJpegTransform::Rotate90, false, {},
                                            TJpegMarkers::CommentsAndApp, &error));
  EXPECT_EQ(error, "Corrupt or truncated JPEG data");
  EXPECT_EQ(ReadFileBytes(dir / "photo.jpg"), truncated);
  EXPECT_EQ(FolderContents(dir.Path()), std::vector<fs::path>{"photo.jpg"});
}

// Rotating by 270 reverses the source columns only: the new width is the full 23 and the new
// height is 37 trimmed to 32. The listing shows that no second file stays behind.
TEST(LosslessJpeg, InPlaceReplacesTheFile) {
  TTempDir dir;
  const std::string jpeg = MakeJpeg(sourceW, sourceH, TJSAMP_420);
  WriteFileBytes(dir / "photo.jpg", jpeg);
  ASSERT_TRUE(JpegLosslessTransformInPlace(dir / "photo.jpg", TJpegTransform::Rotate270, false, {},
                                           TJpegMarkers::None));
  TDecoded result = Decode(ReadFileBytes(dir / "photo.jpg"));
  EXPECT_EQ(result.Picture.Width(), sourceH);
  EXPECT_EQ(result.Picture.Height(), trimmedW);
  EXPECT_EQ(FolderContents(dir.Path()), std::vector<fs::path>{"photo.jpg"});
}

TEST(LosslessJpeg, StreamMayStartWithinTheFirstHundredBytes) {
  TTempDir dir;
  const std::string jpeg = MakeJpeg(16, 16, TJSAMP_444);
  // With 99 bytes of junk the stream starts at offset 99, the last of the first hundred offsets;
  // with 100 it starts just past them and must be refused.
  for (auto [junk, works] : {std::pair{0, true}, {99, true}, {100, false}}) {
    WriteFileBytes(dir / "in.jpg", std::string(static_cast<std::size_t>(junk), 'x') + jpeg);
    EXPECT_EQ(JpegLosslessTransform(dir / "in.jpg", dir / "out.jpg",
                                    TJpegTransform::MirrorLeftRight, {}, TJpegMarkers::None, false),
              works)
        << junk;
  }
}

// The option is cast to TJpegMarkers; the flags say which of the two inserted payloads must still
// be in the output.
struct TMarkerCase {
  int option;
  bool exif, comment;
};

class MarkerOptions : public testing::TestWithParam<TMarkerCase> {};

TEST_P(MarkerOptions, CopyTheChosenMarkers) {
  TTempDir dir;
  WriteFileBytes(dir / "in.jpg", WithExtraMarkers(MakeJpeg(sourceW, sourceH, TJSAMP_420)));
  ASSERT_TRUE(JpegLosslessTransform(dir / "in.jpg", dir / "out.jpg", TJpegTransform::Rotate90, {},
                                    static_cast<TJpegMarkers>(GetParam().option), false));
  const std::string out = ReadFileBytes(dir / "out.jpg");
  // Marker payloads are stored uncompressed, so a plain text search in the output bytes finds
  // them.
  EXPECT_EQ(out.find("Exif") != std::string::npos, GetParam().exif);
  EXPECT_EQ(out.find("a comment") != std::string::npos, GetParam().comment);
  EXPECT_EQ(Decode(out).Picture.Width(), trimmedH);  // still a valid picture
}

// Option 1 keeps the comment but drops the Exif segment, so it tells the two kinds apart; 0 and 2
// treat both alike.
INSTANTIATE_TEST_SUITE_P(Options, MarkerOptions,
                         testing::Values(TMarkerCase{0, false, false}, TMarkerCase{1, false, true},
                                         TMarkerCase{2, true, true}),
                         [](const testing::TestParamInfo<TMarkerCase>& info) {
                           return "Option" + std::to_string(info.param.option);
                         });

TEST(LosslessJpeg, ForceGrayKeepsOnlyLuminance) {
  TTempDir dir;
  WriteFileBytes(dir / "in.jpg", MakeJpeg(sourceW, sourceH, TJSAMP_420));
  ASSERT_TRUE(JpegLosslessTransform(dir / "in.jpg", dir / "out.jpg", TJpegTransform::Rotate180, {},
                                    TJpegMarkers::None, true));
  TDecoded result = Decode(ReadFileBytes(dir / "out.jpg"));
  // A gray JPEG has a single component, which the header reports as its own subsampling value.
  EXPECT_EQ(result.Subsampling, TJSAMP_GRAY);
}

TEST(LosslessJpeg, CutMovesLeftAndTopOutToTheBlockGrid) {
  TTempDir dir;
  const std::string jpeg = MakeJpeg(sourceW, sourceH, TJSAMP_420);
  WriteFileBytes(dir / "in.jpg", jpeg);
  // Left 20 moves to 16 and top 3 to 0; the right edge reaches past the picture.
  ASSERT_TRUE(JpegLosslessTransform(dir / "in.jpg", dir / "out.jpg", TJpegTransform::Cut,
                                    {20, 3, 40, 14}, TJpegMarkers::None, false));
  TDecoded result = Decode(ReadFileBytes(dir / "out.jpg"));
  // The right edge is clipped to the last column, 36, so columns 16 to 36 remain: 21 of them.
  EXPECT_EQ(result.Picture.Width(), sourceW - 16);
  // Edges are inclusive, so rows 0 to 14 make 15. The bottom edge need not lie on the block grid.
  EXPECT_EQ(result.Picture.Height(), 15);
  // Left 40 lies beyond the last column, 36, so nothing is left to cut and no output file may
  // appear.
  EXPECT_FALSE(JpegLosslessTransform(dir / "in.jpg", dir / "out2.jpg", TJpegTransform::Cut,
                                     {40, 0, 50, 5}, TJpegMarkers::None, false));
  EXPECT_FALSE(fs::exists(dir / "out2.jpg"));
}

}  // namespace
}  // namespace tw
