#pragma once
// Lines of a text box: paragraphs split at line breaks, shaped with HarfBuzz, wrapped
// at spaces to the box width (a word wider than the box breaks between its characters)
// and aligned inside the box.
#include <cstdint>
#include <string_view>
#include <vector>

#include "imageops/TextFonts.h"

namespace tw {

struct TPlacedGlyph {
  unsigned Index = 0;  // glyph index in the face
  std::int64_t X = 0;  // 26.6 pixels right of the line's origin
  std::int64_t Y = 0;  // 26.6 pixels above the baseline
};

struct TTextLine {
  std::vector<TPlacedGlyph> Glyphs;
  std::int64_t X = 0;         // 26.6 pixels from the box's left edge to the line's origin
  std::int64_t Baseline = 0;  // pixels from the box's top edge down to the baseline
};

struct TTextBoxLayout {
  std::int64_t Width = 0;     // pixels
  int Alignment = 0;          // 0 left, 1 right, 2 centre; other values left
  std::int64_t RowLimit = 0;  // lines whose top lies at or below this row are left out
};

// The lines of text (lines separated by CR LF, LF or CR) in the face at its current
// size.
std::vector<TTextLine> LayoutText(const TFontFace& face, const TFontMetrics& metrics,
                                  std::string_view text, const TTextBoxLayout& box);

}  // namespace tw
