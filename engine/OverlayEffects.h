#pragma once
// Watermark and Shadow: things put on top of or around the picture.
#include <string>

#include "engine/EffParams.h"
#include "imageio/ImageBitmap.h"

namespace tw {

class TImageView;
class TVectorView;

// The watermark picture in the file at path, turned upright from its own EXIF Orientation
// when upright is set (as viewers show it). Throws TError when the file cannot be loaded.
TImageBitmap LoadWatermark(const std::string& path, bool upright);

// The soft black shadow a watermark gets with Shadow set: radius 2, offsets 2 and 2, the
// picture grown to hold it. Applied to the view's current layer.
void AddWaterMarkShadow(TImageView& view);

// Loads ImageFile into a second layer (upright when the view's AutoOrient is set, and
// optionally with a soft black shadow), places it with Position and the offsets at
// Opacity, and merges it into the picture, which grows where the watermark reaches past
// its edges. The photo keeps its own file parameters
// (metadata written with the result). Throws TError when the file cannot be loaded.
void EffectWaterMark(TVectorView& view, const TEffParams& params);
// A soft drop shadow in the alpha plane, on the background colour BckCol.
void EffectShadow(TVectorView& view, const TEffParams& params);

}  // namespace tw
