#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <utility>

#include "engine/Pipeline.h"
#include "imageio/ImageLoader.h"
#include "imageio/metadata/Metadata.h"
#include "imageops/Orientation.h"
#include "platform/FileDates.h"
#include "tests/support/MetadataFixtures.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// A camera JPEG stored sideways (Orientation 6: turn right to stand upright), its pixels
// as they decode, and the photo as it stands upright.
class OrientedPhoto : public testing::Test {
 protected:
  void SetUp() override {
    TIOParams io;
    io.Metadata = test::CameraMetadata(6);
    io.JpegQuality = 95;
    SaveImageFile(test::MakeGradient(32, 48), source_, io);
    TIOParams loaded;
    stored_ = LoadImageFile(source_, loaded);
    TImageView view;
    view.Bitmap() = stored_;
    ApplyTurn(view.Proc(), TJpegTransform::Rotate90);
    upright_ = view.Bitmap();
  }
  std::string Output(const std::string& ext) const { return (dir_ / ("out" + ext)).string(); }

  test::TTempDir dir_;
  std::string source_ = (dir_ / "camera.jpg").string();
  TImageBitmap stored_, upright_;
  TProcessor processor_;
};

struct TOrientCase {
  const char* Extension;
  bool AutoOrient;
};

class OrientedPhotoRoads : public OrientedPhoto, public testing::WithParamInterface<TOrientCase> {};

// The full road: every output stands upright with Orientation 1, or keeps the stored
// pixels and their Orientation when AutoOrient is off.
TEST_P(OrientedPhotoRoads, FullRoadWritesThePhotoUpright) {
  const TOrientCase& c = GetParam();
  processor_.AutoOrient = c.AutoOrient;
  processor_.SetBC(0, 0);  // a procedure other than Rotate takes the full road
  const std::string out = Output(c.Extension);
  ProcessTo(processor_, source_, out);
  TIOParams io;
  TImageBitmap written = LoadImageFile(out, io);
  const TImageBitmap& expected = c.AutoOrient ? upright_ : stored_;
  ASSERT_EQ(written.Width(), expected.Width());
  const test::TImageDifference difference = test::CompareImages(written, expected);
  if (std::string(c.Extension) == ".jpg")
    EXPECT_GT(difference.Psnr, 30);
  else
    EXPECT_EQ(difference.MaxDifference, 0);
  EXPECT_EQ(ReadOrientation(io.Metadata), c.AutoOrient ? 1 : 6);
  const auto found = test::ReadBackMetadata(out);
  EXPECT_EQ(found.at("Exif.Photo.PixelXDimension"), std::to_string(expected.Width()));
  EXPECT_EQ(found.at("Xmp.tiff.Orientation"), c.AutoOrient ? "1" : "6");
}

INSTANTIATE_TEST_SUITE_P(Formats, OrientedPhotoRoads,
                         testing::Values(TOrientCase{".jpg", true}, TOrientCase{".png", true},
                                         TOrientCase{".tif", true}, TOrientCase{".jpg", false},
                                         TOrientCase{".tif", false}));

// A large photo that must be turned is loaded whole, not resized as it is decoded, and so
// stands upright after a Resize too: its orientation is read from the file's first bytes,
// or from the whole file when its markers run past them (here a large colour profile).
TEST_F(OrientedPhoto, LargePhotoStandsUprightAfterAResize) {
  std::mt19937 random(17);
  TImageBitmap noise(600, 400, TPixelLayout::Rgb24);
  for (int y = 0; y < noise.Height(); ++y)
    for (std::uint8_t& b : noise.Row(y)) b = static_cast<std::uint8_t>(random());
  for (std::size_t profile : {std::size_t(0), std::size_t(300000)}) {
    TIOParams io;
    io.Metadata = test::CameraMetadata(6);
    io.Metadata.IccProfile.assign(profile, 7);
    io.JpegQuality = 95;
    const std::string big = (dir_ / "big.jpg").string();
    SaveImageFile(noise, big, io);
    ASSERT_GT(fs::file_size(big), 256u << 10);
    TIOParams saved;
    ASSERT_EQ(LoadImageFile(big, saved).Width(), 600);
    ASSERT_EQ(saved.Metadata.IccProfile.size(), profile);
    processor_.SetResize(150, 150, true, false);
    const std::string out = Output(std::to_string(profile) + ".png");
    ProcessTo(processor_, big, out);
    TIOParams read;
    const TImageBitmap written = LoadImageFile(out, read);
    EXPECT_EQ(written.Width(), 100) << profile << " bytes of profile";
    EXPECT_EQ(written.Height(), 150) << profile << " bytes of profile";
  }
}

