/*
 * Builds one text object from the effect's parameters, adds it to the view's objects and then has
 * them drawn. The box is placed against the current size of the view's bitmap.
 */
#include "engine/TextEffect.h"

#include "engine/ParamTable.h"
#include "engine/Placement.h"
#include "imageops/ImageView.h"
#include "imageops/Text.h"

namespace tw {

namespace {

// CR LF goes between lines, not after the last: "a" and "b" give "a\r\nb", and no lines give an
// empty text.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) text += "\r\n";
    text += lines[i];
  }
  return text;
}

struct TTextParams {
  std::vector<std::string> Lines;
  std::string FontName;
  int FontSize;
  TColor FontColor;
  int Alignment, Opacity;
  bool Shadow;
  int Width, Height;
  std::string Position;
  int XOffset, YOffset;
};

TTextParams ReadTextParams(const TEffParams& params) {
  namespace key = TextKeys;
  // The values fill TTextParams by position, so their order must follow its fields; two swapped
  // ints would still compile.
  return {
      key::Text.ReadLines(params),    key::FontName.ReadText(params).substr(0, key::FontNameLength),
      key::FontSize.ReadInt(params),  key::FontColor.ReadInt(params),
      key::Alignment.ReadInt(params), key::Opacity.ReadInt(params),
      key::Shadow.ReadBool(params),   key::Width.ReadInt(params),
      key::Height.ReadInt(params),    key::Position.ReadText(params),
      key::XOffset.ReadInt(params),   key::YOffset.ReadInt(params)};
}

}  // namespace

void EffectText(TVectorView& view, const TEffParams& params) {
  TTextParams p = ReadTextParams(params);
  TTextObject text;
  text.FontName = std::move(p.FontName);
  text.FontHeight = p.FontSize;
  text.PenColor = p.FontColor;
  text.Transparency = OpacityToTransparency(p.Opacity);
  text.Alignment = p.Alignment;
  text.SoftShadow = p.Shadow;
  text.Width = p.Width;
  text.Height = p.Height;
  // Without a place from PlaceBox, Left and Top keep their defaults and the text is still added.
  if (auto place = PlaceBox(p.Position, view.Bitmap().Width(), view.Bitmap().Height(), p.Width,
                            p.Height, p.XOffset, p.YOffset)) {
    text.Left = place->Left;
    text.Top = place->Top;
  }
  text.Text = JoinLines(p.Lines);
  // The object must be in the list before DrawVectorObjects, which is given only the view.
  view.Objects.push_back(std::move(text));
  DrawVectorObjects(view);
}

}  // namespace tw
