/*
 * Merges two layers of a view into one. Each layer is first copied, scaled to its shown size and
 * widened to 24-bit; both are then shifted to non-negative positions, which gives the size of the
 * result. Rows are merged in parallel, blending where the layers overlap and copying or filling
 * elsewhere. The view's layers change only once the picture is finished, so an exception before
 * that leaves them as they were.
 */
#include "imageops/Layers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "imageio/ImageLimits.h"
#include "imageops/Canvas.h"
#include "imageops/ImageView.h"
#include "imageops/Resample.h"
#include "imageops/ResampleFamilies.h"
#include "platform/Parallel.h"

namespace tw {

namespace {

// The view has no zoom filter of its own; layers shown at another size are scaled with
// this one before they merge.
constexpr TResampleFilter kDisplayFilter = TResampleFilter::rfTriangle;

// A layer as the merge reads it: a 24-bit picture at its place, with its alpha capped.
struct TMergeInput {
  TImageBitmap Image;
  const TImageBitmap* Alpha = nullptr;
  // 64-bit, so that a position plus a size cannot overflow.
  std::int64_t X = 0, Y = 0;
  int Cap = 255;

  bool Contains(std::int64_t i, std::int64_t j) const {
    return i >= X && j >= Y && i < X + Image.Width() && j < Y + Image.Height();
  }
  // Only for positions that Contains accepts. With X = 10, pixel 12 starts at byte 6 of its row.
  const std::uint8_t* Pixel(std::int64_t i, std::int64_t j) const {
    return Image.Row(static_cast<int>(j - Y)).data() + 3 * (i - X);
  }
  int AlphaAt(std::int64_t i, std::int64_t j) const {
    int a = Alpha ? Alpha->Row(static_cast<int>(j - Y))[i - X] : 255;
    return std::min(a, Cap);
  }
};

TMergeInput PrepareLayer(const TImageLayer& layer) {
  TImageBitmap image = layer.Image;
  // A display side of 0 or less means the picture's own size, decided for each side separately.
  int width = layer.DisplayWidth > 0 ? layer.DisplayWidth : image.Width();
  int height = layer.DisplayHeight > 0 ? layer.DisplayHeight : image.Height();
  if (!image.Empty() && (width != image.Width() || height != image.Height()))
    image = ResampleBitmap(std::move(image), width, height, kDisplayFilter);
  TMergeInput input;
  if (image.Layout() == TPixelLayout::Rgb24) {
    input.Image = std::move(image);
  } else {
    input.Image = resample::ExpandedToRgb24(image);
    if (image.HasAlpha()) input.Image.SetAlpha(std::move(*image.AlphaPlane()));
  }
  // Taken only now that Image holds its final plane; null makes AlphaAt start from 255.
  input.Alpha = input.Image.AlphaPlane();
  input.X = layer.X;
  input.Y = layer.Y;
  input.Cap = std::clamp(layer.Transparency, 0, 255);
  return input;
}

// Moves both layers right and down until neither starts left of or above the picture.
void NormalisePositions(TMergeInput& lower, TMergeInput& upper) {
  auto shift = [](std::int64_t& a, std::int64_t& b, std::int64_t by) {
    a += by;
    b += by;
  };
  // Both layers move together, so their offset to each other stays. Lower at -5 and upper at -8
  // become 0 and -3, then 3 and 0. Positive positions are not pulled back to 0.
  if (lower.X < 0) shift(lower.X, upper.X, -lower.X);
  if (lower.Y < 0) shift(lower.Y, upper.Y, -lower.Y);
  if (upper.X < 0) shift(lower.X, upper.X, -upper.X);
  if (upper.Y < 0) shift(lower.Y, upper.Y, -upper.Y);
}

std::uint8_t RoundedByte(double v) {
  return static_cast<std::uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0));
}

