#pragma once
// Drawing text objects into a picture with real fonts: fontconfig finds the face,
// HarfBuzz shapes each line (kerning, ligatures, any script), FreeType renders the
// glyphs antialiased. Safe to call from several threads at once.
namespace tw {

class TVectorView;

// Draws every object of view.Objects into the view's image, in list order.
void DrawVectorObjects(TVectorView& view);

}  // namespace tw
