/*
 * Saves small gradients carrying camera metadata and reads the files back two ways, through the
 * metadata library and through the project's own loader, to pin down what the keep and GPS rules
 * let through. The format suite takes each file type through the four rule settings. The remaining
 * tests follow the orientation, first in memory and then through a TIFF file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "imageio/ImageLoader.h"
#include "imageio/metadata/Metadata.h"
#include "tests/support/MetadataFixtures.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using test::CameraMetadata;
using test::ReadBackMetadata;

bool HasKeyStartingWith(const std::map<std::string, std::string>& found, std::string_view prefix) {
  return std::ranges::any_of(found,
                             [&](const auto& entry) { return entry.first.starts_with(prefix); });
}

struct TFormatCase {
  const char* Extension;
  // False for PNG, where the caption must be absent even when metadata is kept.
  bool HoldsIptc;
};

class MetadataFormatTest : public testing::TestWithParam<TFormatCase> {};

// Read back by the metadata library: what must be there and what must be gone, for each
// setting of the two rules.
TEST_P(MetadataFormatTest, SaveWritesWhatTheRulesKeep) {
  const TFormatCase& c = GetParam();
  for (bool keep : {true, false}) {
    for (bool stripGps : {false, true}) {
      SCOPED_TRACE(std::string(c.Extension) + (keep ? " keep" : " drop") +
                   (stripGps ? " no GPS" : ""));
      test::TTempDir dir;
      const auto path = dir / (std::string("photo") + c.Extension);
      TIOParams io;
      io.Metadata = CameraMetadata();
      io.KeepMetadata = keep;
      io.StripGps = stripGps;
      SaveImageFile(test::MakeGradient(40, 30), path, io);
      const auto found = ReadBackMetadata(path);

      // The colour profile is expected under all four settings, because it decides how the pixels
      // look and does not count as metadata to drop.
      EXPECT_EQ(found.count("IccProfile"), 1u);
      EXPECT_EQ(found.count("Exif.Image.Make"), keep ? 1u : 0u);
      EXPECT_EQ(found.count("Exif.Photo.DateTimeOriginal"), keep ? 1u : 0u);
      EXPECT_EQ(found.count("Xmp.dc.title"), keep ? 1u : 0u);
      EXPECT_EQ(found.count("Iptc.Application2.Caption"), keep && c.HoldsIptc ? 1u : 0u);
      EXPECT_EQ(HasKeyStartingWith(found, "Exif.GPSInfo."), keep && !stripGps);
      EXPECT_EQ(HasKeyStartingWith(found, "Xmp.exif.GPS"), keep && !stripGps);
      EXPECT_FALSE(HasKeyStartingWith(found, "Exif.Thumbnail."));
      if (keep) {
        // The recorded size must be that of the saved 40 x 30 gradient, whatever the camera data
        // said.
        EXPECT_EQ(found.at("Exif.Photo.PixelXDimension"), "40");
        EXPECT_EQ(found.at("Exif.Photo.PixelYDimension"), "30");
      }

      // Our own loader reads back what was written.
      TIOParams loaded;
      LoadImageFile(path, loaded);
      EXPECT_EQ(loaded.Metadata.IccProfile, io.Metadata.IccProfile);
      // XMP is compared by presence alone: stripping GPS changes its text, so it cannot equal the
      // input in each round.
      EXPECT_EQ(loaded.Metadata.Xmp.empty(), !keep);
      EXPECT_EQ(loaded.Metadata.Comment, keep ? io.Metadata.Comment : "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, MetadataFormatTest,
                         testing::Values(TFormatCase{".jpg", true}, TFormatCase{".tif", true},
                                         TFormatCase{".png", false}),
                         [](const auto& info) { return std::string(info.param.Extension + 1); });

TEST(MetadataTest, OrientationIsReadAndMarkedUprightInExifAndXmp) {
  for (int orientation = 1; orientation <= 8; ++orientation) {
    TImageMetadata metadata = CameraMetadata(orientation);
    EXPECT_EQ(ReadOrientation(metadata), orientation);
    MarkUpright(metadata);
    EXPECT_EQ(ReadOrientation(metadata), 1);
    // ReadOrientation gives one number for the whole metadata, so the XMP text is searched as well
    // to show that both places were changed.
    EXPECT_NE(metadata.Xmp.find("Orientation=\"1\""), std::string::npos) << metadata.Xmp;
  }
  // Without any metadata the rows count as upright.
  EXPECT_EQ(ReadOrientation(TImageMetadata{}), 1);
}

// A TIFF records the orientation of its rows like any other format, instead of always
// claiming upright rows.
TEST(MetadataTest, TiffKeepsTheOrientationOfRowsThatWereNotTurned) {
  test::TTempDir dir;
  TIOParams io;
  // 6 differs from the upright value 1, so a writer that ignored the metadata would be noticed.
  io.Metadata = CameraMetadata(6);
  SaveImageFile(test::MakeGradient(8, 4), dir / "side.tif", io);
  TIOParams loaded;
  LoadImageFile(dir / "side.tif", loaded);
  EXPECT_EQ(ReadOrientation(loaded.Metadata), 6);
  EXPECT_EQ(ReadBackMetadata(dir / "side.tif").at("Exif.Image.Orientation"), "6");
}

}  // namespace
}  // namespace tw
