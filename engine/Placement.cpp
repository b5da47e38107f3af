#include "engine/Placement.h"

#include <array>
#include <cmath>

namespace tw {

namespace {

enum class TAnchor { Start, Middle, End };

struct TPosition {
  std::string_view Name;
  TAnchor Horizontal, Vertical;
};

constexpr std::array<TPosition, 9> Positions{{
    {"Top Left", TAnchor::Start, TAnchor::Start},
    {"Top Center", TAnchor::Middle, TAnchor::Start},
    {"Top Right", TAnchor::End, TAnchor::Start},
    {"Left", TAnchor::Start, TAnchor::Middle},
    {"Center", TAnchor::Middle, TAnchor::Middle},
    {"Right", TAnchor::End, TAnchor::Middle},
    {"Bottom Left", TAnchor::Start, TAnchor::End},
    {"Bottom Center", TAnchor::Middle, TAnchor::End},
    {"Bottom Right", TAnchor::End, TAnchor::End},
}};

int Edge(TAnchor anchor, int outer, int inner, int offset) {
  switch (anchor) {
    case TAnchor::Start:
      return offset;
    case TAnchor::Middle:
      return (outer - inner) / 2 + offset;
    case TAnchor::End:
      return outer - inner + offset;
  }
  return offset;
}

}  // namespace

std::optional<TPlacement> PlaceBox(std::string_view position, int pictureWidth, int pictureHeight,
                                   int boxWidth, int boxHeight, int xOffset, int yOffset) {
  for (const TPosition& p : Positions)
    if (p.Name == position)
      return TPlacement{Edge(p.Horizontal, pictureWidth, boxWidth, xOffset),
                        Edge(p.Vertical, pictureHeight, boxHeight, yOffset)};
  return std::nullopt;
}

int OpacityToTransparency(int opacity) {
  return static_cast<int>(std::nearbyint(opacity * 255.0 / 100.0));
}

}  // namespace tw
