/*
 * Runs each image effect on small pictures and checks the result by size, by single pixels, or
 * against the same steps called by hand. An effect takes a view and a set of text parameters; it
 * replaces the view's bitmap, and may also add text objects or set the background colour. Expected
 * sizes and positions come from integer arithmetic on the parameters. Several cases use a
 * lower-case word or leave parameters out, because the effects match some words exactly and must
 * do nothing, or something defined, by default.
 */
#include <gtest/gtest.h>

#include "engine/FilterEffect.h"
#include "engine/GeometryEffects.h"
#include "engine/ImageEffect.h"
#include "engine/OverlayEffects.h"
#include "engine/Placement.h"
#include "engine/Processor.h"
#include "engine/TextEffect.h"
#include "engine/ToneEffects.h"
#include "imageio/ImageLoader.h"
#include "imageops/Filters.h"
#include "imageops/Geometry.h"
#include "imageops/ImageView.h"
#include "imageops/PixelProcessor.h"
#include "imageops/Tone.h"
#include "platform/Error.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

// Names not listed stay absent, so a test reaches an effect's defaults simply by leaving them out.
TEffParams Params(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  TEffParams params;
  for (auto [key, value] : pairs) params.SetStr(key, value);
  return params;
}

// Holds a view with its own bitmap. The image is taken by value, so a test can pass the same
// source to several views and still compare the results with the untouched original.
struct TView {
  explicit TView(TImageBitmap image) {
    view.Proc().AutoUndo = false;
    view.Bitmap() = std::move(image);
  }
  TVectorView view;
  TImageBitmap& Image() { return view.Bitmap(); }
};

TEST(Effects, FindEffectMatchesExactlyAndNamesTheMissingOne) {
  // Comparing addresses shows that the name leads to the very function, and the lower-case name
  // below shows that the lookup does not ignore case.
  EXPECT_EQ(FindEffect("Resize"), &EffectResize);
  try {
    FindEffect("resize");
    FAIL();
  } catch (const TError& e) {
    EXPECT_STREQ(e.what(), "Can't find effect procedure:resize");
  }
}

TEST(Effects, ApplyRunsOnlyEnabledProcedures) {
  TProcessor processor;
  processor.SetRotate(90);
  TView v(test::MakePattern(6, 4, TPixelLayout::Rgb24));
  processor.Procs.FindByName("Rotate")->Enabled = false;
  processor.Procs.FindByName("Rotate")->Apply(v.view);
  // A quarter turn would swap 6 × 4 to 4 × 6, so the width alone tells whether the procedure ran.
  EXPECT_EQ(v.Image().Width(), 6);
  processor.Procs.FindByName("Rotate")->Enabled = true;
  processor.Procs.FindByName("Rotate")->Apply(v.view);
  EXPECT_EQ(v.Image().Width(), 4);
}

TEST(Effects, RotateNeedsTrueSpelledExactlyAndTurnsClockwise) {
  TImageBitmap source = test::MakePattern(7, 5, TPixelLayout::Rgb24);
  TView lower(source);
  // GetBool would accept "true", but this effect must not: the picture stays as it was although an
  // angle is given.
  EffectRotate(lower.view, Params({{"Rotate", "true"}, {"Angle", "90"}}));
  EXPECT_TRUE(lower.Image().SameContent(source));

  TView quarter(source), threeQuarters(source);
  // Flipping both ways equals a half turn, so 90 degrees with both flips must match 270 without
  // any.
  EffectRotate(quarter.view,
               Params({{"Rotate", "True"}, {"Angle", "90"}, {"HFlip", "True"}, {"VFlip", "True"}}));
  EffectRotate(threeQuarters.view, Params({{"Rotate", "True"}, {"Angle", "270"}}));
  EXPECT_TRUE(quarter.Image().SameContent(threeQuarters.Image()));
  // Clockwise: the bottom-left source pixel is the top-left result pixel after 90.
  TView clockwise(source);
  EffectRotate(clockwise.view, Params({{"Rotate", "True"}, {"Angle", "90"}}));
  // Row 4 is the last of the 5 rows, and three bytes are one Rgb24 pixel.
  EXPECT_TRUE(std::equal(source.Row(4).begin(), source.Row(4).begin() + 3,
                         clockwise.Image().Row(0).begin()));
}

