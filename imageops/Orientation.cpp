/*
 * Turns photos upright by their EXIF orientation. One table ties each lossless transform both to a
 * matrix, with which Compose multiplies turns, and to a rotation and mirror, which ApplyTurn
 * carries out on pixels. The two descriptions of a turn must agree, or composed turns would differ
 * from applied ones.
 */
#include "imageops/Orientation.h"

#include <array>

#include "imageio/metadata/Metadata.h"
#include "imageops/Geometry.h"

namespace tw {

namespace {

// A turn as the matrix that maps a pixel's position (x right, y down, about the centre)
// to its new one.
struct TMatrix {
  int A, B, C, D;  // x' = A x + B y, y' = C x + D y
  friend bool operator==(const TMatrix&, const TMatrix&) = default;
};

struct TTurn {
  TJpegTransform Transform;
  TMatrix Matrix;
  int ClockwiseDegrees;  // the pixel work: a rotation first ...
  bool Mirror;           // ... then a mirror,
  TFlipDirection Direction;
};

// Transpose shows how a row fits together: 90 degrees clockwise takes (x, y) to (-y, x), and the
// left-right mirror then gives (y, x), which is the matrix 0, 1, 1, 0.
constexpr std::array<TTurn, 8> kTurns{{
    {TJpegTransform::None, {1, 0, 0, 1}, 0, false, TFlipDirection::LeftRight},
    {TJpegTransform::MirrorLeftRight, {-1, 0, 0, 1}, 0, true, TFlipDirection::LeftRight},
    {TJpegTransform::MirrorUpsideDown, {1, 0, 0, -1}, 0, true, TFlipDirection::UpsideDown},
    {TJpegTransform::Transpose, {0, 1, 1, 0}, 90, true, TFlipDirection::LeftRight},
    {TJpegTransform::Transverse, {0, -1, -1, 0}, 90, true, TFlipDirection::UpsideDown},
    {TJpegTransform::Rotate90, {0, -1, 1, 0}, 90, false, TFlipDirection::LeftRight},
    {TJpegTransform::Rotate180, {-1, 0, 0, -1}, 180, false, TFlipDirection::LeftRight},
    {TJpegTransform::Rotate270, {0, 1, -1, 0}, 270, false, TFlipDirection::LeftRight},
}};

// Cut has no row in the table and so falls through to None, the first one.
const TTurn& TurnOf(TJpegTransform transform) {
  for (const TTurn& turn : kTurns)
    if (turn.Transform == transform) return turn;
  return kTurns[0];
}

TMatrix Times(const TMatrix& m, const TMatrix& n) {
  return {m.A * n.A + m.B * n.C, m.A * n.B + m.B * n.D, m.C * n.A + m.D * n.C,
          m.C * n.B + m.D * n.D};
}

}  // namespace

TJpegTransform UprightTransform(int orientation) {
  constexpr std::array<TJpegTransform, 8> kByOrientation{
      TJpegTransform::None,       TJpegTransform::MirrorLeftRight,
      TJpegTransform::Rotate180,  TJpegTransform::MirrorUpsideDown,
      TJpegTransform::Transpose,  TJpegTransform::Rotate90,
      TJpegTransform::Transverse, TJpegTransform::Rotate270};
  // Orientations count from 1: 6 reads element 5, Rotate90.
  return orientation >= 1 && orientation <= 8 ? kByOrientation[orientation - 1]
                                              : TJpegTransform::None;
}

TJpegTransform Compose(TJpegTransform first, TJpegTransform then) {
  // The right factor acts first, so the order matters: Rotate90 then MirrorLeftRight is Transpose,
  // the other way round Transverse.
  const TMatrix both = Times(TurnOf(then).Matrix, TurnOf(first).Matrix);
  for (const TTurn& turn : kTurns)
    if (turn.Matrix == both) return turn.Transform;
  // Not reached with the present table, since the product of two of its matrices is again one of
  // the eight.
  return TJpegTransform::None;
}

bool SwapsSides(TJpegTransform turn) {
  return TurnOf(turn).ClockwiseDegrees % 180 != 0;
}

void ApplyTurn(TPixelProcessor& proc, TJpegTransform transform) {
  const TTurn& turn = TurnOf(transform);
  // The rotation must come before the mirror, as the table assumes; swapped, Transpose would come
  // out as Transverse.
  if (turn.ClockwiseDegrees != 0) RotateImage(proc, -turn.ClockwiseDegrees, false);
  if (turn.Mirror) Flip(proc, turn.Direction);
}

void TurnUpright(TImageView& view) {
  const TJpegTransform turn = UprightTransform(ReadOrientation(view.IO().Metadata));
  if (turn == TJpegTransform::None) return;
  ApplyTurn(view.Proc(), turn);
  // Marked only after the pixels are turned; without the mark, a second call would turn them
  // again.
  MarkUpright(view.IO().Metadata);
}

}  // namespace tw
