#pragma once
// Red-eye removal: each pixel of the work area (with the red-eye window's elliptical
// selection, only pixels inside the ellipse) is judged by its own colour alone; red
// enough ones lose red in proportion to their redness and a little green and blue, so
// they turn dark and slightly cool. 24-bit. Caption "RemoveRedEyes".
namespace tw {

class TPixelProcessor;

void RemoveRedEyes(TPixelProcessor& proc);

}  // namespace tw
