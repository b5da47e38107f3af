#pragma once
// Placing the small windows: centring on the screen, and the value popup's spot above a
// label kept inside the work area.
#include <QPoint>
#include <QRect>

class QWidget;

namespace tw {

// Moves a top-level window so that its frame stands centred in the work area of the
// screen it is on (the primary screen before it is first shown).
void CenterOnScreen(QWidget& window);

// Keeps a window of the given width inside the work area horizontally: flush with the
// right edge when it would stick out there, then flush with the left edge when it would
// stick out there (so a window wider than the work area starts at its left edge).
int ClampLeftToWorkArea(int left, int width, const QRect& workArea);

}  // namespace tw
