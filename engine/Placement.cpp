/*
 * Places a box inside a picture from a position name and two offsets, and works back from a wanted
 * corner to the offsets. Both directions fetch a pair of anchors by name and apply one edge rule
 * to each axis separately, so they undo each other exactly. Opacity scaling stands apart and
 * shares no state with them.
 */
#include "engine/Placement.h"

#include <array>
#include <cmath>

#include "engine/ParamTable.h"

namespace tw {

namespace {

enum class TAnchor { Start, Middle, End };

struct TAnchors {
  TAnchor Horizontal, Vertical;
};

// The anchors of each placement name, in the order of PositionChoices: Center, Top Left,
// Top Center, Top Right, Left, Right, Bottom Left, Bottom Center, Bottom Right.
constexpr std::array<TAnchors, PositionChoices.size()> PositionAnchors{{
    {TAnchor::Middle, TAnchor::Middle},
    {TAnchor::Start, TAnchor::Start},
    {TAnchor::Middle, TAnchor::Start},
    {TAnchor::End, TAnchor::Start},
    {TAnchor::Start, TAnchor::Middle},
    {TAnchor::End, TAnchor::Middle},
    {TAnchor::Start, TAnchor::End},
    {TAnchor::Middle, TAnchor::End},
    {TAnchor::End, TAnchor::End},
}};

int Edge(TAnchor anchor, int outer, int inner, int offset) {
  switch (anchor) {
    case TAnchor::Start:
      return offset;
    case TAnchor::Middle:
      // The halving drops the remainder toward zero: outer 100 and inner 31 give 34, and inner 131
      // gives -15, a box that starts outside the picture.
      return (outer - inner) / 2 + offset;
    case TAnchor::End:
      return outer - inner + offset;
  }
  return offset;
}

// The offset that gives edge, for Edge's rule.
int OffsetOf(TAnchor anchor, int outer, int inner, int edge) {
  // The offset is added after the halving, so subtracting the edge at offset 0 is exact: with base
  // 34, edge 40 gives offset 6.
  return edge - Edge(anchor, outer, inner, 0);
}

const TAnchors* AnchorsOf(std::string_view position) {
  for (std::size_t i = 0; i < PositionChoices.size(); ++i)
    if (PositionChoices[i].Value == position) return &PositionAnchors[i];
  return nullptr;
}

}  // namespace

std::optional<TPlacement> OffsetsForBox(std::string_view position, int pictureWidth,
                                        int pictureHeight, int boxWidth, int boxHeight, int left,
                                        int top) {
  const TAnchors* anchors = AnchorsOf(position);
  if (!anchors) return std::nullopt;
  return TPlacement{OffsetOf(anchors->Horizontal, pictureWidth, boxWidth, left),
                    OffsetOf(anchors->Vertical, pictureHeight, boxHeight, top)};
}

std::optional<TPlacement> PlaceBox(std::string_view position, int pictureWidth, int pictureHeight,
                                   int boxWidth, int boxHeight, int xOffset, int yOffset) {
  const TAnchors* anchors = AnchorsOf(position);
  if (!anchors) return std::nullopt;
  return TPlacement{Edge(anchors->Horizontal, pictureWidth, boxWidth, xOffset),
                    Edge(anchors->Vertical, pictureHeight, boxHeight, yOffset)};
}

int OpacityToTransparency(int opacity) {
  // Grows with opacity: 0 gives 0 and 100 gives 255, while 30 makes 76.5 and becomes 76.
  return static_cast<int>(std::nearbyint(opacity * 255.0 / 100.0));
}

}  // namespace tw
