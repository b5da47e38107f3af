#pragma once
// The space around a picture and its alpha plane: canvas size, clearing, the soft drop
// shadow and the flattening of the alpha plane onto the background colour.
//
// ImageResize and AddSoftShadow take an undo snapshot (when AutoUndo is on) and notify
// the view; they work on any layout. Fills use the processor's Background; a 1-bit image
// filled with any colour other than black gets white.
#include <cstdint>

#include "imageops/Color.h"

namespace tw {

class TImageView;
class TPixelProcessor;

// Sets the background colour of the processor's view.
void SetBackground(TPixelProcessor& processor, TColor color);

// Where a picture sits on an axis of a larger or smaller canvas, with the numeric codes.
enum class TAlign : int { Start = 0, Centre = 1, End = 2 };  // left/top, centre, right/bottom

// Changes the canvas to width × height without scaling, the picture aligned on each axis
// (codes outside the three count as Start). New pixels get the background (alpha 255). A zero size
// does nothing; a negative size counts as its absolute value.
void ImageResize(TPixelProcessor& processor, int width, int height, TAlign horizontalAlign,
                 TAlign verticalAlign);

// Every pixel gets the background colour.
void ClearImage(TPixelProcessor& processor);

// Gives the picture a soft drop shadow in its alpha plane: the alpha is blurred with the
// radius as standard deviation, shifted by the offsets, and shows in the shadow colour
// where the picture was transparent. With adaptSize the canvas first grows by
// max(2 × max(|offsetX|, |offsetY|) + Trunc(5 × radius), 1) around the centred picture.
void AddSoftShadow(TPixelProcessor& processor, double radius, int offsetX, int offsetY,
                   bool adaptSize, TColor shadowColor);

// Merges the alpha plane of a 24-bit image onto the view's background,
// b + Round((c - b) × a / 255) per channel, and drops the plane (for any layout).
void FlattenAlpha(TImageView& view);

}  // namespace tw
