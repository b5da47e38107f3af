/*
 * Tests colours, selection masks, layout conversion, undo and the frames through which operations
 * edit a view's picture. An edit calls BeginProcessing, which checks the layout, saves an undo
 * state and hands out a bitmap, then changes that bitmap and calls EndProcessing to finish. With a
 * selection the frame holds a separate bitmap whose selected pixels are put back at the end;
 * without one it is the view's own bitmap. The tests follow this order and then read the view to
 * see what arrived.
 */
#include <gtest/gtest.h>

#include "imageio/PixelBits.h"
#include "imageops/Color.h"
#include "imageops/ImageView.h"
#include "imageops/PixelProcessor.h"
#include "imageops/SelectionMask.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using test::MakePattern;

TEST(Color, ResolvesSystemColoursAndSplitsChannels) {
  EXPECT_EQ(ResolveColor(clBtnFace), 0xF0F0F0);
  // A top byte of FF marks a system colour, with its index in the low bits; values without it, as
  // in the next check, pass unchanged.
  EXPECT_EQ(ResolveColor(static_cast<TColor>(0xFF000005)), clWhite);  // window
  EXPECT_EQ(ResolveColor(0x123456), 0x123456);
  // A TColor has red in its lowest byte while TRGBTriple lists blue first, so 0x0000FF puts its
  // 255 in the last place.
  EXPECT_EQ(ColorToRGBTriple(0x0000FF), (TRGBTriple{0, 0, 255}));
  EXPECT_EQ(ColorToRGBTriple(0x563412), (TRGBTriple{0x56, 0x34, 0x12}));
  EXPECT_EQ(ColorToRGBTriple(clBtnFace), (TRGBTriple{240, 240, 240}));
}

TEST(SelectionMask, RectangleNormalisesCornersAndEllipseIsInscribed) {
  // The corners come in the wrong order and must be sorted on each axis. Both edges belong to the
  // selection, so 5,7 is still inside.
  TSelectionMask rect = TSelectionMask::Rectangle(5, 7, 2, 3);
  EXPECT_EQ(rect.X1, 2);
  EXPECT_EQ(rect.Y2, 7);
  EXPECT_TRUE(rect.IsSelected(2, 3));
  EXPECT_TRUE(rect.IsSelected(5, 7));
  EXPECT_FALSE(rect.IsSelected(6, 7));

  // The centre lies between pixels at 19.5, 24.5, so rows 24 and 25 both touch the ends of the
  // long axis. Corner 10,20 is 9.5 of 10 and 4.5 of 5 away, and 0.90 + 0.81 is above 1, so it is
  // outside.
  TSelectionMask ellipse = TSelectionMask::Ellipse(10, 20, 29, 29);  // 20 x 10
  EXPECT_TRUE(ellipse.IsSelected(19, 24));
  EXPECT_TRUE(ellipse.IsSelected(10, 24));  // ends of the long axis
  EXPECT_TRUE(ellipse.IsSelected(29, 25));
  EXPECT_TRUE(ellipse.IsSelected(19, 20));   // ends of the short axis
  EXPECT_FALSE(ellipse.IsSelected(10, 20));  // corners
  EXPECT_FALSE(ellipse.IsSelected(29, 29));
  EXPECT_FALSE(ellipse.IsSelected(30, 25));
  // A single pixel is the smallest ellipse and must not come out empty.
  EXPECT_TRUE(TSelectionMask::Ellipse(3, 3, 3, 3).IsSelected(3, 3));
  EXPECT_TRUE(TSelectionMask().IsEmpty());
}

// The expected return value and the layout afterwards are separate, since a refused conversion
// must leave the old layout in place.
struct TLayoutCase {
  TPixelLayout from;
  TLayoutSet allowed;
  bool converts;
  TPixelLayout to;
};

class EnsureLayoutCases : public testing::TestWithParam<TLayoutCase> {};

TEST_P(EnsureLayoutCases, ConvertsToFirstAllowedPreference) {
  const TLayoutCase& c = GetParam();
  TImageView view;
  view.Bitmap() = MakePattern(11, 3, c.from);
  // One marked alpha value shows whether the alpha plane survives the conversion.
  view.Bitmap().Alpha().Row(1)[4] = 77;
  TImageBitmap before = view.Bitmap();
  ASSERT_EQ(view.Proc().EnsureLayout(c.allowed), c.converts);
  const TImageBitmap& after = view.Bitmap();
  ASSERT_EQ(after.Layout(), c.to);
  ASSERT_TRUE(after.HasAlpha());
  EXPECT_EQ(after.AlphaPlane()->Row(1)[4], 77);
  if (c.to == c.from) {
    EXPECT_TRUE(after.SameContent(before));
    return;
  }
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 11; ++x) {
      // A set bit becomes 255 and a clear one 0, while a gray value is taken as it is. Every
      // colour channel must then hold this same value.
      int expected =
          c.from == TPixelLayout::Bits1 ? GetBit(before.Row(y).data(), x) * 255 : before.Row(y)[x];
      int channels = c.to == TPixelLayout::Rgb24 ? 3 : 1;
      for (int ch = 0; ch < channels; ++ch)
        ASSERT_EQ(after.Row(y)[channels * x + ch], expected) << x << "," << y;
    }
}

