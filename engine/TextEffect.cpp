#include "engine/TextEffect.h"

#include "engine/CommaText.h"
#include "engine/Placement.h"
#include "imageops/ImageView.h"
#include "imageops/Text.h"

namespace tw {

namespace {

constexpr std::size_t MaxFontNameLength = 31;

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) text += "\r\n";
    text += lines[i];
  }
  return text;
}

}  // namespace

void EffectText(TVectorView& view, const TEffParams& params) {
  TTextObject text;
  text.FontName = params.GetStr("FontName", "").substr(0, MaxFontNameLength);
  text.FontHeight = params.GetInt("FontSize", 0);
  text.PenColor = params.GetInt("FontColor", 0);
  text.Transparency = OpacityToTransparency(params.GetInt("Opacity", 0));
  text.Alignment = params.GetInt("Alignment", 0);
  text.SoftShadow = params.GetBool("Shadow", false);
  text.Width = params.GetInt("Width", 0);
  text.Height = params.GetInt("Height", 0);
  if (auto place = PlaceBox(params.GetStr("Position", ""), view.Bitmap().Width(),
                            view.Bitmap().Height(), text.Width, text.Height,
                            params.GetInt("XOffset", 0), params.GetInt("YOffset", 0))) {
    text.Left = place->Left;
    text.Top = place->Top;
  }
  text.Text = JoinLines(DecodeCommaText(params.GetStr("Text", "")));
  view.Objects.push_back(std::move(text));
  DrawVectorObjects(view);
}

}  // namespace tw
