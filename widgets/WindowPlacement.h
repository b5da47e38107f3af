#pragma once
// Placing windows: the screen a window stands on, centring on the screen, the screen a
// stored position belongs to, and the value popup's spot above a label kept inside
// the work area.
#include <QPoint>
#include <QRect>

class QScreen;
class QWidget;

namespace tw {

// The screen a window stands on: the one holding its centre, else the one Qt has it on,
// else the primary screen.
QScreen* ScreenOf(const QWidget& window);

// The screen a stored window rectangle belongs to: the screen it overlaps most; the
// primary screen when it overlaps none (its monitor is gone).
QScreen* ScreenOverlappingMost(const QRect& rect);

// Moves a top-level window so that its frame stands centred in the work area of the
// screen it is on (the primary screen before it is first shown).
void CenterOnScreen(QWidget& window);

// Keeps a window of the given width inside the work area horizontally: flush with the
// right edge when it would stick out there, then flush with the left edge when it would
// stick out there (so a window wider than the work area starts at its left edge).
int ClampLeftToWorkArea(int left, int width, const QRect& workArea);

}  // namespace tw