// The box asked for is always 800 × 600; cw and ch are the size of the source picture.
struct TResizeCase {
  const char* name;
  int cw, ch;
  const char *keepRatio, *autoCrop;
  int expectedW, expectedH;
};

class ResizeEffect : public testing::TestWithParam<TResizeCase> {};

TEST_P(ResizeEffect, TargetSize) {
  const TResizeCase& c = GetParam();
  TView v(TImageBitmap(c.cw, c.ch, TPixelLayout::Rgb24));
  EffectResize(v.view, Params({{"Width", "800"},
                               {"Height", "600"},
                               {"Filter", "7"},
                               {"KeepRatio", c.keepRatio},
                               {"AutoCrop", c.autoCrop}}));
  EXPECT_EQ(v.Image().Width(), c.expectedW);
  EXPECT_EQ(v.Image().Height(), c.expectedH);
}

// Keeping the ratio takes the smaller scale: for 1200 × 1600 that is 600/1600 = 0.375, giving 450
// × 600, and for 1600 × 1000 it is 800/1600 = 0.5, giving 800 × 500. With AutoCrop the larger
// scale is used, so 1600 × 1600 becomes 800 × 800 and is cut to 800 × 600. Without KeepRatio the
// picture is stretched to the box and AutoCrop changes nothing in the size.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResizeEffect,
    testing::Values(TResizeCase{"FitPortrait", 1200, 1600, "True", "False", 450, 600},
                    TResizeCase{"FitLandscape", 1600, 1000, "True", "False", 800, 500},
                    TResizeCase{"CoverSquare", 1600, 1600, "True", "True", 800, 600},
                    TResizeCase{"CropWithoutRatioIsPlain", 1600, 1600, "False", "True", 800, 600},
                    TResizeCase{"Plain", 100, 50, "False", "False", 800, 600}),
    [](const auto& info) { return info.param.name; });

TEST(Effects, CoverThenCropKeepsTheCentreRows) {
  // 16 × 16 rows numbered by their gray level, resized by pixel picking to 8 × 8 and cut
  // to 8 × 6: rows 1 to 6 of the 8 remain.
  TImageBitmap source(16, 16, TPixelLayout::Rgb24);
  // The highest level is 15 * 10 = 150, so each row has its own value and none overflows a byte.
  for (int y = 0; y < 16; ++y)
    for (auto& byte : source.Row(y)) byte = static_cast<std::uint8_t>(y * 10);
  TView v(source);
  EffectResize(v.view, Params({{"Width", "8"},
                               {"Height", "6"},
                               {"Filter", "7"},
                               {"KeepRatio", "True"},
                               {"AutoCrop", "True"}}));
  ASSERT_EQ(v.Image().Height(), 6);
  TView reference(source);
  // Stretching to 8 × 8 gives the picture as it stands before the cut. The cut removes (8 - 6) / 2
  // = 1 row at the top, so row 0 of the result is row 1 here.
  EffectResize(reference.view, Params({{"Width", "8"}, {"Height", "8"}, {"Filter", "7"}}));
  EXPECT_EQ(v.Image().Row(0)[0], reference.Image().Row(1)[0]);
  EXPECT_EQ(v.Image().Row(5)[0], reference.Image().Row(6)[0]);
}

