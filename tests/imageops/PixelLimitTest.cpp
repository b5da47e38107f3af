// Every operation that makes a new image refuses one above the pixel limit with the same
// message, and leaves the picture as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "imageio/ImageLimits.h"
#include "imageops/Canvas.h"
#include "imageops/Geometry.h"
#include "imageops/ImageView.h"
#include "imageops/PixelProcessor.h"
#include "imageops/Resample.h"
#include "platform/Error.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

// Name becomes part of the test's name, so it may hold only letters, digits and underscores.
// Message is compared in full.
struct TLimitCase {
  const char* Name;
  std::function<void(TImageView&)> Operation;
  const char* Message;
};

class OperationAboveThePixelLimit : public testing::TestWithParam<TLimitCase> {};

TEST_P(OperationAboveThePixelLimit, FailsWithTheOneMessageAndKeepsThePicture) {
  TImageView view;
  view.Bitmap() = test::MakePattern(6, 4, TPixelLayout::Rgb24);
  // The copy is taken before the operation, so a partial change made ahead of the error would
  // show.
  const TImageBitmap before = view.Bitmap();
  try {
    GetParam().Operation(view);
    ADD_FAILURE() << "no error";
  } catch (const TError& e) {
    EXPECT_STREQ(e.what(), GetParam().Message);
  }
  EXPECT_TRUE(view.Bitmap().SameContent(before));
}

// Crop corners are inclusive, so -50000 to 49999 spans 100000 pixels. The shadow case adds
// 20000000 on each side of the 6 x 4 picture: 6 + 2 * 20000000 = 40000006 wide and 40000004 high.
// The sizes in the messages are those of the result, not of the picture.
INSTANTIATE_TEST_SUITE_P(
    Operations, OperationAboveThePixelLimit,
    testing::Values(
        // One row more than a gigapixel: 40000 x 25001.
        TLimitCase{"Crop", [](TImageView& v) { CropImage(v.Proc(), 0, 0, 39999, 25000); },
                   "Image is too large: 40000 x 25001 pixels (more than 1 gigapixel)"},
        TLimitCase{"CropReachingOutside",
                   [](TImageView& v) { CropImage(v.Proc(), -50000, -50000, 49999, 49999); },
                   "Image is too large: 100000 x 100000 pixels (more than 1 gigapixel)"},
        TLimitCase{"Canvas",
                   [](TImageView& v) {
                     ImageResize(v.Proc(), 100000, 100000, TAlign::Start, TAlign::Start);
                   },
                   "Image is too large: 100000 x 100000 pixels (more than 1 gigapixel)"},
        TLimitCase{
            "Resample",
            [](TImageView& v) { Resample(v.Proc(), 60000, 60000, TResampleFilter::rfFastLinear); },
            "Image is too large: 60000 x 60000 pixels (more than 1 gigapixel)"},
        TLimitCase{"Shadow",
                   [](TImageView& v) { AddSoftShadow(v.Proc(), 0, 20000000, 0, true, 0); },
                   "Image is too large: 40000006 x 40000004 pixels (more than 1 gigapixel)"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CheckPixelLimit, PassesUpToTheLimitAndSizesThatAreNotPositive) {
  // Exactly 1,000,000,000 pixels, so the limit itself is still allowed.
  EXPECT_NO_THROW(CheckPixelLimit(40000, 25000));
  // A zero or negative side passes here whatever the other side is, so this check alone does not
  // prove that a size is valid.
  EXPECT_NO_THROW(CheckPixelLimit(0, 5'000'000'000));
  EXPECT_NO_THROW(CheckPixelLimit(-5'000'000'000, 5'000'000'000));
  // One pixel above the limit, in a single row.
  EXPECT_THROW(CheckPixelLimit(1, 1'000'000'001), TError);
  EXPECT_THROW(CheckPixelLimit(INT64_MAX, INT64_MAX), TError);  // no overflowing product
  // With a limit of 11 the message gives the number in pixels and not in gigapixels. The function
  // only builds the text and compares nothing.
  EXPECT_EQ(TooLargeMessage(3, 4, 11), "Image is too large: 3 x 4 pixels (more than 11 pixels)");
}

}  // namespace
}  // namespace tw
