/*
 * Draws text objects onto small pictures and judges the result from the pixels alone. Captions
 * start from one common box, a test changes a few fields, and the drawing goes through a fresh
 * view, so the source picture stays as it was. The outcome is then reduced to ink (bounding box,
 * pixel count, centre, darkest channel) or compared with a second drawing as a whole. Comparing
 * two drawings avoids stored reference pictures, while numeric limits leave room for antialiasing
 * and font differences. The last part feeds extreme field values and draws from several threads at
 * once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "imageops/ImageView.h"
#include "imageops/Text.h"
#include "tests/imageops/PixelOpsTestSupport.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using test::PixelAt;
using test::Uniform;

// Triples are written blue, green, red, so {0, 0, 255} is red. White reads the same either way,
// but the other literals below depend on that order.
constexpr TRGBTriple kWhite{255, 255, 255};

// A caption in a box over most of a 240 × 120 picture.
TTextObject Caption(std::string text, int fontHeight = -24) {
  TTextObject object;
  object.Text = std::move(text);
  object.FontHeight = fontHeight;
  object.Left = 20;
  object.Top = 10;
  object.Width = 200;
  object.Height = 100;
  return object;
}

// Works on a copy held by the view, so callers can reuse one picture for several drawings and
// compare the results with the untouched original.
TImageBitmap Drawn(const TImageBitmap& picture, const std::vector<TTextObject>& objects) {
  TVectorView view;
  view.Bitmap() = picture;
  view.Objects = objects;
  DrawVectorObjects(view);
  return view.Bitmap();
}

TImageBitmap DrawnOnWhite(const TTextObject& object, int width = 240, int height = 120) {
  return Drawn(Uniform(width, height, kWhite), {object});
}

// Where a drawing changed a uniform picture: the bounding box of the changed pixels,
// their count and their centre.
struct TInk {
  // The start values are inverted so that the first changed pixel sets all four edges. Without ink
  // the box stays inverted, so differences between edges mean something only when Count is above
  // zero.
  int X1 = INT_MAX, Y1 = INT_MAX, X2 = INT_MIN, Y2 = INT_MIN;  // inclusive
  long Count = 0;
  double CentreX = 0, CentreY = 0;
  int Darkest = 255;  // lowest channel value
};

// The ink of rows [firstRow, endRow) (all rows by default).
TInk InkOf(const TImageBitmap& drawn, TRGBTriple background = kWhite, int firstRow = 0,
           int endRow = INT_MAX) {
  TInk ink;
  for (int y = firstRow; y < std::min(endRow, drawn.Height()); ++y)
    for (int x = 0; x < drawn.Width(); ++x) {
      const TRGBTriple p = PixelAt(drawn, x, y);
      if (p == background) continue;
      ink.X1 = std::min(ink.X1, x);
      ink.X2 = std::max(ink.X2, x);
      ink.Y1 = std::min(ink.Y1, y);
      ink.Y2 = std::max(ink.Y2, y);
      ++ink.Count;
      ink.CentreX += x;
      ink.CentreY += y;
      ink.Darkest = std::min({ink.Darkest, int(p.r), int(p.g), int(p.b)});
    }
  // Skipping the division for an empty drawing keeps the centre at 0 instead of dividing by zero.
  if (ink.Count) {
    ink.CentreX /= ink.Count;
    ink.CentreY /= ink.Count;
  }
  return ink;
}

TEST(Text, DrawsOpaqueAntialiasedInkInThePenColour) {
  TTextObject object = Caption("Hello", -40);
  // Pen colours hold red in the lowest byte, so 0x0000FF is red, 0x00FF00 green and 0xFF0000 blue.
  object.PenColor = 0x0000FF;  // red
  const TImageBitmap drawn = DrawnOnWhite(object);
  int fullRed = 0, partial = 0, other = 0;
  for (int y = 0; y < drawn.Height(); ++y)
    for (int x = 0; x < drawn.Width(); ++x) {
      const TRGBTriple p = PixelAt(drawn, x, y);
      if (p == kWhite) continue;
      // Blending white towards red lowers green and blue equally and leaves red at 255. A pixel
      // that breaks this pattern lands in the third count, which must stay zero.
      if (p == TRGBTriple{0, 0, 255})
        ++fullRed;
      else if (p.r == 255 && p.g == p.b)
        ++partial;  // an edge pixel: white blended towards red
      else
        ++other;
    }
  EXPECT_GT(fullRed, 200);
  EXPECT_GT(partial, 50);
  EXPECT_EQ(other, 0);
}

TEST(Text, InkStaysInsideTheBox) {
  // More text than the box holds, in a box reaching past the picture's left edge: the
  // second line is cut through its letters by the bottom of the box.
  TTextObject object = Caption("Wrapping words overflow the box on every side", -40);
  // The box spans columns -15 to 114, of which 0 to 114 are in the picture, and rows 30 to 99.
  object.Left = -15;
  object.Top = 30;
  object.Width = 130;
  object.Height = 70;
  const TInk ink = InkOf(DrawnOnWhite(object));
  ASSERT_GT(ink.Count, 0);
  // Exact equality shows that letters are cut at the picture's edge rather than moved right to
  // fit. Likewise the last ink row must be 99, the last row of the box, so a line that fits only
  // partly is clipped and not dropped.
  EXPECT_EQ(ink.X1, 0);
  EXPECT_LE(ink.X2, object.Left + object.Width - 1);
  EXPECT_GE(ink.Y1, object.Top);
  EXPECT_EQ(ink.Y2, object.Top + object.Height - 1);
}

TEST(Text, LongLinesWrapAtTheBoxWidth) {
  TTextObject oneLine = Caption("one two three", -20);
  TTextObject wrapped = oneLine;
  // The box now ends at column 79, too narrow for the three words side by side.
  wrapped.Width = 60;
  const TInk wide = InkOf(DrawnOnWhite(oneLine));
  const TInk narrow = InkOf(DrawnOnWhite(wrapped));
  EXPECT_LE(narrow.X2, wrapped.Left + wrapped.Width - 1);
  EXPECT_GT(narrow.Y2 - narrow.Y1, 2 * (wide.Y2 - wide.Y1));
  // The same letters are drawn, only on more lines.
  EXPECT_NEAR(narrow.Count, wide.Count, wide.Count / 10);
}

TEST(Text, AWordWiderThanTheBoxBreaksInside) {
  TTextObject object = Caption("Unbreakableword", -20);
  // There is no space to wrap at, so the break has to fall between letters for the ink to end by
  // column 69.
  object.Width = 50;
  const TInk ink = InkOf(DrawnOnWhite(object));
  EXPECT_LE(ink.X2, object.Left + object.Width - 1);
  EXPECT_GT(ink.Y2 - ink.Y1, 40);  // at least three lines of 20-pixel letters
}

TEST(Text, LineBreaksOfEitherKindStartNewLines) {
  // The "\r\n" pair must count as one break; if it counted as two, an empty line would push
  // "Bottom" down and the pictures would differ.
  const TImageBitmap crlf = DrawnOnWhite(Caption("Top\r\nBottom", -20));
  EXPECT_TRUE(DrawnOnWhite(Caption("Top\nBottom", -20)).SameContent(crlf));
  const TInk two = InkOf(crlf);
  const TInk one = InkOf(DrawnOnWhite(Caption("Top Bottom", -20)));
  // "Top" has a descender and "Bottom" has none, so the ink grows by one line distance less that
  // descender. The margin of 15 is therefore kept below the 20-pixel character height.
  EXPECT_GT(two.Y2 - two.Y1, one.Y2 - one.Y1 + 15);
}

struct TAlignmentCase {
  int Alignment;
  // Refers to the short first line only; the long second line is checked through its edges.
  double ExpectedCentre;  // of the ink, in pixels from the box's left edge
};

class TextAlignment : public testing::TestWithParam<TAlignmentCase> {};

TEST_P(TextAlignment, PlacesEachLineInsideTheBox) {
  // Two lines of different widths: each is aligned on its own.
  TTextObject object = Caption("Mm\r\nMmMmMm", -20);
  object.Alignment = GetParam().Alignment;
  const TImageBitmap drawn = DrawnOnWhite(object);
  const TInk ink = InkOf(drawn);
  // Rows 0 to 31 take in the first line, which starts at row 10. Measuring it separately shows
  // that the short line is aligned by its own width and not carried along with the longer one.
  const TInk firstLine = InkOf(drawn, kWhite, 0, object.Top + 22);
  const double boxLeft = object.Left;
  EXPECT_NEAR(firstLine.CentreX - boxLeft, GetParam().ExpectedCentre, 20);
  EXPECT_GE(ink.X1, object.Left);
  EXPECT_LE(ink.X2, object.Left + object.Width - 1);
  // These limits use the ink of both lines. Left alignment must start by column 23, right
  // alignment must reach column 216 of a box ending at 219, and centred ink must have its middle
  // within 3 pixels of the box's middle.
  switch (object.Alignment) {
    case 0:
      EXPECT_LE(ink.X1, object.Left + 3);
      break;
    case 1:
      EXPECT_GE(ink.X2, object.Left + object.Width - 4);
      break;
    default:
      EXPECT_NEAR((ink.X1 + ink.X2) / 2.0 - boxLeft, 100, 3);
  }
}

// Alignment 0 is left, 1 right and 2 centre. In the 200-pixel box 185 is 15 mirrored, and 100 is
// the middle.
INSTANTIATE_TEST_SUITE_P(LeftRightCentre, TextAlignment,
                         testing::Values(TAlignmentCase{0, 15}, TAlignmentCase{1, 185},
                                         TAlignmentCase{2, 100}));

TEST(Text, FontFamilyUsedNamesTheFaceDrawn) {
  const std::string fallback = FontFamilyUsed("");
  EXPECT_FALSE(fallback.empty());
  // An unknown family reports the fallback's name, and asking for that name gives it back, so the
  // returned name can itself be used as a request.
  EXPECT_EQ(FontFamilyUsed("No Such Family Anywhere"), fallback);
  EXPECT_EQ(FontFamilyUsed(fallback), fallback);
}

TEST(Text, CharacterHeightSetsTheLetterSize) {
  // Capitals are about 0.73 em high in the default sans face.
  for (int em : {10, 20, 40, 80}) {
    const TInk ink = InkOf(DrawnOnWhite(Caption("H", -em), 240, 120));
    // The tolerance grows with the size and adds a pixel for antialiased edges. For 40 the
    // expected height is 29.2 pixels, give or take 3.
    EXPECT_NEAR(ink.Y2 - ink.Y1 + 1, 0.73 * em, 0.05 * em + 1) << "character height " << em;
  }
}

TEST(Text, CellHeightIsTheLineDistance) {
  for (int cell : {15, 24, 40}) {
    const TImageBitmap drawn = DrawnOnWhite(Caption("H\r\nH", cell), 240, 120);
    // The first line's cell starts at the box top, row 10, so row 10 + cell is where the second
    // begins. With a cell of 24 the split is at row 34. Both lines hold the same letter, so the
    // distance between their top ink rows is exactly the line distance.
    const TInk first = InkOf(drawn, kWhite, 0, 10 + cell);
    const TInk second = InkOf(drawn, kWhite, 10 + cell);
    ASSERT_GT(second.Count, 0) << "cell height " << cell;
    EXPECT_EQ(second.Y1 - first.Y1, cell);
    // A cell is taller than the letters in it, by about a sixth.
    EXPECT_LT(first.Y2 - first.Y1 + 1, cell);
  }
}

TEST(Text, TallerFontHeightGivesTallerInk) {
  int previous = 0;
  // Zero selects the default size, which is smaller than a 20-pixel cell, so it has to come first
  // for the heights to rise. "Hg" covers both a capital and a descender.
  for (int height : {0, 20, 40, 60}) {
    const TInk ink = InkOf(DrawnOnWhite(Caption("Hg", height)));
    EXPECT_GT(ink.Y2 - ink.Y1, previous) << "font height " << height;
    previous = ink.Y2 - ink.Y1;
  }
}

TEST(Text, DefaultHeightIsThirteenPixelCharacters) {
  EXPECT_TRUE(
      DrawnOnWhite(Caption("Default", 0)).SameContent(DrawnOnWhite(Caption("Default", -13))));
}

// Transparency acts as opacity: 0 draws nothing, 255 is solid, and 400 must behave like 255. At
// 128 solid black on white gives 255 − 128 = 127.
struct TOpacityCase {
  int Transparency;
  int DarkestLow, DarkestHigh;  // the darkest channel of black text on white
};

class TextOpacity : public testing::TestWithParam<TOpacityCase> {};

TEST_P(TextOpacity, ScalesTheCoverage) {
  // Letters this large have strokes wide enough to contain fully covered pixels, and only those
  // reach the darkest value the case names.
  TTextObject object = Caption("HIM", -60);
  object.Transparency = GetParam().Transparency;
  const TImageBitmap drawn = DrawnOnWhite(object);
  const TInk ink = InkOf(drawn);
  if (GetParam().Transparency == 0) {
    EXPECT_EQ(ink.Count, 0);
    return;
  }
  EXPECT_GE(ink.Darkest, GetParam().DarkestLow);
  EXPECT_LE(ink.Darkest, GetParam().DarkestHigh);
}

// Fully covered pixels get 255 − round(255 × t / 255) = 255 − t.
INSTANTIATE_TEST_SUITE_P(Transparencies, TextOpacity,
                         testing::Values(TOpacityCase{0, 255, 255}, TOpacityCase{128, 127, 127},
                                         TOpacityCase{255, 0, 0}, TOpacityCase{400, 0, 0}));

TEST(Text, HalfOpacityBlendsHalfWay) {
  // Blue text on a mid-grey picture: every changed pixel lies between the two colours,
  // the most covered exactly half-way.
  TTextObject object = Caption("HIM", -60);
  object.PenColor = 0xFF0000;  // blue
  object.Transparency = 128;
  const TRGBTriple grey{100, 100, 100};
  const TImageBitmap drawn = Drawn(Uniform(240, 120, grey), {object});
  int halfWay = 0;
  for (int y = 0; y < drawn.Height(); ++y)
    for (int x = 0; x < drawn.Width(); ++x) {
      const TRGBTriple p = PixelAt(drawn, x, y);
      ASSERT_GE(p.b, 100);
      ASSERT_LE(p.b, 100 + 78);
      ASSERT_LE(p.r, 100);
      ASSERT_GE(p.r, 50);
      // Half-way is 128 / 255 of the distance: blue goes from 100 to 100 + 155 × 128 / 255 ≈ 178,
      // red and green from 100 to 100 − 100 × 128 / 255 ≈ 50. These are also the outer limits
      // asserted above.
      if (p == TRGBTriple{178, 50, 50}) ++halfWay;
    }
  EXPECT_GT(halfWay, 200);
}

TEST(Text, SoftShadowAddsDarkPixelsDownRight) {
  // White text on white shows only its shadow.
  TTextObject object = Caption("HIM", -40);
  object.PenColor = clWhite;
  object.SoftShadow = true;
  object.ShadowRadius = 1.0;
  object.ShadowOffsetX = 3;
  object.ShadowOffsetY = 4;
  const TInk shadow = InkOf(DrawnOnWhite(object));
  // White letters cannot be measured on white, so the same caption is drawn again in black without
  // a shadow to find where the letters are.
  object.PenColor = clBlack;
  object.SoftShadow = false;
  const TInk text = InkOf(DrawnOnWhite(object));
  ASSERT_GT(shadow.Count, text.Count / 2);
  // The text hides the part of the shadow under it, so what shows lies at least the
  // offset down and right, plus a little.
  EXPECT_GT(shadow.CentreX - text.CentreX, 3);
  EXPECT_LT(shadow.CentreX - text.CentreX, 6);
  EXPECT_GT(shadow.CentreY - text.CentreY, 4);
  EXPECT_LT(shadow.CentreY - text.CentreY, 7);
  // The hidden part does not affect the outer edges: the shadow must end at least 3 columns and 4
  // rows beyond the text, the full offsets.
  EXPECT_GT(shadow.X2, text.X2 + 2);
  EXPECT_GT(shadow.Y2, text.Y2 + 3);
  EXPECT_LT(shadow.Darkest, 64);
}

TEST(Text, ShadowLiesUnderTheText) {
  TTextObject object = Caption("HIM", -40);
  // Serves as a mask: a pixel that is pure black here is fully covered by a letter. It works for
  // the other two drawings because only colour and shadow change, not the layout.
  const TImageBitmap plain = DrawnOnWhite(object);
  object.PenColor = 0x00FF00;  // green, so that black shadow shows beside it
  object.SoftShadow = true;
  const TImageBitmap shadowed = DrawnOnWhite(object);
  object.SoftShadow = false;
  const TImageBitmap green = DrawnOnWhite(object);
  int differentUnderText = 0;
  for (int y = 0; y < plain.Height(); ++y)
    for (int x = 0; x < plain.Width(); ++x)
      if (PixelAt(plain, x, y) == TRGBTriple{0, 0, 0} &&
          !(PixelAt(shadowed, x, y) == PixelAt(green, x, y)))
        ++differentUnderText;
  EXPECT_EQ(differentUnderText, 0);  // fully covered text pixels hide the shadow
}

TEST(Text, UnknownFontNamesFallBackToTheDefaultFace) {
  const TImageBitmap fallback = DrawnOnWhite(Caption("Fallback"));
  // Two blank pictures would compare equal, so ink is required before the comparison below counts
  // for anything.
  EXPECT_GT(InkOf(fallback).Count, 100);
  TTextObject unknown = Caption("Fallback");
  unknown.FontName = "No Such Font Family 4711";
  EXPECT_TRUE(DrawnOnWhite(unknown).SameContent(fallback));
  // Which face stands in for this name depends on the installed fonts, so only the presence of ink
  // is checked.
  unknown.FontName = "Tahoma";
  EXPECT_GT(InkOf(DrawnOnWhite(unknown)).Count, 100);
}

// Relies on both families being available. If both names fell back to the default face, the
// pictures would be the same.
TEST(Text, NamedFontIsUsed) {
  TTextObject sans = Caption("Serif or not", -30);
  sans.FontName = "DejaVu Sans";
  TTextObject serif = sans;
  serif.FontName = "DejaVu Serif";
  EXPECT_FALSE(DrawnOnWhite(serif).SameContent(DrawnOnWhite(sans)));
}

TEST(Text, OtherScriptsAreShapedAndDrawn) {
  for (const char* text :
       {"\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1",
        "\xD0\x9C\xD0\xB8\xD1\x80"}) {
    TTextObject object = Caption(text);
    // Right alignment allows a check of placement without knowing the word's width: the ink must
    // reach column 214 or later in a box ending at 219.
    object.Alignment = 1;
    const TInk ink = InkOf(DrawnOnWhite(object));
    EXPECT_GT(ink.Count, 50) << text;
    EXPECT_GE(ink.X2, object.Left + object.Width - 6) << text;
  }
}

struct TBidiCase {
  const char* Text;      // a right-to-left paragraph with a left-to-right part
  const char* LeftPart;  // what must show at its left end, reading left to right
};

class TextDirections : public testing::TestWithParam<TBidiCase> {};

// The left-to-right part comes last in the string yet has to appear leftmost. Drawn alone it
// serves as the reference, so reversed letters or digits, or a shifted start, show up as differing
// pixels.
TEST_P(TextDirections, LeftToRightPartsKeepTheirOrderInRightToLeftText) {
  TTextObject mixed = Caption(GetParam().Text);
  TTextObject alone = Caption(GetParam().LeftPart);
  const TImageBitmap mixedDrawn = DrawnOnWhite(mixed);
  const TImageBitmap aloneDrawn = DrawnOnWhite(alone);
  const TInk ink = InkOf(aloneDrawn);
  ASSERT_GT(ink.Count, 0);
  EXPECT_GT(InkOf(mixedDrawn).X2, ink.X2 + 20);  // the right-to-left word beside it
  // The comparison stops at the reference's last ink column, since the mixed drawing continues
  // there with the other word. Asserting instead of expecting ends the test at the first
  // difference.
  for (int y = 0; y < aloneDrawn.Height(); ++y)
    for (int x = 0; x <= ink.X2; ++x)
      ASSERT_EQ(PixelAt(mixedDrawn, x, y), PixelAt(aloneDrawn, x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Mixed, TextDirections,
    testing::Values(TBidiCase{"\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 Hello", "Hello"},
                    TBidiCase{"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 2024", "2024"}));

TEST(Text, KerningPullsPairsTogether) {
  // "AV" is a kerned pair in the default face: its ink is narrower than "AA"'s would suggest.
  const TInk av = InkOf(DrawnOnWhite(Caption("AVAVAVAV", -30)));
  const TInk ah = InkOf(DrawnOnWhite(Caption("AHAHAHAH", -30)));
  EXPECT_LT(av.X2 - av.X1, ah.X2 - ah.X1);
}

TEST(Text, NothingToDrawLeavesThePictureAlone) {
  const TImageBitmap picture = test::MakePattern(64, 48, TPixelLayout::Rgb24);
  // Each of the four captions has one reason of its own to draw nothing: no text, no width, no
  // height or no opacity. The patterned picture would reveal a stray write that a white one could
  // hide.
  std::vector<TTextObject> nothing(4, Caption("Text"));
  nothing[0].Text.clear();
  nothing[1].Width = 0;
  nothing[2].Height = 0;
  nothing[3].Transparency = 0;
  EXPECT_TRUE(Drawn(picture, nothing).SameContent(picture));
  EXPECT_TRUE(Drawn(picture, {}).SameContent(picture));
}

TEST(Text, OnlyLinesBreaksDrawNothing) {
  const TImageBitmap picture = Uniform(64, 48, kWhite);
  EXPECT_TRUE(Drawn(picture, {Caption("\r\n\r\n  ")}).SameContent(picture));
}

TEST(Text, OtherLayoutsBecomeTwentyFourBit) {
  // White is white in both layouts, so after conversion the result must equal the drawing on a
  // 24-bit white picture exactly.
  for (TPixelLayout layout : {TPixelLayout::Bits1, TPixelLayout::Gray8}) {
    TImageBitmap picture(240, 120, layout);
    picture.Fill(255, 255, 255);
    const TImageBitmap drawn = Drawn(picture, {Caption("Gray")});
    ASSERT_EQ(drawn.Layout(), TPixelLayout::Rgb24);
    EXPECT_TRUE(drawn.SameContent(DrawnOnWhite(Caption("Gray"))));
  }
  // A picture that nothing is drawn on keeps its layout.
  TImageBitmap bilevel(20, 20, TPixelLayout::Bits1);
  EXPECT_EQ(Drawn(bilevel, {Caption("")}).Layout(), TPixelLayout::Bits1);
}

class TextOutOfRange : public testing::TestWithParam<TTextObject> {};

// Passing means that the call returns and the picture keeps its size. Whether anything is drawn is
// left open, since many of these boxes barely touch the picture or miss it.
TEST_P(TextOutOfRange, NeitherCrashesNorGrows) {
  const TImageBitmap picture = Uniform(50, 40, kWhite);
  const TImageBitmap drawn = Drawn(picture, {GetParam()});
  EXPECT_EQ(drawn.Width(), 50);
  EXPECT_EQ(drawn.Height(), 40);
}

// Starts from a valid two-line caption with the shadow on, so an extreme value also reaches line
// layout and the shadow. It takes a plain function pointer, so the lambdas passed in cannot
// capture anything.
TTextObject With(void (*change)(TTextObject&)) {
  TTextObject object = Caption("Out of range\r\nsecond line");
  object.SoftShadow = true;
  change(object);
  return object;
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, TextOutOfRange,
    testing::Values(With([](TTextObject& o) { o.Left = INT_MAX - 5; }), With([](TTextObject& o) {
                      o.Left = INT_MIN;
                      o.Top = INT_MIN;
                    }),
                    With([](TTextObject& o) {
                      // The right edge, −1000000 + INT_MAX, still fits an int, and the picture
                      // lies inside the box, so this huge box really is drawn into.
                      o.Left = -1000000;
                      o.Width = INT_MAX;
                      o.Height = INT_MAX;
                    }),
                    With([](TTextObject& o) {
                      o.Left = 0;
                      o.Top = 0;
                      o.Width = INT_MAX;
                      o.Height = INT_MAX;
                    }),
                    With([](TTextObject& o) { o.Top = 39; }), With([](TTextObject& o) {
                      // INT_MIN has no positive counterpart in an int, so the character height
                      // cannot be found by a plain int negation.
                      o.FontHeight = INT_MIN;
                      o.Left = 0;
                      o.Top = 0;
                    }),
                    With([](TTextObject& o) {
                      o.FontHeight = INT_MAX;
                      o.Left = -5;
                      o.Top = -5;
                    }),
                    With([](TTextObject& o) {
                      // Letters vastly larger than the 50 × 40 picture, which lies deep inside the
                      // box.
                      o.FontHeight = -100000;
                      o.Left = -30000;
                      o.Top = -30000;
                      o.Width = 60000;
                      o.Height = 60000;
                    }),
                    With([](TTextObject& o) {
                      // Adding such offsets to a text position can leave the int range, upwards
                      // for X and downwards for Y.
                      o.ShadowOffsetX = INT_MAX;
                      o.ShadowOffsetY = INT_MIN;
                    }),
                    With([](TTextObject& o) { o.ShadowRadius = 1e300; }), With([](TTextObject& o) {
                      o.ShadowRadius = -1;
                      o.Alignment = 7;
                    }),
                    With([](TTextObject& o) {
                      // One word without a break opportunity in a box one pixel wide: a line per
                      // letter would make 100000 lines for a box 100 rows high.
                      o.Text = std::string(100000, 'w');
                      o.Left = 0;
                      o.Width = 1;
                    })));

TEST(Text, DrawsTheSameOnSeveralThreadsAtOnce) {
  // The two captions differ in face, size, alignment, opacity and shadow, so threads are likely to
  // need different font settings at the same moment.
  std::vector<TTextObject> objects = {Caption("Thread one\r\nand a wrapped line of words", -18),
                                      Caption("Serif", 30)};
  objects[1].FontName = "DejaVu Serif";
  objects[1].SoftShadow = true;
  objects[1].Alignment = 2;
  objects[1].Transparency = 200;
  const TImageBitmap picture = test::MakeGradient(240, 120);
  const TImageBitmap single = Drawn(picture, objects);
  // Sized before the threads start, because each thread keeps a reference to its own element and
  // growing the vector would invalidate it. The picture and captions are shared but only read.
  std::vector<TImageBitmap> results(4);
  std::vector<std::thread> threads;
  for (TImageBitmap& result : results)
    threads.emplace_back([&] {
      for (int round = 0; round < 5; ++round) result = Drawn(picture, objects);
    });
  // Joining comes before comparing, so no result is read while a thread may still write it.
  for (std::thread& t : threads) t.join();
  for (const TImageBitmap& result : results) EXPECT_TRUE(result.SameContent(single));
}

}  // namespace
}  // namespace tw