// Bits1 with both Rgb24 and Gray8 allowed becomes Gray8, although Rgb24 is written first: the
// order in the braces does not decide. An empty set accepts the layout as it is, and colour is not
// reduced to gray, so the last case returns false.
INSTANTIATE_TEST_SUITE_P(
    Table, EnsureLayoutCases,
    testing::Values(
        TLayoutCase{TPixelLayout::Bits1, {TPixelLayout::Rgb24}, true, TPixelLayout::Rgb24},
        TLayoutCase{TPixelLayout::Bits1,
                    {TPixelLayout::Rgb24, TPixelLayout::Gray8},
                    true,
                    TPixelLayout::Gray8},
        TLayoutCase{TPixelLayout::Gray8, {TPixelLayout::Rgb24}, true, TPixelLayout::Rgb24},
        TLayoutCase{TPixelLayout::Bits1, {}, true, TPixelLayout::Bits1},
        TLayoutCase{TPixelLayout::Rgb24, {TPixelLayout::Gray8}, false, TPixelLayout::Rgb24}),
    [](const testing::TestParamInfo<TLayoutCase>& info) {
      return "Case" + std::to_string(info.index);
    });

// With automatic conversion off, a layout that does not fit is refused instead of changed.
TEST(EnsureLayout, FailsWithoutAutoConvert) {
  TImageView view;
  view.Bitmap() = MakePattern(4, 4, TPixelLayout::Bits1);
  view.Proc().AutoConvertFormat = false;
  EXPECT_FALSE(view.Proc().EnsureLayout({TPixelLayout::Rgb24}));
  EXPECT_EQ(view.Bitmap().Layout(), TPixelLayout::Bits1);
}

// Sets every pixel of the image to a value that records the step.
void Step(TPixelProcessor& proc, int step) {
  TProcessingFrame frame = proc.BeginProcessing({TPixelLayout::Rgb24}, "Step");
  ASSERT_TRUE(frame.Ok);
  // The step goes into the blue channel, which is byte 0 of each pixel, so Row(0)[0] tells which
  // step the picture is at.
  frame.Bitmap->Fill(static_cast<std::uint8_t>(step), 0, 0);
  proc.EndProcessing(frame);
}

TEST(Undo, LimitKeepsNewestAndIndexCountsFromNewest) {
  TImageView view;
  view.Bitmap().Allocate(3, 2, TPixelLayout::Rgb24);
  TPixelProcessor& proc = view.Proc();
  proc.SetUndoLimit(10);
  // Each step saves the state before it, so the eleven states hold 0 to 10 in blue. The limit of
  // ten drops the oldest, 0.
  for (int step = 1; step <= 11; ++step) Step(proc, step);
  ASSERT_EQ(proc.UndoCount(), 10);
  EXPECT_EQ(proc.UndoCaption(0), "Step");

  proc.Undo(0);  // the state before the last step
  EXPECT_EQ(view.Bitmap().Row(0)[0], 10);
  // Undo restores a state without removing it from the list; ClearUndo does the removing.
  EXPECT_EQ(proc.UndoCount(), 10);
  // Dropping the newest shifts every index down by one, so the nine left are 0 to 8 and index 8
  // holds blue 1.
  proc.ClearUndo(0);
  EXPECT_EQ(proc.UndoCount(), 9);
  proc.Undo(8);  // the oldest kept: before step 2
  EXPECT_EQ(view.Bitmap().Row(0)[0], 1);
  proc.Undo(9);  // out of range: nothing
  EXPECT_EQ(view.Bitmap().Row(0)[0], 1);
  proc.ClearAllUndo();
  EXPECT_EQ(proc.UndoCount(), 0);
}

