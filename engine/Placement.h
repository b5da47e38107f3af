#pragma once
// The placement shared by the text and watermark effects: nine named positions plus an
// offset, and opacity percentages as transparency values.
#include <optional>
#include <string_view>

namespace tw {

struct TPlacement {
  int Left = 0, Top = 0;
  friend bool operator==(const TPlacement&, const TPlacement&) = default;
};

// The box's top-left corner for one of the nine PositionChoices (matched exactly);
// nullopt for any other text, which leaves the box where it starts and the offsets unused.
std::optional<TPlacement> PlaceBox(std::string_view position, int pictureWidth, int pictureHeight,
                                   int boxWidth, int boxHeight, int xOffset, int yOffset);

// The offsets (Left: X, Top: Y) that make PlaceBox put the box's top-left corner at left,
// top: the inverse of PlaceBox; nullopt for a text that is not one of the nine positions.
std::optional<TPlacement> OffsetsForBox(std::string_view position, int pictureWidth,
                                        int pictureHeight, int boxWidth, int boxHeight, int left,
                                        int top);

// An opacity percentage as transparency 0..255: round(opacity × 255 / 100), halves to even.
int OpacityToTransparency(int opacity);

}  // namespace tw
