#pragma once
// A vector text object of a view: a multi-line text box drawn into the picture.
#include <string>

#include "imageops/Color.h"

namespace tw {

struct TTextObject {
  std::string FontName;  // a face name, matched like a desktop program; unknown: default sans
  int FontHeight = 0;    // negative: character height in pixels; positive: cell height;
                         // 0: the renderer's default size
  TColor PenColor = clBlack;
  int Transparency = 255;  // 0 invisible .. 255 opaque
  int Alignment = 0;       // 0 left, 1 right, 2 centre
  bool SoftShadow = false;
  double ShadowRadius = 1.0;
  int ShadowOffsetX = 1, ShadowOffsetY = 1;
  int Left = 0, Top = 0, Width = 0, Height = 0;  // the box; text outside it is clipped
  std::string Text;  // lines separated by CR LF (or LF); long lines wrap at the box width
};

}  // namespace tw