// Upper over lower with both alphas as fractions of 255.
void Composite(const std::uint8_t* l, int aL, const std::uint8_t* u, int aU, std::uint8_t* out,
               std::uint8_t& alpha) {
  // With aL = aU = 128, w is 0.25 and t is 0.752, so upper 200 over lower 100 gives 167 with alpha
  // 192.
  double fL = aL / 255.0, fU = aU / 255.0;
  double w = (1 - fU) * fL;
  double t = fU + w;
  // t is 0 only when both alphas are 0; upper's colour is then kept instead of dividing by zero.
  for (int c = 0; c < 3; ++c) out[c] = t != 0 ? RoundedByte((u[c] * fU + l[c] * w) / t) : u[c];
  alpha = RoundedByte(t * 255);
}

// Writes nothing but row j of the result and its alpha plane, which lets rows run on different
// threads.
void MergeRow(const TMergeInput& lower, const TMergeInput& upper, TRGBTriple background,
              TImageBitmap& result, int j) {
  std::uint8_t* out = result.Row(j).data();
  std::uint8_t* alpha = result.AlphaPlane()->Row(j).data();
  for (int i = 0; i < result.Width(); ++i, out += 3) {
    bool inLower = lower.Contains(i, j), inUpper = upper.Contains(i, j);
    if (inLower && inUpper) {
      Composite(lower.Pixel(i, j), lower.AlphaAt(i, j), upper.Pixel(i, j), upper.AlphaAt(i, j), out,
                alpha[i]);
    } else if (inLower || inUpper) {
      // A lone layer keeps its colours unblended; its transparency shows only in the alpha.
      const TMergeInput& only = inLower ? lower : upper;
      std::copy_n(only.Pixel(i, j), 3, out);
      alpha[i] = static_cast<std::uint8_t>(only.AlphaAt(i, j));
    } else {
      // Pixels are stored blue first.
      out[0] = background.b;
      out[1] = background.g;
      out[2] = background.r;
      alpha[i] = 0;
    }
  }
}

bool FullyOpaque(const TImageBitmap& alpha) {
  for (int y = 0; y < alpha.Height(); ++y) {
    // Cut to the width, so that bytes past the last pixel do not count.
    auto row = alpha.Row(y).first(alpha.Width());
    if (!std::all_of(row.begin(), row.end(), [](std::uint8_t a) { return a == 255; })) return false;
  }
  return true;
}

}  // namespace

void MergeLayers(TImageView& view, int lower, int upper) {
  auto& layers = view.Layers();
  int count = static_cast<int>(layers.size());
  if (lower == upper || lower < 0 || upper < 0 || lower >= count || upper >= count) return;
  TMergeInput bottom = PrepareLayer(layers[lower]);
  TMergeInput top = PrepareLayer(layers[upper]);
  NormalisePositions(bottom, top);
  std::int64_t width = std::max(bottom.X + bottom.Image.Width(), top.X + top.Image.Width());
  std::int64_t height = std::max(bottom.Y + bottom.Image.Height(), top.Y + top.Image.Height());
  // Checked while still 64-bit, before the casts to int and the allocation.
  CheckPixelLimit(width, height);
  TImageBitmap result(static_cast<int>(width), static_cast<int>(height), TPixelLayout::Rgb24);
  // Creates the plane before the threads start, as MergeRow expects to find it.
  result.Alpha();
  TRGBTriple background = ColorToRGBTriple(view.Background);
  ParallelFor(result.Height(), [&](int begin, int end) {
    for (int j = begin; j < end; ++j) MergeRow(bottom, top, background, result, j);
  });
  if (FullyOpaque(*result.AlphaPlane())) result.RemoveAlpha();
  int target = std::min(lower, upper);
  // The higher index goes first, so target stays valid: merging 1 and 3 of five layers erases 3,
  // and the old 4 becomes 3.
  layers.erase(layers.begin() + std::max(lower, upper));
  // Clears the old position, display size and transparency, which are already worked into the
  // merged pixels.
  layers[target] = TImageLayer{};
  layers[target].Image = std::move(result);
  view.SetCurrentLayer(target);
  view.NotifyChanged();
}

}  // namespace tw
