#include "imageops/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imageio/ImageLimits.h"
#include "imageio/PixelBits.h"
#include "imageops/Blur.h"
#include "imageops/ImageView.h"
#include "imageops/PixelProcessor.h"
#include "platform/Error.h"
#include "platform/Parallel.h"

namespace tw {

namespace {

// Fills a plane of any layout; a 1-bit plane becomes white for any colour but black.
void FillPlane(TImageBitmap& plane, TRGBTriple fill) {
  if (plane.Layout() == TPixelLayout::Bits1)
    plane.Fill((fill.b | fill.g | fill.r) ? 255 : 0, 0, 0);
  else
    plane.Fill(fill.b, fill.g, fill.r);
}

// A plane of width × height (same layout) holding the source moved by (dx, dy); what
// the source does not cover gets the fill, what moves past the edges is lost.
TImageBitmap Reframed(const TImageBitmap& source, int width, int height, int dx, int dy,
                      TRGBTriple fill) {
  TImageBitmap result(width, height, source.Layout());
  FillPlane(result, fill);
  int x1 = std::max(0, dx), x2 = std::min(width, source.Width() + dx);
  int y1 = std::max(0, dy), y2 = std::min(height, source.Height() + dy);
  if (x1 >= x2 || y1 >= y2) return result;
  for (int y = y1; y < y2; ++y) {
    const std::uint8_t* src = source.Row(y - dy).data();
    std::uint8_t* dst = result.Row(y).data();
    if (source.Layout() == TPixelLayout::Bits1) {
      for (int x = x1; x < x2; ++x) SetBit(dst, x, GetBit(src, x - dx));
    } else {
      std::size_t bpp = source.Layout() == TPixelLayout::Rgb24 ? 3 : 1;
      std::memcpy(dst + x1 * bpp, src + (x1 - dx) * bpp, (x2 - x1) * bpp);
    }
  }
  return result;
}

// The image (and its alpha plane, filled with alphaFill) moved onto a new canvas.
void MoveOntoCanvas(TImageBitmap& image, int width, int height, int dx, int dy,
                    TRGBTriple colorFill, std::uint8_t alphaFill) {
  TImageBitmap result = Reframed(image, width, height, dx, dy, colorFill);
  if (const TImageBitmap* alpha = image.AlphaPlane())
    result.SetAlpha(Reframed(*alpha, width, height, dx, dy, {alphaFill, alphaFill, alphaFill}));
  image = std::move(result);
}

// Where the old picture starts on an axis of the new canvas: a negative value cuts that
// many pixels off the start. Division truncates, so centring a shrink keeps
// (old - new) div 2 pixels off the start.
int AlignedOffset(int oldSize, int newSize, TAlign align) {
  switch (align) {
    case TAlign::Centre:
      return (newSize - oldSize) / 2;
    case TAlign::End:
      return newSize - oldSize;
    default:
      return 0;
  }
}

int AbsoluteSize(int size) {
  return size == INT32_MIN ? INT32_MAX : std::abs(size);
}

// Final step of the shadow: where the picture was opaque at all it keeps its colour and
// alpha; where it was transparent, the blurred shifted silhouette shows in the shadow
// colour.
void ApplyShadow(TImageBitmap& image, const TImageBitmap& original, TRGBTriple shadow) {
  TImageBitmap& alpha = *image.AlphaPlane();
  ParallelFor(image.Height(), [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const std::uint8_t* a0 = original.Row(y).data();
      std::uint8_t* a1 = alpha.Row(y).data();
      std::uint8_t* color = image.Row(y).data();
      for (int x = 0; x < image.Width(); ++x) {
        if (a0[x] != 0) {
          a1[x] = a0[x];
        } else if (a1[x] != 0) {
          if (image.Layout() == TPixelLayout::Rgb24) {
            color[3 * x] = shadow.b;
            color[3 * x + 1] = shadow.g;
            color[3 * x + 2] = shadow.r;
          } else if (image.Layout() == TPixelLayout::Bits1) {
            SetBit(color, x, false);
          }
        }
      }
    }
  });
}

}  // namespace

