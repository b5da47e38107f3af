#pragma once
// Drawing text objects into a picture with real fonts: fontconfig finds the face,
// HarfBuzz shapes each line (kerning, ligatures, any script), FreeType renders the
// glyphs antialiased. Safe to call from several threads at once.
#include <string>

namespace tw {

class TVectorView;

// Draws every object of view.Objects into the view's image, in list order.
void DrawVectorObjects(TVectorView& view);

// The family name of the face drawn for a requested family: fontconfig's match, or the
// default sans face for an empty or unknown name. Lets the editor show the font that will
// really be used.
std::string FontFamilyUsed(const std::string& family);

}  // namespace tw
