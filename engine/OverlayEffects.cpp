/*
 * Lays a watermark over the picture or gives the picture a drop shadow. The watermark is loaded
 * through a separate view, moved into a new layer, optionally shadowed, then placed and merged
 * with layer 0. The shadow effect works on the view directly, with radius, offsets and colours
 * from its parameters.
 */
#include "engine/OverlayEffects.h"

#include "engine/ParamTable.h"
#include "engine/Placement.h"
#include "imageio/ImageLoader.h"
#include "imageops/Canvas.h"
#include "imageops/ImageView.h"
#include "imageops/Layers.h"
#include "imageops/Orientation.h"
#include "imageops/PixelProcessor.h"
#include "platform/Error.h"

namespace tw {

namespace {

struct TWaterMarkParams {
  std::string ImageFile;
  bool Shadow;
  int Opacity;
  std::string Position;
  int XOffset, YOffset;
};

TWaterMarkParams ReadWaterMarkParams(const TEffParams& params) {
  namespace key = WaterMarkKeys;
  return {key::ImageFile.ReadText(params), key::Shadow.ReadBool(params),
          key::Opacity.ReadInt(params),    key::Position.ReadText(params),
          key::XOffset.ReadInt(params),    key::YOffset.ReadInt(params)};
}

struct TShadowParams {
  int Radius, XOffset, YOffset;
  TColor ShadowCol, BckCol;
};

TShadowParams ReadShadowParams(const TEffParams& params) {
  namespace key = ShadowKeys;
  return {key::Radius.ReadInt(params), key::XOffset.ReadInt(params), key::YOffset.ReadInt(params),
          key::ShadowCol.ReadInt(params), key::BckCol.ReadInt(params)};
}

}  // namespace

TImageBitmap LoadWatermark(const std::string& path, bool upright) {
  // A view of its own: the photo's recorded file parameters (EXIF, ICC, resolution) stay
  // the ones the result is saved with.
  TImageView mark;
  mark.Proc().AutoUndo = false;
  mark.Bitmap() = LoadKnownImageFile(path, mark.IO());
  if (upright) TurnUpright(mark);
  // Bitmap() is moved from because the view ends here; a plain return would copy the pixels.
  return std::move(mark.Bitmap());
}

void AddWaterMarkShadow(TImageView& view) {
  AddSoftShadow(view.Proc(), 2.0, 2, 2, true, clBlack);
}

void EffectWaterMark(TVectorView& view, const TEffParams& params) {
  const TWaterMarkParams p = ReadWaterMarkParams(params);
  // Read before AddLayer, since placement needs the photo's size, not the new layer's.
  const int iw = view.Bitmap().Width();
  const int ih = view.Bitmap().Height();
  // Loading comes before AddLayer, so a file that fails to load throws without leaving an extra
  // layer behind.
  TImageBitmap watermark = LoadWatermark(p.ImageFile, view.AutoOrient);
  const int layer = view.AddLayer();
  view.Layers()[layer].Image = std::move(watermark);
  if (p.Shadow) AddWaterMarkShadow(view);
  TImageLayer& upper = view.Layers()[layer];
  upper.Transparency = OpacityToTransparency(p.Opacity);
  // The size passed here includes the growth from the shadow, so the shadow must be added first.
  // Without a place the layer keeps the X and Y it was created with.
  if (auto place = PlaceBox(p.Position, iw, ih, upper.Image.Width(), upper.Image.Height(),
                            p.XOffset, p.YOffset)) {
    upper.X = place->Left;
    upper.Y = place->Top;
  }
  MergeLayers(view, 0, layer);
}

void EffectShadow(TVectorView& view, const TEffParams& params) {
  const TShadowParams p = ReadShadowParams(params);
  // AddSoftShadow is given only the shadow's colour, so the background is set beforehand.
  SetBackground(view.Proc(), p.BckCol);
  AddSoftShadow(view.Proc(), p.Radius, p.XOffset, p.YOffset, true, p.ShadowCol);
}

}  // namespace tw
