#include "imageops/Text.h"

#include <freetype/ftoutln.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "imageops/Blur.h"
#include "imageops/ImageView.h"
#include "imageops/PixelProcessor.h"
#include "imageops/TextFonts.h"
#include "imageops/TextLayout.h"
#include "platform/Error.h"

namespace tw {

namespace {

// A rectangle [X1, X2) × [Y1, Y2) in picture pixels; 64 bits, since a box may lie
// anywhere an int reaches and its far edge beyond.
struct TRect {
  std::int64_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  bool Empty() const { return X2 <= X1 || Y2 <= Y1; }
  int Width() const { return static_cast<int>(X2 - X1); }
  int Height() const { return static_cast<int>(Y2 - Y1); }
};

TRect Intersection(const TRect& a, const TRect& b) {
  return {std::max(a.X1, b.X1), std::max(a.Y1, b.Y1), std::min(a.X2, b.X2), std::min(a.Y2, b.Y2)};
}

TRect Moved(const TRect& r, std::int64_t dx, std::int64_t dy) {
  return {r.X1 + dx, r.Y1 + dy, r.X2 + dx, r.Y2 + dy};
}

TRect Grown(const TRect& r, std::int64_t margin) {
  return {r.X1 - margin, r.Y1 - margin, r.X2 + margin, r.Y2 + margin};
}

TRect BoxOf(const TTextObject& object) {
  return {object.Left, object.Top, std::int64_t{object.Left} + object.Width,
          std::int64_t{object.Top} + object.Height};
}

// How far the blur reaches: its 16-bit weights are zero beyond six standard deviations
// and its kernel ends at 100 taps.
std::int64_t ShadowReach(double radius) {
  if (!(radius > 0)) return 0;
  return static_cast<std::int64_t>(std::min(100.0, std::ceil(radius * 6) + 1));
}

// The glyph coverage of a region, collected span by span inside its clip rectangle.
// Raster rows count upwards from the region's bottom edge, as FreeType's y axis does.
struct TCoverageTarget {
  TImageBitmap* Coverage = nullptr;
  FT_BBox Clip{};  // raster pixels
};

void AddSpans(int y, int count, const FT_Span* spans, void* user) {
  auto& target = *static_cast<TCoverageTarget*>(user);
  if (y < target.Clip.yMin || y >= target.Clip.yMax) return;
  std::uint8_t* row = target.Coverage->Row(target.Coverage->Height() - 1 - y).data();
  for (int i = 0; i < count; ++i) {
    const int x1 = std::max<int>(spans[i].x, target.Clip.xMin);
    const int x2 = std::min<int>(spans[i].x + spans[i].len, target.Clip.xMax);
    // Glyphs that overlap add up, so that joined shapes show no seam.
    for (int x = x1; x < x2; ++x)
      row[x] = static_cast<std::uint8_t>(std::min(255, row[x] + spans[i].coverage));
  }
}

// Renders one glyph outline, already moved to raster coordinates, when it reaches the
// clip rectangle.
void RenderOutline(FT_Library library, FT_Outline& outline, TCoverageTarget& target) {
  FT_BBox box;
  FT_Outline_Get_CBox(&outline, &box);
  const FT_BBox& clip = target.Clip;
  if (box.xMax <= clip.xMin * 64 || box.xMin >= clip.xMax * 64 || box.yMax <= clip.yMin * 64 ||
      box.yMin >= clip.yMax * 64)
    return;
  FT_Raster_Params params{};
  params.source = &outline;
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = &AddSpans;
  params.user = &target;
  params.clip_box = clip;
  FT_Outline_Render(library, &outline, &params);
}

// The coverage (0..255) of the laid-out text over a region of the picture, with nothing
// outside the box. Only glyphs that reach the region are rendered, straight into it,
// so nothing is allocated in proportion to the box or the glyphs' size.
TImageBitmap RenderCoverage(TFontFace& face, const std::vector<TTextLine>& lines, const TRect& box,
                            const TRect& region) {
  TImageBitmap coverage(region.Width(), region.Height(), TPixelLayout::Gray8);
  const TRect clip = Intersection(box, region);
  if (clip.Empty()) return coverage;
  TCoverageTarget target{
      &coverage,
      {clip.X1 - region.X1, region.Y2 - clip.Y2, clip.X2 - region.X1, region.Y2 - clip.Y1}};
  for (const TTextLine& line : lines) {
    const std::int64_t baseline = box.Y1 + line.Baseline;
    for (const TPlacedGlyph& glyph : line.Glyphs) {
      if (FT_Load_Glyph(face.Face, glyph.Index, kGlyphLoadFlags) != 0) continue;
      FT_GlyphSlot slot = face.Face->glyph;
      if (slot->format != FT_GLYPH_FORMAT_OUTLINE) continue;
      FT_Outline_Translate(&slot->outline, (box.X1 - region.X1) * 64 + line.X + glyph.X,
                           (region.Y2 - baseline) * 64 + glyph.Y);
      RenderOutline(face.Library, slot->outline, target);
    }
  }
  return coverage;
}

// Moves a pixel's channels towards a colour by weight / 65025, rounded to nearest.
void BlendPixel(std::uint8_t* pixel, const TRGBTriple& colour, int weight) {
  const int target[3] = {colour.b, colour.g, colour.r};
  for (int c = 0; c < 3; ++c) {
    const int delta = (target[c] - pixel[c]) * weight;
    const int step = delta >= 0 ? (delta + 32512) / 65025 : -((-delta + 32512) / 65025);
    pixel[c] = static_cast<std::uint8_t>(pixel[c] + step);
  }
}

// Blends a coverage bitmap whose pixel (0, 0) lies at picture pixel (originX, originY)
// onto the visible part of the picture.
void BlendCoverage(TImageBitmap& picture, const TRect& visible, const TImageBitmap& coverage,
                   std::int64_t originX, std::int64_t originY, const TRGBTriple& colour,
                   int transparency) {
  for (std::int64_t y = visible.Y1; y < visible.Y2; ++y) {
    std::uint8_t* row = picture.Row(static_cast<int>(y)).data();
    const std::uint8_t* cov = coverage.Row(static_cast<int>(y - originY)).data();
    for (std::int64_t x = visible.X1; x < visible.X2; ++x)
      if (const int a = cov[x - originX]) BlendPixel(row + 3 * x, colour, a * transparency);
  }
}

// The part of the picture an object can change, empty when it draws nothing.
TRect VisiblePart(const TTextObject& object, const TImageBitmap& picture) {
  if (object.Text.empty() || object.Transparency <= 0) return {};
  if (object.Width <= 0 || object.Height <= 0) return {};
  return Intersection(BoxOf(object), {0, 0, picture.Width(), picture.Height()});
}

void DrawTextObject(const TTextObject& object, TImageBitmap& picture, const TRect& visible) {
  const TRect box = BoxOf(object);
  const int transparency = std::min(object.Transparency, 255);
  TFontFace& face = FaceForName(object.FontName);
  const TFontMetrics metrics = SetFontHeight(face, object.FontHeight);

  // The shadow at a visible pixel comes from the text coverage one offset up-left,
  // blurred: render that region with the blur's reach around it.
  const std::int64_t reach = ShadowReach(object.ShadowRadius);
  const TRect shadowRegion = Grown(
      Moved(visible, -std::int64_t{object.ShadowOffsetX}, -std::int64_t{object.ShadowOffsetY}),
      reach);
  std::int64_t lowestRow = visible.Y2;
  if (object.SoftShadow) lowestRow = std::max(lowestRow, shadowRegion.Y2);
  // Glyphs may reach a little above their line; one more line covers them.
  const TTextBoxLayout layout{object.Width, object.Alignment,
                              std::min(box.Y2, lowestRow) - box.Y1 + metrics.CellHeight};
  const std::vector<TTextLine> lines = LayoutText(face, metrics, object.Text, layout);

  if (object.SoftShadow) {
    TImageBitmap shadow = RenderCoverage(face, lines, box, shadowRegion);
    if (reach > 0) GaussianBlur(shadow, object.ShadowRadius);
    BlendCoverage(picture, visible, shadow, shadowRegion.X1 + object.ShadowOffsetX,
                  shadowRegion.Y1 + object.ShadowOffsetY, ColorToRGBTriple(clBlack), transparency);
  }
  const TImageBitmap text = RenderCoverage(face, lines, box, visible);
  BlendCoverage(picture, visible, text, visible.X1, visible.Y1, ColorToRGBTriple(object.PenColor),
                transparency);
}

}  // namespace

void DrawVectorObjects(TVectorView& view) {
  bool drawn = false;
  for (const TTextObject& object : view.Objects) {
    const TRect visible = VisiblePart(object, view.Bitmap());
    if (visible.Empty()) continue;
    if (!view.Proc().EnsureLayout({TPixelLayout::Rgb24})) return;
    DrawTextObject(object, view.Bitmap(), visible);
    drawn = true;
  }
  if (drawn) view.Proc().Changed();
}

std::string FontFamilyUsed(const std::string& family) {
  try {
    const char* name = FaceForName(family).Face->family_name;
    return name ? name : "";
  } catch (const TError&) {
    return "";
  }
}

}  // namespace tw
