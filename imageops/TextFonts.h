#pragma once
// Font faces for the text renderer: fontconfig picks the face file for a family name
// (falling back to the default sans face), and each thread keeps its own FreeType
// library, faces and HarfBuzz fonts, since a FreeType library must not be used from two
// threads at once.
#include <ft2build.h>

#include <cstdint>
#include <string>
#include FT_FREETYPE_H
#include <hb.h>

namespace tw {

// A face of the calling thread's cache, set to one size; valid until the thread ends.
struct TFontFace {
  FT_Face Face = nullptr;
  hb_font_t* Font = nullptr;  // HarfBuzz font over Face, in 26.6 pixel units
  FT_Library Library = nullptr;
};

// Line metrics of a face at its current size, in whole pixels.
struct TFontMetrics {
  int Ascent = 0;      // baseline below the top of a line
  int CellHeight = 0;  // ascent plus descent: the distance between lines
};

// Glyphs are loaded with these flags for shaping and rendering alike, so that the
// advances HarfBuzz places by match the outlines drawn.
inline constexpr FT_Int32 kGlyphLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP;

// Character height of a font height of 0.
inline constexpr int kDefaultCharacterHeight = 13;
// Largest character height drawn; bigger requests are drawn at this size (FreeType keeps
// sizes in 16 bits, and a glyph this big already covers the largest pictures).
inline constexpr int kMaxCharacterHeight = 16384;

// The face of this family name for the calling thread; an empty or unknown name gives
// the default sans face. Throws TError when no font at all can be loaded.
TFontFace& FaceForName(const std::string& family);

// Sets the face's size from a font height in the Windows convention (negative:
// character height in pixels; positive: cell height; 0: kDefaultCharacterHeight) and
// returns its line metrics.
TFontMetrics SetFontHeight(TFontFace& face, int fontHeight);

}  // namespace tw
