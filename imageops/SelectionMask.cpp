#include "imageops/SelectionMask.h"

#include <algorithm>
#include <utility>

namespace tw {

namespace {

// A mask over the normalised box with every membership bit given by inside(x, y).
template <typename Inside>
TSelectionMask MakeMask(int x1, int y1, int x2, int y2, Inside inside) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  TSelectionMask mask;
  mask.X1 = x1;
  mask.Y1 = y1;
  mask.X2 = x2;
  mask.Y2 = y2;
  mask.SetBits([&](int x, int y) { return inside(x, y, x1, y1, x2, y2); });
  return mask;
}

}  // namespace

TSelectionMask TSelectionMask::Rectangle(int x1, int y1, int x2, int y2) {
  return MakeMask(x1, y1, x2, y2, [](int, int, int, int, int, int) { return true; });
}

TSelectionMask TSelectionMask::Ellipse(int x1, int y1, int x2, int y2) {
  // A pixel belongs when its centre lies inside the ellipse that touches the box's
  // outer edges, so a one-pixel box still selects its pixel.
  return MakeMask(x1, y1, x2, y2, [](int x, int y, int bx1, int by1, int bx2, int by2) {
    double rx = (bx2 - bx1 + 1) / 2.0, ry = (by2 - by1 + 1) / 2.0;
    double dx = (x + 0.5 - (bx1 + rx)) / rx, dy = (y + 0.5 - (by1 + ry)) / ry;
    return dx * dx + dy * dy <= 1.0;
  });
}

bool TSelectionMask::IsSelected(int x, int y) const {
  if (IsEmpty() || x < X1 || x > X2 || y < Y1 || y > Y2) return false;
  return bits_[static_cast<std::size_t>(y - Y1) * BoxWidth() + (x - X1)] != 0;
}

void TSelectionMask::SetBits(const std::function<bool(int x, int y)>& inside) {
  bits_.assign(static_cast<std::size_t>(BoxWidth()) * BoxHeight(), 0);
  std::size_t i = 0;
  for (int y = Y1; y <= Y2; ++y)
    for (int x = X1; x <= X2; ++x) bits_[i++] = inside(x, y) ? 1 : 0;
}

}  // namespace tw
