#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "imageio/metadata/Metadata.h"
#include "imageops/Orientation.h"
#include "tests/support/MetadataFixtures.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

constexpr std::array<TJpegTransform, 8> kTurns{
    TJpegTransform::None,      TJpegTransform::MirrorLeftRight, TJpegTransform::MirrorUpsideDown,
    TJpegTransform::Transpose, TJpegTransform::Transverse,      TJpegTransform::Rotate90,
    TJpegTransform::Rotate180, TJpegTransform::Rotate270};

// Where upright pixel (u, v) of a w x h photo is stored under each EXIF orientation, as
// the orientation's definition reads (row 0 and column 0 of the stored pixels are the
// photo's top and left for 1; its right side and top for 6; and so on).
std::pair<int, int> StoredAt(int orientation, int u, int v, int w, int h) {
  switch (orientation) {
    case 2:
      return {w - 1 - u, v};
    case 3:
      return {w - 1 - u, h - 1 - v};
    case 4:
      return {u, h - 1 - v};
    case 5:
      return {v, u};
    case 6:
      return {v, w - 1 - u};
    case 7:
      return {h - 1 - v, w - 1 - u};
    case 8:
      return {h - 1 - v, u};
    default:
      return {u, v};
  }
}

TImageBitmap Stored(const TImageBitmap& upright, int orientation) {
  const int w = upright.Width(), h = upright.Height();
  const bool across = orientation >= 5;
  TImageBitmap stored(across ? h : w, across ? w : h, TPixelLayout::Rgb24);
  for (int v = 0; v < h; ++v)
    for (int u = 0; u < w; ++u) {
      auto [x, y] = StoredAt(orientation, u, v, w, h);
      std::memcpy(&stored.Row(y)[x * 3], &upright.Row(v)[u * 3], 3);
    }
  return stored;
}

TEST(OrientationTest, EveryOrientationComesOutUprightAndMarkedSo) {
  const TImageBitmap upright = test::MakePattern(5, 3, TPixelLayout::Rgb24);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    TImageView view;
    view.Bitmap() = Stored(upright, orientation);
    view.IO().Metadata = test::CameraMetadata(orientation);
    TurnUpright(view);
    EXPECT_TRUE(view.Bitmap().SameContent(upright)) << orientation;
    EXPECT_EQ(ReadOrientation(view.IO().Metadata), 1) << orientation;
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
