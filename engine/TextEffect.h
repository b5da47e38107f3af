#pragma once
// The Text effect: a caption drawn into the photo.
#include "engine/EffParams.h"

namespace tw {

class TVectorView;

// Adds a text box of Width × Height with the lines of Text (comma text), placed by
// Position and the offsets, in FontName / FontSize / FontColor at Opacity, aligned by
// Alignment, with a soft shadow when Shadow is set, and draws it into the picture.
void EffectText(TVectorView& view, const TEffParams& params);

}  // namespace tw
