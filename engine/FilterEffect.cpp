#include "engine/FilterEffect.h"

#include <algorithm>

#include "imageops/Blur.h"
#include "imageops/Filters.h"
#include "imageops/ImageView.h"
#include "imageops/PixelProcessor.h"

namespace tw {

void EffectFilter(TVectorView& view, const TEffParams& params) {
  const int hw = view.Bitmap().Width() / 2;
  const int hh = view.Bitmap().Height() / 2;
  const int reach = std::max(hw, hh);
  TPixelProcessor& proc = view.Proc();
  if (int blur = params.GetInt("Blur", 0); blur > 0) Blur(proc, blur / 5.0);
  if (int sharpen = params.GetInt("Sharpen", 0); sharpen > 0) Sharpen(proc, sharpen, 4);
  if (params.GetBool("Grayscale", false)) ConvertToGray(proc);
  if (params.GetBool("Negative", false)) Negative(proc);
  if (params.GetBool("Bumpmap", false))
    BumpMapping(proc, hw, hh, reach, reach, 0, ColorToRGBTriple(params.GetInt("BumpCol", 0)));
  if (params.GetBool("Emboss", false)) Emboss(view);
  if (params.GetBool("Mosaic", false)) Mosaic(view, params.GetInt("MosaicSize", 0));
}

}  // namespace tw
