/*
 * Runs red-eye removal on small synthetic images and compares the resulting pixels, layout and
 * undo list with fixed expectations. A table drives single-colour images. Separate tests add an
 * elliptical selection, a one-bit source and a one-thread run. Images reach the operation through
 * the processor of a TImageView.
 */
#include <gtest/gtest.h>

#include "imageops/ImageView.h"
#include "imageops/RedEye.h"
#include "tests/imageops/PixelOpsTestSupport.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using test::Applied;
using test::PixelAt;
using test::Uniform;

struct TRedEyeCase {
  TRGBTriple before, after;  // stored order blue, green, red
};

class RedEyeCases : public testing::TestWithParam<TRedEyeCase> {};

TEST_P(RedEyeCases, TreatsPixelsByTheirOwnRedness) {
  // The pixel read back, (2, 1), is the last column of the last row, so a loop ending one short in
  // either direction fails here.
  TImageBitmap after =
      Applied(Uniform(3, 2, GetParam().before), [](TImageView& v) { RemoveRedEyes(v.Proc()); });
  EXPECT_EQ(PixelAt(after, 2, 1), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RedEyeCases,
    testing::Values(TRedEyeCase{{0, 0, 255}, {0, 0, 0}},            // pure red
                    TRedEyeCase{{130, 160, 220}, {130, 160, 220}},  // skin: redness 0.68
                    TRedEyeCase{{128, 128, 128}, {128, 128, 128}},  // gray: 0.5
                    TRedEyeCase{{60, 60, 200}, {32, 46, 15}},       // redness 1.667
                    TRedEyeCase{{50, 40, 180}, {25, 30, 0}},        // 2.236: red gone
                    TRedEyeCase{{0, 0, 0}, {0, 0, 0}},
                    TRedEyeCase{{255, 255, 255}, {255, 255, 255}}));

TEST(RemoveRedEyes, LeavesRedPixelsOutsideTheEllipseAlone) {
  TImageBitmap red = Uniform(30, 20, {40, 40, 220});
  // Treating the whole image without a selection gives the reference passed to the helper along
  // with the masked run.
  TImageBitmap treated = Applied(red, [](TImageView& v) { RemoveRedEyes(v.Proc()); });
  test::ExpectOnlySelectionChanged(
      red, [](TImageView& v) { RemoveRedEyes(v.Proc()); }, TSelectionMask::Ellipse(4, 3, 23, 16),
      treated);
}

TEST(RemoveRedEyes, ConvertsBilevelImagesAndRecordsAnUndoStep) {
  TImageView view;
  view.Bitmap() = test::MakePattern(12, 4, TPixelLayout::Bits1);
  RemoveRedEyes(view.Proc());
  EXPECT_EQ(view.Bitmap().Layout(), TPixelLayout::Rgb24);
  // Asserted, not expected, because the next line reads entry 0 of the undo list.
  ASSERT_EQ(view.Proc().UndoCount(), 1);
  EXPECT_EQ(view.Proc().UndoCaption(0), "RemoveRedEyes");
}

TEST(RemoveRedEyes, GivesTheSameResultOnOneThread) {
  test::ExpectSameOnOneThread(test::MakePattern(300, 200, TPixelLayout::Rgb24),
                              [](TImageView& v) { RemoveRedEyes(v.Proc()); });
}

}  // namespace
}  // namespace tw
