/*
 * Checks turning and mirroring on small patterns by comparing whole bitmaps. One test stores a
 * picture in each of the eight camera orientations and expects TurnUpright to restore it, the
 * other compares Compose with two turns done in sequence.
 */
#include <gtest/gtest.h>

#include <array>

#include "imageio/metadata/Metadata.h"
#include "imageops/Orientation.h"
#include "tests/support/MetadataFixtures.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

// These eight are closed under composition: any two in a row equal one of them, which lets Compose
// answer with a single transform.
constexpr std::array<TJpegTransform, 8> kTurns{
    TJpegTransform::None,      TJpegTransform::MirrorLeftRight, TJpegTransform::MirrorUpsideDown,
    TJpegTransform::Transpose, TJpegTransform::Transverse,      TJpegTransform::Rotate90,
    TJpegTransform::Rotate180, TJpegTransform::Rotate270};

TEST(OrientationTest, EveryOrientationComesOutUprightAndMarkedSo) {
  // Unequal sides make a missed or extra swap show up as a wrong size.
  const TImageBitmap upright = test::MakePattern(5, 3, TPixelLayout::Rgb24);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    TImageView view;
    view.Bitmap() = test::StoredAs(upright, orientation);
    view.IO().Metadata = test::CameraMetadata(orientation);
    TurnUpright(view);
    EXPECT_TRUE(view.Bitmap().SameContent(upright)) << orientation;
    // The tag must be reset along with the pixels, or a later reader would turn the picture again.
    EXPECT_EQ(ReadOrientation(view.IO().Metadata), 1) << orientation;
    EXPECT_EQ(SwapsSides(UprightTransform(orientation)), orientation >= 5) << orientation;
  }
}

// Turning pixels by a then b gives the pixels of their composition, for every pair.
TEST(OrientationTest, ComposedTurnsMatchTheTurnsDoneOneAfterTheOther) {
  const TImageBitmap start = test::MakePattern(4, 3, TPixelLayout::Rgb24);
  for (TJpegTransform a : kTurns) {
    for (TJpegTransform b : kTurns) {
      TImageView stepwise, composed;
      stepwise.Bitmap() = start;
      composed.Bitmap() = start;
      ApplyTurn(stepwise.Proc(), a);
      ApplyTurn(stepwise.Proc(), b);
      // Argument order matters: a mirror and a quarter turn give different pictures when
      // exchanged.
      ApplyTurn(composed.Proc(), Compose(a, b));
      EXPECT_TRUE(stepwise.Bitmap().SameContent(composed.Bitmap()))
          << static_cast<int>(a) << " then " << static_cast<int>(b);
    }
  }
  // A camera's "turn right to stand upright" and a quick right turn: half a turn.
  EXPECT_EQ(Compose(UprightTransform(6), TJpegTransform::Rotate90), TJpegTransform::Rotate180);
  EXPECT_EQ(Compose(UprightTransform(6), TJpegTransform::Rotate270), TJpegTransform::None);
}

}  // namespace
}  // namespace tw