// The lossless road folds the orientation into its transform: one right turn of a photo
// that must be turned right to stand upright is half a turn of the stored pixels.
TEST_F(OrientedPhoto, LosslessRoadFoldsTheOrientationIntoTheTurn) {
  processor_.SetRotate(90);
  processor_.StripGPS = true;
  ProcessTo(processor_, source_, Output(".jpg"));
  TImageView expected;
  expected.Bitmap() = upright_;
  ApplyTurn(expected.Proc(), TJpegTransform::Rotate90);
  TIOParams io;
  TImageBitmap written = LoadImageFile(Output(".jpg"), io);
  ASSERT_EQ(written.Width(), expected.Bitmap().Width());
  EXPECT_GT(test::CompareImages(written, expected.Bitmap()).Psnr, 40);
  EXPECT_EQ(ReadOrientation(io.Metadata), 1);
  const auto found = test::ReadBackMetadata(Output(".jpg"));
  EXPECT_EQ(found.count("Exif.Image.Make"), 1u);
  EXPECT_EQ(found.count("Exif.GPSInfo.GPSLatitude"), 0u);
  EXPECT_EQ(found.count("Exif.Thumbnail.Compression"), 0u);
}

// Turning back what the orientation asks for leaves the pixels, but the file still says
// it stands upright now.
TEST_F(OrientedPhoto, LosslessTurnThatUndoesTheOrientationRewritesOnlyTheTag) {
  processor_.SetRotate(270);
  ProcessTo(processor_, source_, Output(".jpg"));
  TIOParams io;
  TImageBitmap written = LoadImageFile(Output(".jpg"), io);
  EXPECT_TRUE(written.SameContent(stored_));
  EXPECT_EQ(ReadOrientation(io.Metadata), 1);
}

TEST_F(OrientedPhoto, CaptureTimeNamesAndDatesTheResultWhenAsked) {
  processor_.SetAutoLevel();
  processor_.Rename = true;
  processor_.RenFilename = "/y-/m-/d_/h/n/s";
  processor_.OutFolder = "<SrcFolder>";
  for (int source : {DateSourceCapture, DateSourceFile}) {
    processor_.DateSource = source;
    processor_.ProcessFile(source_);
  }
  EXPECT_EQ(processor_.Errors, std::vector<std::string>{});
  const fs::path captured = dir_ / "2024-05-06_070809.jpg";
  ASSERT_TRUE(fs::exists(captured));
  std::time_t seconds = std::chrono::system_clock::to_time_t(*GetCreationTime(captured));
  std::tm local{};
  localtime_r(&seconds, &local);
  EXPECT_EQ(local.tm_year + 1900, 2024);
  EXPECT_EQ(local.tm_hour, 7);
  // The file's own time names the other result: not the capture day.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 3);
}

// A watermark picture stored sideways (Orientation 6) is laid on upright, as viewers show
// it; with AutoOrient off it is laid on as stored.
TEST(WatermarkOrientation, TheWatermarkStandsAsItsOwnOrientationSays) {
  test::TTempDir dir;
  const TImageBitmap stored = test::MakePattern(6, 4, TPixelLayout::Rgb24);
  TIOParams markIo;
  markIo.Metadata = test::CameraMetadata(6);
  const std::string mark = (dir / "mark.png").string();
  SaveImageFile(stored, mark, markIo);
  TImageView upright;
  upright.Bitmap() = stored;
  ApplyTurn(upright.Proc(), TJpegTransform::Rotate90);
  TImageBitmap plain(20, 20, TPixelLayout::Rgb24);
  plain.Fill(200, 200, 200);
  const std::string photo = (dir / "photo.png").string();
  TIOParams photoIo;
  SaveImageFile(plain, photo, photoIo);

  for (const bool autoOrient : {true, false}) {
    SCOPED_TRACE(autoOrient ? "AutoOrient on" : "AutoOrient off");
    TProcessor processor;
    processor.AutoOrient = autoOrient;
    processor.Procs.FindByName("WaterMark")->Enabled = true;
    for (const auto& [key, value] :
         {std::pair{"ImageFile", mark.c_str()}, {"Position", "Top Left"}, {"Opacity", "100"}})
      processor.Procs.SetParamStr("WaterMark", key, value);
    const std::string out = (dir / (autoOrient ? "upright.png" : "stored.png")).string();
    ProcessTo(processor, photo, out);
    TIOParams io;
    const TImageBitmap written = LoadImageFile(out, io);
    const TImageBitmap& expected = autoOrient ? upright.Bitmap() : stored;
    TImageBitmap corner(expected.Width(), expected.Height(), TPixelLayout::Rgb24);
    for (int y = 0; y < corner.Height(); ++y)
      std::ranges::copy(written.Row(y).first(corner.Row(y).size()), corner.Row(y).begin());
    EXPECT_TRUE(corner.SameContent(expected));
    EXPECT_EQ(written.Row(expected.Height())[0], 200);  // the photo below the watermark
  }
}

}  // namespace
}  // namespace tw
