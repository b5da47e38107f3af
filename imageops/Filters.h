#pragma once
// Neighbourhood filters and pictorial effects, in the order the Filter effect applies
// them. Each runs inside the processor's frame: with a selection the work bitmap is a
// copy of the selection's box, so neighbourhoods, blocks and offsets count from the
// box's top-left corner and only selected pixels are written back. Blur lives in Blur.h.
#include "imageops/Color.h"

namespace tw {

class TPixelProcessor;
class TImageView;

// Unsharp-style sharpening against the mean of a (size div 2)-neighbourhood that leaves
// out the pixel's own row: v + (v - mean) × amount / 10. A pixel without neighbours
// (a one-row or one-column image, size below 2) is left unchanged. 24-bit.
// Caption "Sharpen".
void Sharpen(TPixelProcessor& proc, int amount, int size);
// Every 24-bit pixel becomes its gray level; other layouts are left unchanged.
// Caption "ConvertToGray".
void ConvertToGray(TPixelProcessor& proc);
// Inverts every pixel of the work area: 24-bit and gray channels become 255 - v, 1-bit
// pixels flip. Caption "Negative".
void Negative(TPixelProcessor& proc);
// A relief lit from (lightX, lightY) of the work area with the given radii, tinted with
// colour and mixed with mixPercent of the original. Nothing happens when a radius is 0.
// 24-bit. Caption "BumpMapping".
void BumpMapping(TPixelProcessor& proc, int lightX, int lightY, int radiusX, int radiusY,
                 int mixPercent, TRGBTriple colour);
// A mid-gray relief, in place: each channel against the pixel three columns to the
// right in the row below (directly below in the last three columns); the last row
// reads the already embossed row above. A work area of one row is left unchanged;
// narrow ones use the pixel directly below throughout. 24-bit. Caption "Emboss".
void Emboss(TImageView& view);
// Blocks of size × size pixels from the work area's top-left corner, each filled with
// its top-left pixel; a size below 2 does nothing. 24-bit. Caption "Mosaic".
void Mosaic(TImageView& view, int size);

}  // namespace tw