void SetBackground(TPixelProcessor& processor, TColor color) {
  processor.SetBackground(color);
}

void ImageResize(TPixelProcessor& processor, int width, int height, TAlign horizontalAlign,
                 TAlign verticalAlign) {
  if (width == 0 || height == 0 || !processor.EnsureLayout({})) return;
  CheckPixelLimit(AbsoluteSize(width), AbsoluteSize(height));  // before anything changes
  if (processor.AutoUndo)
    processor.SaveUndo("ImageResize " + std::to_string(width) + "," + std::to_string(height));
  width = AbsoluteSize(width);
  height = AbsoluteSize(height);
  TImageBitmap& image = processor.Image();
  if (image.Width() < 2 && image.Height() < 2) ClearImage(processor);
  MoveOntoCanvas(image, width, height, AlignedOffset(image.Width(), width, horizontalAlign),
                 AlignedOffset(image.Height(), height, verticalAlign),
                 ColorToRGBTriple(processor.Background()), 255);
  processor.Changed();
}

void ClearImage(TPixelProcessor& processor) {
  if (!processor.EnsureLayout({})) return;
  if (processor.AutoUndo) processor.SaveUndo("Clear");
  FillPlane(processor.Image(), ColorToRGBTriple(processor.Background()));
  processor.Changed();
}

void AddSoftShadow(TPixelProcessor& processor, double radius, int offsetX, int offsetY,
                   bool adaptSize, TColor shadowColor) {
  if (!processor.EnsureLayout({})) return;
  TImageBitmap& image = processor.Image();
  std::int64_t e = std::max(std::llabs(offsetX), std::llabs(offsetY));
  // Radii too large for the canvas are refused by the size check below.
  double spread = std::clamp(radius * 5, -1e9, 1e9);
  std::int64_t g =
      adaptSize ? std::max<std::int64_t>(2 * e + static_cast<std::int64_t>(spread), 1) : 0;
  std::int64_t width = image.Width() + g, height = image.Height() + g;
  CheckPixelLimit(width, height);  // before anything changes
  if (processor.AutoUndo) processor.SaveUndo("AddSoftShadow");
  image.Alpha();
  if (adaptSize)
    MoveOntoCanvas(image, static_cast<int>(width), static_cast<int>(height),
                   static_cast<int>(g / 2), static_cast<int>(g / 2), {}, 0);
  TImageBitmap original = *image.AlphaPlane();
  TImageBitmap& alpha = *image.AlphaPlane();
  if (radius > 0) GaussianBlur(alpha, radius);
  if (offsetX != 0 || offsetY != 0)
    alpha = Reframed(alpha, alpha.Width(), alpha.Height(), offsetX, offsetY, {});
  ApplyShadow(image, original, ColorToRGBTriple(shadowColor));
  processor.Changed();
}

void FlattenAlpha(TImageView& view) {
  TImageBitmap& image = view.Bitmap();
  if (!image.HasAlpha()) return;
  if (image.Layout() == TPixelLayout::Rgb24) {
    TRGBTriple bg = ColorToRGBTriple(view.Background);
    const TImageBitmap& alpha = *image.AlphaPlane();
    const int background[3] = {bg.b, bg.g, bg.r};
    ParallelFor(image.Height(), [&](int begin, int end) {
      for (int y = begin; y < end; ++y) {
        std::uint8_t* p = image.Row(y).data();
        const std::uint8_t* a = alpha.Row(y).data();
        for (int x = 0; x < image.Width(); ++x) {
          for (int c = 0; c < 3; ++c) {
            int b = background[c];
            // (c - b) × a / 255 is never halfway between integers, so no tie arises.
            double blended = std::nearbyint((p[3 * x + c] - b) * a[x] / 255.0);
            p[3 * x + c] = static_cast<std::uint8_t>(b + static_cast<int>(blended));
          }
        }
      }
    });
  }
  image.RemoveAlpha();
  view.NotifyChanged();
}

}  // namespace tw
