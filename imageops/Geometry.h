#pragma once
// Geometric operations: rotation, mirroring and cropping of the processor's image (its
// alpha plane follows). Each checks the layout itself, saves an undo snapshot when
// AutoUndo is on and ends with Changed; an operation that cannot work on the image
// leaves it unchanged.
#include "imageops/Color.h"
#include "imageops/PixelProcessor.h"

namespace tw {

// Rotates by angle degrees, positive counter-clockwise; background -1 takes the
// processor's Background. 24-bit images: the angle is cut to thousandths of a degree,
// whole quarter turns are exact copies and the rest is done by three shears (blended
// when antialias is on), uncovered areas taking the background. 1-bit images: exact
// turns for multiples of 90 degrees, nearest-pixel sampling otherwise. An alpha plane is
// rotated alike with fill 0. Gray images are converted to 24-bit first.
void RotateImage(TPixelProcessor& proc, double angle, bool antialias, TColor background = -1);

// The mirror directions, with their numeric codes.
enum class TFlipDirection : int { LeftRight = 0, UpsideDown = 1 };

// Mirrors the image.
void Flip(TPixelProcessor& proc, TFlipDirection direction);

// Keeps the inclusive rectangle (x1, y1)-(x2, y2). Parts of it outside the image take
// the background colour, and alpha 0 when the image has an alpha plane.
void CropImage(TPixelProcessor& proc, int x1, int y1, int x2, int y2);

}  // namespace tw