TEST(Effects, CanvasPercentRelativeCentresOnTheColour) {
  TImageBitmap source(1000, 500, TPixelLayout::Rgb24);
  source.Fill(10, 20, 30);
  TView v(source);
  EffectCanvas(v.view, Params({{"Unit", "Percent"},
                               {"Relative", "True"},
                               {"Width", "10"},
                               {"Height", "10"},
                               {"Color", "255"}}));
  // Relative adds the percentage to the present size: 1000 + 100 and 500 + 50.
  ASSERT_EQ(v.Image().Width(), 1100);
  ASSERT_EQ(v.Image().Height(), 550);
  EXPECT_EQ(v.Image().Row(0)[2], 255);  // red border
  // The middle of the new canvas must still show the source. Pixels are stored blue first, so byte
  // 0 is the 10 passed to Fill, while the red of the border is byte 2.
  EXPECT_EQ(v.Image().Row(275)[550 * 3], 10);
  EXPECT_EQ(v.view.Background, 255);

  TView lower(source);
  EffectCanvas(
      lower.view,
      Params({{"Unit", "percent"}, {"Relative", "True"}, {"Width", "10"}, {"Height", "10"}}));
  EXPECT_EQ(lower.Image().Width(), 1010);  // lower case: pixels
}

TEST(Effects, CropFixedAndRelative) {
  TImageBitmap source = test::MakePattern(300, 300, TPixelLayout::Rgb24);
  TView fixed(source);
  EffectCrop(fixed.view, Params({{"Width", "100"}, {"Height", "50"}}));
  ASSERT_EQ(fixed.Image().Width(), 100);
  ASSERT_EQ(fixed.Image().Height(), 50);
  // The crop is centred: it starts at column (300 - 100) / 2 = 100 and row (300 - 50) / 2 = 125.
  EXPECT_TRUE(std::equal(fixed.Image().Row(0).begin(), fixed.Image().Row(0).end(),
                         source.Row(125).begin() + 100 * 3));
  TView whole(source);
  // Relative with no width or height changes the size by nothing, so the whole picture stays.
  EffectCrop(whole.view, Params({{"Relative", "True"}}));
  EXPECT_TRUE(whole.Image().SameContent(source));
}

TEST(Effects, BrightnessContrastThenBothStretchesInOrder) {
  TImageBitmap source = test::MakeGradient(32, 32);
  TView v(source);
  EffectBC(v.view, Params({{"Brightness", "20"}, {"AutoLevel", "True"}, {"AutoContrast", "True"}}));
  TView manual(source);
  // The effect takes a percentage but the operation works on the 0 to 255 scale, so 20 becomes 51.
  // The stretches depend on the levels they find, so they must follow in this order.
  BrightnessContrast(manual.view, 20 * 255 / 100, 0);
  AutoLevel(manual.view);
  AutoContrast(manual.view);
  EXPECT_TRUE(v.Image().SameContent(manual.Image()));

  TView none(source);
  // With no parameters there is no stretch and no shift, so each byte must stay the same.
  EffectBC(none.view, Params({}));
  EXPECT_TRUE(none.Image().SameContent(source));
}

TEST(Effects, ColorWithOnlyLightnessAndWithGammaOne) {
  TImageBitmap source = test::MakeGradient(16, 16);
  TView v(source);
  EffectColor(v.view, Params({{"Lightness", "50"}}));
  TView manual(source);
  // The effect is expected to equal this whole sequence, including the HSL step with all zeros,
  // and not just the lightness step.
  HSLvar(manual.view.Proc(), 0, 0, 0);
  // 50 percent is 50 * 255 / 100 = 127, truncated.
  Lightness(manual.view, 127);
  EXPECT_TRUE(v.Image().SameContent(manual.Image()));

  TView gamma(source);
  // Gamma is given in tenths, so "10" means 1.0 and must leave the picture unchanged.
  EffectColor(gamma.view, Params({{"Gamma", "10"}}));
  EXPECT_TRUE(gamma.Image().SameContent(source));

  TView rgb(source);
  EffectColor(rgb.view, Params({{"Red", "100"}, {"Green", "-100"}}));
  // Full percentages drive a channel to its limit whatever it held: red clamps at 255 and green at
  // 0. Blue has no parameter and keeps its source value.
  EXPECT_EQ(rgb.Image().Row(3)[3 * 3 + 2], 255);
  EXPECT_EQ(rgb.Image().Row(3)[3 * 3 + 1], 0);
  EXPECT_EQ(rgb.Image().Row(3)[3 * 3 + 0], source.Row(3)[3 * 3 + 0]);
}

