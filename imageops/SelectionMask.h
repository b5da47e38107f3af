#pragma once
// A selection: an inclusive bounding box and a membership bit per pixel of the box.
// An empty mask carries the largest int in X1.
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

namespace tw {

class TSelectionMask {
 public:
  TSelectionMask() = default;
  // The inclusive rectangle, corners in either order.
  static TSelectionMask Rectangle(int x1, int y1, int x2, int y2);
  // The ellipse inscribed in the inclusive rectangle.
  static TSelectionMask Ellipse(int x1, int y1, int x2, int y2);

  bool IsEmpty() const { return X1 == INT_MAX; }
  // Membership of the image pixel (x, y); false outside the box.
  bool IsSelected(int x, int y) const;
  int BoxWidth() const { return IsEmpty() ? 0 : X2 - X1 + 1; }
  int BoxHeight() const { return IsEmpty() ? 0 : Y2 - Y1 + 1; }

  int X1 = INT_MAX, Y1 = 0, X2 = 0, Y2 = 0;

  // Recomputes every membership bit of the current box from inside(x, y), image
  // coordinates; for masks of other shapes.
  void SetBits(const std::function<bool(int x, int y)>& inside);

 private:
  std::vector<std::uint8_t> bits_;  // one byte per box pixel, row by row
};

}  // namespace tw