TEST(Undo, RestoresAlphaAndSkipsTinyImages) {
  TImageView view;
  TPixelProcessor& proc = view.Proc();
  // A limit of 0 is raised to 1, so one state can still be kept.
  proc.SetUndoLimit(0);
  EXPECT_EQ(proc.UndoLimit(), 1);
  // A picture one pixel wide is too small to be saved, and SaveUndo then adds no entry.
  view.Bitmap().Allocate(1, 5, TPixelLayout::Rgb24);
  proc.SaveUndo("tiny");
  EXPECT_EQ(proc.UndoCount(), 0);

  view.Bitmap() = MakePattern(4, 4, TPixelLayout::Rgb24);
  view.Bitmap().Alpha().Row(2)[3] = 9;
  TImageBitmap before = view.Bitmap();
  proc.SaveUndo("keep");
  // Alpha and colour are both changed, so restoring only one of them would fail the comparison.
  view.Bitmap().Alpha().Row(2)[3] = 200;
  view.Bitmap().Row(0)[0] ^= 1;
  proc.Undo(0);
  EXPECT_TRUE(view.Bitmap().SameContent(before));
}

TEST(Frame, EllipticalSelectionChangesOnlyPixelsInside) {
  TImageView view;
  view.Bitmap() = MakePattern(40, 30, TPixelLayout::Rgb24, 7);
  // Calling Alpha creates the plane; the final check expects 255 in it outside the selection.
  view.Bitmap().Alpha();
  TImageBitmap before = view.Bitmap();
  // Columns 5 to 24 and rows 4 to 19 are inclusive, which gives the 20 x 16 frame checked below.
  // The frame's X2 and Y2 are exclusive bounds within its own bitmap.
  view.Selection = TSelectionMask::Ellipse(5, 4, 24, 19);
  int changes = 0;
  view.OnChange = [&] { ++changes; };

  TPixelProcessor& proc = view.Proc();
  TProcessingFrame frame = proc.BeginProcessing({}, "Invert");
  ASSERT_TRUE(frame.Ok);
  ASSERT_NE(frame.Bitmap, &view.Bitmap());
  EXPECT_EQ(frame.X2, 20);
  EXPECT_EQ(frame.Y2, 16);
  ASSERT_TRUE(frame.Bitmap->HasAlpha());
  for (int y = frame.Y1; y < frame.Y2; ++y) {
    // The whole rectangle is changed, corners outside the ellipse included, so only the mask in
    // EndProcessing can keep those pixels as they were.
    for (auto& byte : frame.Bitmap->Row(y)) byte = static_cast<std::uint8_t>(~byte);
    for (auto& byte : frame.Bitmap->Alpha().Row(y)) byte = 0;
  }
  proc.EndProcessing(frame);
  EXPECT_EQ(changes, 1);

  const TImageBitmap& after = view.Bitmap();
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      bool inside = view.Selection->IsSelected(x, y);
      for (int c = 0; c < 3; ++c) {
        // Inverting a byte with ~ is the same as 255 - old.
        int old = before.Row(y)[3 * x + c];
        ASSERT_EQ(after.Row(y)[3 * x + c], inside ? 255 - old : old) << x << "," << y;
      }
      ASSERT_EQ(after.AlphaPlane()->Row(y)[x], inside ? 0 : 255);
    }
}

TEST(Frame, WholeImageWithoutSelectionAndRefusedLayout) {
  TImageView view;
  view.Bitmap() = MakePattern(6, 5, TPixelLayout::Rgb24);
  TPixelProcessor& proc = view.Proc();
  TProcessingFrame frame = proc.BeginProcessing({TPixelLayout::Rgb24}, "x");
  ASSERT_TRUE(frame.Ok);
  // With no selection the frame points straight at the view's bitmap, so edits take effect at once
  // and no mask is needed.
  EXPECT_EQ(frame.Bitmap, &view.Bitmap());
  EXPECT_EQ(frame.Mask, nullptr);
  EXPECT_EQ(frame.X2, 6);
  EXPECT_EQ(frame.Y2, 5);
  proc.EndProcessing(frame);

  // Rgb24 cannot be turned into Bits1 here, so the frame comes back with Ok false and is not to be
  // edited.
  EXPECT_FALSE(proc.BeginProcessing({TPixelLayout::Bits1}, "y").Ok);
}

TEST(ImageView, BackgroundIsSharedWithProcessorAndLayersAdd) {
  TImageView view;
  EXPECT_EQ(view.Proc().Background(), clBtnFace);
  view.Proc().SetBackground(clWhite);
  EXPECT_EQ(view.Background, clWhite);
  EXPECT_EQ(view.Layers().size(), 1u);
  // AddLayer returns the index of the new layer and also makes it the current one.
  EXPECT_EQ(view.AddLayer(), 1);
  EXPECT_EQ(view.CurrentLayer(), 1);
  EXPECT_EQ(view.Layers()[1].Transparency, 255);
}

}  // namespace
}  // namespace tw
