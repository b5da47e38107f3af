#pragma once
// Filter&Effects: a fixed chain of filters, each switched by its own key.
#include "engine/EffParams.h"

namespace tw {

class TVectorView;

// Blur, Sharpen, Grayscale, Negative, Bumpmap, Emboss, Mosaic, always in this order; the
// bump light's centre and reach are taken from the picture before any filter runs.
void EffectFilter(TVectorView& view, const TEffParams& params);

}  // namespace tw
