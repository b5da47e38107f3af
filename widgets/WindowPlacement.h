#pragma once
// Where windows stand: the screen a window stands on, centring on the screen, the screen a
// stored position belongs to, the value popup's spot kept inside the work area, and the
// panel's geometry: placed from its stored values, the left it stores, snapped to the
// work area's edges while dragged, and fitted to its column's height.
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

// The stored panel left that stands for "flush with the work area's right edge".
inline constexpr int kDefaultLeft = -100;

// The screen a stored panel rectangle belongs to: the right-hand default belongs to the
// primary screen, any other to the screen it overlaps most.
QScreen* ScreenOfStoredPanel(const QRect& stored);

// Where the panel stands when shown, from the stored left, top and height, inside the work
// area of its screen: a left of kDefaultLeft becomes flush with the work area's right
// edge; the height is at most the work area's; a panel reaching beyond an edge of the work
// area (a top or side bar, a screen edge) is moved in to stand flush with it.
struct TPanelPlacement {
  int Left = 0;
  int Top = 0;
  int Height = 0;
};
TPanelPlacement PlacePanel(int storedLeft, int storedTop, int storedHeight, const QRect& workArea,
                           int panelWidth);

// The left stored when the panel closes: with auto hide on, a panel beyond the work area's
// right edge is stored docked right (flush with it) and one beyond its left edge flush
// with that edge.
int LeftToStore(int left, int panelWidth, const QRect& workArea, bool autoHide);

// Where a window dragged to rect stands: each edge within snapDistance of the same edge
// of the work area moves onto it (left and top win over right and bottom).
QPoint SnapToArea(const QRect& rect, const QRect& area, int snapDistance = 10);

// The panel given a height: at most the work area's; a panel whose bottom stands on the
// work area's bottom (and whose top is not on its top) keeps its bottom there, any other
// keeps its top.
QRect FitPanelHeight(const QRect& panel, int height, const QRect& workArea);

// Gives the panel a geometry and holds it at that height: the window manager then sees a
// window of fixed size, which it offers neither to resize nor to maximise (the panel
// sizes itself, to its column and with its own grips).
void SetPanelGeometry(QWidget& panel, const QRect& geometry);

}  // namespace tw