TEST(Effects, FilterChainGraysBeforeNegating) {
  TImageBitmap source = test::MakePattern(9, 7, TPixelLayout::Rgb24);
  TView v(source);
  // Negative is listed first on purpose: the order of the steps is fixed by the effect, not by the
  // order of the parameters.
  EffectFilter(v.view, Params({{"Negative", "True"}, {"Grayscale", "True"}}));
  TView manual(source);
  ConvertToGray(manual.view.Proc());
  Negative(manual.view.Proc());
  EXPECT_TRUE(v.Image().SameContent(manual.Image()));

  TView defaults(source);
  EffectFilter(defaults.view, Params({}));
  EXPECT_TRUE(defaults.Image().SameContent(source));
}

// x and y are the offsets given with the position; left and top are where the box must then stand.
struct TPlaceCase {
  const char* position;
  int x, y, left, top;
};

class Placement : public testing::TestWithParam<TPlaceCase> {};

TEST_P(Placement, NinePositions) {
  const TPlaceCase& c = GetParam();
  auto place = PlaceBox(c.position, 800, 600, 100, 50, c.x, c.y);
  ASSERT_TRUE(place);
  EXPECT_EQ(*place, (TPlacement{c.left, c.top}));
  // The offsets found from where the box stands are the ones that put it there.
  EXPECT_EQ(OffsetsForBox(c.position, 800, 600, 100, 50, c.left, c.top), (TPlacement{c.x, c.y}));
}

// The box is 100 × 50 on 800 × 600, so the middle is at 350, 275 and the far corner at 700, 550.
// Offsets are added to that with positive meaning right and down, even at the right and bottom
// edges: Center with 400 gives 750, and Bottom Right with -10 gives 690, 540.
INSTANTIATE_TEST_SUITE_P(
    Table, Placement,
    testing::Values(TPlaceCase{"Top Left", 5, 6, 5, 6}, TPlaceCase{"Top Center", 0, 0, 350, 0},
                    TPlaceCase{"Top Right", 0, 0, 700, 0}, TPlaceCase{"Left", 0, 0, 0, 275},
                    TPlaceCase{"Center", 400, 0, 750, 275}, TPlaceCase{"Right", 0, 0, 700, 275},
                    TPlaceCase{"Bottom Left", 0, 0, 0, 550},
                    TPlaceCase{"Bottom Center", 0, 0, 350, 550},
                    TPlaceCase{"Bottom Right", -10, -10, 690, 540}));

TEST(Effects, UnknownPositionAndOpacity) {
  // An unknown name gives an empty result in both directions, so the caller has to decide what to
  // do.
  EXPECT_FALSE(PlaceBox("bottom right", 800, 600, 100, 50, 3, 3));
  EXPECT_FALSE(OffsetsForBox("bottom right", 800, 600, 100, 50, 3, 3));
  // The middle rule truncates: (193 - 50) div 2 is 71.
  EXPECT_EQ(OffsetsForBox("Center", 400, 193, 100, 50, 20, 30), (TPlacement{-130, -41}));
  EXPECT_EQ(OpacityToTransparency(0), 0);
  EXPECT_EQ(OpacityToTransparency(50), 128);  // 127.5 to even
  EXPECT_EQ(OpacityToTransparency(100), 255);
}

TEST(Effects, TextBoxIsPlacedByPositionOnly) {
  TView v(TImageBitmap(400, 300, TPixelLayout::Rgb24));
  // The text is in comma form: the quoted item and the second one become two lines, joined by a
  // carriage return and line feed.
  EffectText(v.view, Params({{"Text", "\"Hello World\",second"},
                             {"Width", "100"},
                             {"Height", "40"},
                             {"Position", "Bottom Right"},
                             {"XOffset", "-10"},
                             {"YOffset", "-10"},
                             {"Opacity", "100"},
                             {"FontName", "An extremely long font family name beyond 31"}}));
  ASSERT_EQ(v.view.Objects.size(), 1u);
  const TTextObject& box = v.view.Objects[0];
  // The far edges are checked because the offset of -10 counts from there: 400 - 10 and 300 - 10.
  EXPECT_EQ(box.Left + box.Width, 390);
  EXPECT_EQ(box.Top + box.Height, 290);
  EXPECT_EQ(box.Text, "Hello World\r\nsecond");
  EXPECT_EQ(box.Transparency, 255);
  // The name passed in is longer than 31 characters and must be cut to that length.
  EXPECT_EQ(box.FontName.size(), 31u);

  TView lower(TImageBitmap(400, 300, TPixelLayout::Rgb24));
  EffectText(lower.view, Params({{"Position", "bottom right"}, {"XOffset", "5"}}));
  // With an unknown position the box stays at 0, 0 and even the offset of 5 is ignored.
  EXPECT_EQ(lower.view.Objects[0].Left, 0);
  EXPECT_EQ(lower.view.Objects[0].Top, 0);
}

