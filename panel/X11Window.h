#pragma once
// The X11 side of a top-level widget, for the few window manager matters Qt leaves out.
#include <xcb/xcb.h>

class QWidget;
class QWindow;

namespace tw {

struct TX11Window {
  xcb_connection_t* Connection = nullptr;  // none on other platforms
  QWindow* Handle = nullptr;
};

// The connection and the native window (created now if need be) of a window on X11;
// empty elsewhere.
TX11Window X11WindowOf(QWidget& window);

}  // namespace tw
