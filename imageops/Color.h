#pragma once
// Colour values: red in the lowest byte, then green, then blue. A value whose top byte
// is set names a system colour and is resolved through a fixed table first.
#include <cstdint>

namespace tw {

using TColor = std::int32_t;

struct TRGBTriple {
  std::uint8_t b = 0, g = 0, r = 0;
  friend bool operator==(const TRGBTriple&, const TRGBTriple&) = default;
};

// The system button-face colour, the initial background of every image view.
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;

// A system colour resolved to its RGB value; other values unchanged (top byte cleared).
TColor ResolveColor(TColor color);
// The stored bytes blue, green, red of a colour (system colours resolved).
TRGBTriple ColorToRGBTriple(TColor color);

}  // namespace tw
