/*
 * Reads all filter settings first, then runs the chosen steps in a fixed order on the view's
 * bitmap, each on the result of the one before.
 */
#include "engine/FilterEffect.h"

#include <algorithm>

#include "engine/ParamTable.h"
#include "imageops/Blur.h"
#include "imageops/Filters.h"
#include "imageops/ImageView.h"
#include "imageops/PixelProcessor.h"

namespace tw {

namespace {

struct TFilterParams {
  int Blur, Sharpen;
  bool Grayscale, Negative, BumpMap;
  TColor BumpCol;
  bool Emboss, Mosaic;
  int MosaicSize;
};

TFilterParams ReadFilterParams(const TEffParams& params) {
  namespace key = FilterKeys;
  // The values are matched to the fields by position, so this order must follow the struct; two
  // swapped flags would still compile.
  return {key::Blur.ReadInt(params),       key::Sharpen.ReadInt(params),
          key::Grayscale.ReadBool(params), key::Negative.ReadBool(params),
          key::BumpMap.ReadBool(params),   key::BumpCol.ReadInt(params),
          key::Emboss.ReadBool(params),    key::Mosaic.ReadBool(params),
          key::MosaicSize.ReadInt(params)};
}

}  // namespace

void EffectFilter(TVectorView& view, const TEffParams& params) {
  const TFilterParams p = ReadFilterParams(params);
  const int hw = view.Bitmap().Width() / 2;
  const int hh = view.Bitmap().Height() / 2;
  // For a 101 × 60 bitmap, hw is 50, hh is 30 and reach is 50, the longer half.
  const int reach = std::max(hw, hh);
  TPixelProcessor& proc = view.Proc();
  // Dividing by 5.0 keeps the fraction: a setting of 12 gives 2.4.
  if (p.Blur > 0) Blur(proc, p.Blur / 5.0);
  if (p.Sharpen > 0) Sharpen(proc, p.Sharpen, 4);
  if (p.Grayscale) ConvertToGray(proc);
  if (p.Negative) Negative(proc);
  // This follows the gray and negative steps, so those do not alter the bump colour.
  if (p.BumpMap) BumpMapping(proc, hw, hh, reach, reach, 0, ColorToRGBTriple(p.BumpCol));
  if (p.Emboss) Emboss(view);
  if (p.Mosaic) Mosaic(view, p.MosaicSize);
}

}  // namespace tw
