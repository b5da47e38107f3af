#include "engine/OverlayEffects.h"

#include "engine/Placement.h"
#include "imageio/ImageLoader.h"
#include "imageops/Canvas.h"
#include "imageops/ImageView.h"
#include "imageops/Layers.h"
#include "imageops/PixelProcessor.h"
#include "platform/Error.h"

namespace tw {

namespace {

// Loads the watermark with parameters of its own, so that the photo's recorded file
// parameters (EXIF, ICC, resolution) stay the ones the result is saved with.
TImageBitmap LoadWatermark(const std::string& path) {
  TIOParams io;
  TImageBitmap image = LoadImageFile(path, io);
  if (io.FileType == TFileType::None) throw TError("Unknown Image File!");
  return image;
}

}  // namespace

void EffectWaterMark(TVectorView& view, const TEffParams& params) {
  const int iw = view.Bitmap().Width();
  const int ih = view.Bitmap().Height();
  TImageBitmap watermark = LoadWatermark(params.GetStr("ImageFile", ""));
  const int layer = view.AddLayer();
  view.Layers()[layer].Image = std::move(watermark);
  if (params.GetBool("Shadow", false)) AddSoftShadow(view.Proc(), 2.0, 2, 2, true, clBlack);
  TImageLayer& upper = view.Layers()[layer];
  upper.Transparency = OpacityToTransparency(params.GetInt("Opacity", 0));
  if (auto place =
          PlaceBox(params.GetStr("Position", ""), iw, ih, upper.Image.Width(), upper.Image.Height(),
                   params.GetInt("XOffset", 0), params.GetInt("YOffset", 0))) {
    upper.X = place->Left;
    upper.Y = place->Top;
  }
  MergeLayers(view, 0, layer);
}

void EffectShadow(TVectorView& view, const TEffParams& params) {
  SetBackground(view.Proc(), params.GetInt("BckCol", 0));
  AddSoftShadow(view.Proc(), params.GetInt("Radius", 0), params.GetInt("XOffset", 0),
                params.GetInt("YOffset", 0), true, params.GetInt("ShadowCol", 0));
}

}  // namespace tw
