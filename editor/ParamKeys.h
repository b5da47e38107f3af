/*
 * Defines compile-time constants that tie each parameter and save option to its default. Defaults
 * are kept as text, and IntDefault or BoolDefault converts them on request. An entry does not
 * record its type, so the caller has to pick the reader that fits the key. Two macros generate the
 * constants from short rows and are undefined again after their table.
 */
#pragma once
// Stand-in for the engine's parameter table until it lands: each key with its editor
// default.
#include <charconv>
#include <string_view>

#include "engine/Processor.h"

namespace tw {

struct TParamKey {
  std::string_view Proc;
  std::string_view Key;
  std::string_view Default;
  int IntDefault() const {
    int value = 0;
    // On text that does not start with a number, such as "Center" or an empty default, from_chars
    // leaves value alone and the result is 0. "16777215" comes back as that number.
    std::from_chars(Default.data(), Default.data() + Default.size(), value);
    return value;
  }
  // The match is exact, so "true" or "1" would count as false.
  bool BoolDefault() const { return Default == "True"; }
};

namespace keys {
// Joins both names into the constant's name and also stores them as text: TW_KEY(Text, Width,
// "300") defines TextWidth with "Text", "Width" and "300". Each pair must therefore be unique.
#define TW_KEY(proc, key, def) inline constexpr TParamKey proc##key{#proc, #key, def};
TW_KEY(Rotate, HFlip, "False")
TW_KEY(Rotate, VFlip, "False")
TW_KEY(Rotate, Rotate, "False")
TW_KEY(Rotate, Angle, "0")
TW_KEY(Resize, Width, "1024")
TW_KEY(Resize, Height, "768")
TW_KEY(Resize, Filter, "5")
TW_KEY(Resize, KeepRatio, "True")
TW_KEY(Resize, AutoCrop, "False")
TW_KEY(BC, Brightness, "0")
TW_KEY(BC, Contrast, "0")
TW_KEY(BC, AutoContrast, "False")
TW_KEY(BC, AutoLevel, "False")
TW_KEY(Color, Red, "0")
TW_KEY(Color, Green, "0")
TW_KEY(Color, Blue, "0")
TW_KEY(Color, Gamma, "10")
TW_KEY(Color, Hue, "0")
TW_KEY(Color, Saturation, "0")
TW_KEY(Color, Lightness, "0")
TW_KEY(Filter, Blur, "0")
TW_KEY(Filter, Sharpen, "0")
TW_KEY(Filter, Grayscale, "False")
TW_KEY(Filter, Negative, "False")
TW_KEY(Filter, BumpMap, "False")
TW_KEY(Filter, BumpCol, "16777215")
TW_KEY(Filter, Emboss, "False")
TW_KEY(Filter, Mosaic, "False")
TW_KEY(Filter, MosaicSize, "5")
TW_KEY(Crop, Relative, "False")
TW_KEY(Crop, X1, "0")
TW_KEY(Crop, Y1, "0")
TW_KEY(Crop, X2, "0")
TW_KEY(Crop, Y2, "0")
TW_KEY(Crop, Width, "0")
TW_KEY(Crop, Height, "0")
TW_KEY(Crop, XOffset, "0")
TW_KEY(Crop, YOffset, "0")
TW_KEY(Canvas, Relative, "True")
TW_KEY(Canvas, Width, "0")
TW_KEY(Canvas, Height, "0")
TW_KEY(Canvas, Unit, "Pixel")
TW_KEY(Canvas, Color, "16777215")
TW_KEY(WaterMark, ImageFile, "")
TW_KEY(WaterMark, Shadow, "False")
TW_KEY(WaterMark, Opacity, "100")
TW_KEY(WaterMark, XOffset, "0")
TW_KEY(WaterMark, YOffset, "0")
TW_KEY(WaterMark, Position, "Center")
TW_KEY(Shadow, Radius, "2")
TW_KEY(Shadow, XOffset, "2")
TW_KEY(Shadow, YOffset, "2")
TW_KEY(Shadow, BckCol, "16777215")
TW_KEY(Shadow, ShadowCol, "0")
TW_KEY(Text, XOffset, "0")
TW_KEY(Text, YOffset, "0")
TW_KEY(Text, Text, "")
TW_KEY(Text, Alignment, "2")
TW_KEY(Text, FontName, "Tahoma")
TW_KEY(Text, FontColor, "0")
TW_KEY(Text, FontSize, "16")
TW_KEY(Text, Opacity, "100")
TW_KEY(Text, Shadow, "True")
TW_KEY(Text, AntiAlias, "True")
TW_KEY(Text, Position, "Center")
TW_KEY(Text, Top, "0")
TW_KEY(Text, Left, "0")
TW_KEY(Text, Width, "300")
TW_KEY(Text, Height, "30")
#undef TW_KEY
}  // namespace keys

// A save option with its editor default.
struct TOptionKey {
  // Points to a settings member of TProcessor rather than to an object, so one constant works with
  // any processor through processor.*key.Set.
  TEffParams TProcessor::*Set;
  std::string_view Key;
  std::string_view Default;
  // Borrows the parsing of TParamKey, so both kinds of key treat text without a number as 0.
  int IntDefault() const { return TParamKey{{}, {}, Default}.IntDefault(); }
  bool BoolDefault() const { return Default == "True"; }
};

namespace options {
// The first argument names both the constant and the member: TW_OPT(JPEG, Quality, "80") defines
// JPEGQuality, pointing to TProcessor::JPEGSettings. A new format needs a member named that way.
#define TW_OPT(set, key, def) \
  inline constexpr TOptionKey set##key{&TProcessor::set##Settings, #key, def};
TW_OPT(JPEG, Quality, "80")
TW_OPT(JPEG, Progressive, "False")
TW_OPT(JPEG, Huffman, "False")
TW_OPT(JPEG, KeepEXIF, "True")
TW_OPT(JPEG, Smooth, "0")
TW_OPT(GIF, ColorBit, "8")
TW_OPT(GIF, Interlaced, "False")
TW_OPT(PNG, ColorBit, "24")
TW_OPT(PNG, Compression, "7")
TW_OPT(PNG, Filter, "0")
TW_OPT(PNG, Interlaced, "False")
TW_OPT(PNG, BckCol, "16777215")
TW_OPT(TIF, Compression, "Uncompressed")
TW_OPT(TIF, JPEGQuality, "80")
TW_OPT(BMP, ColorBit, "24")
TW_OPT(BMP, Compression, "0")
TW_OPT(PCX, ColorBit, "24")
TW_OPT(PCX, Compression, "0")
#undef TW_OPT
}  // namespace options

}  // namespace tw