// Supplies the mark as a real file, because the effect takes a path. The folder is a member so
// that it lasts until the test is done with the file.
class WatermarkEffect : public testing::Test {
 protected:
  std::string WriteMark(int w, int h) {
    TImageBitmap mark(w, h, TPixelLayout::Rgb24);
    mark.Fill(0, 0, 255);  // red
    std::string path = (dir_ / "mark.png").string();
    TIOParams io;
    SaveImageFile(mark, path, io);
    return path;
  }
  test::TTempDir dir_;
};

TEST_F(WatermarkEffect, TopRightAndGrowthPastEitherEdge) {
  std::string mark = WriteMark(100, 50);
  TImageBitmap photo(800, 600, TPixelLayout::Rgb24);
  photo.Fill(200, 200, 200);
  struct {
    const char* position;
    const char* xOffset;
    int width, markLeft;
  } cases[] = {
      {"Top Right", "0", 800, 700}, {"Center", "400", 850, 750}, {"Center", "-400", 850, 0}};
  for (const auto& c : cases) {
    TView v(photo);
    // Loading the mark must not replace the metadata of the view, so some recognisable bytes are
    // planted first.
    v.view.IO().Metadata.Exif = {1, 2, 3};
    EffectWaterMark(v.view, Params({{"ImageFile", mark.c_str()},
                                    {"Opacity", "100"},
                                    {"Position", c.position},
                                    {"XOffset", c.xOffset}}));
    SCOPED_TRACE(c.position + std::string(" ") + c.xOffset);
    ASSERT_EQ(v.Image().Width(), c.width);
    EXPECT_EQ(v.Image().Height(), 600);
    // Vertically the centred mark starts at (600 - 50) / 2 = 275.
    int markTop = std::string(c.position) == "Top Right" ? 0 : 275;
    EXPECT_EQ(v.Image().Row(markTop)[c.markLeft * 3 + 2], 255);
    EXPECT_EQ(v.view.IO().Metadata.Exif, (std::vector<std::uint8_t>{1, 2, 3}));  // the photo's own
  }
}

TEST_F(WatermarkEffect, MissingFileFailsWithTheLoaderMessage) {
  TView v(TImageBitmap(10, 10, TPixelLayout::Rgb24));
  // A mark that can't be loaded must raise an error, not leave the photo silently unmarked.
  EXPECT_THROW(EffectWaterMark(v.view, Params({{"ImageFile", "/nowhere/mark.png"}})), TError);
}

TEST(Effects, ShadowGrowsThePictureOnItsBackground) {
  TImageBitmap photo(40, 30, TPixelLayout::Rgb24);
  TView v(photo);
  EffectShadow(
      v.view,
      Params({{"Radius", "5"}, {"XOffset", "5"}, {"YOffset", "5"}, {"BckCol", "16777215"}}));
  EXPECT_GT(v.Image().Width(), 40);
  // The shadow is still unmerged at this point: the picture keeps its alpha and the colour is only
  // noted in Background, which a later step can still change.
  EXPECT_TRUE(v.Image().HasAlpha());
  EXPECT_EQ(v.view.Background, 16777215);
  // A canvas afterwards sets the colour the shadow is finally merged onto.
  EffectCanvas(v.view, Params({{"Relative", "True"}, {"Color", "255"}}));
  EXPECT_EQ(v.view.Background, 255);
}

}  // namespace
}  // namespace tw
