#pragma once
// Keeping a window out of the taskbar and the pager on X11. Qt's tool windows become
// utility windows, which most taskbars leave out but some show; the window manager
// hints below say it plainly. Nor may the window manager minimise such a window: with no
// taskbar entry it could not be found again. Other platforms: nothing to do.
class QWidget;

namespace tw {

// Marks the window for the window manager, now and at every later map: just before each
// map the state goes into the window's _NET_WM_STATE (window managers drop it when a
// window is withdrawn), and once the window is mapped it is asked for again with the
// client message of the EWMH (a state sent before the map is ignored). Before each map the
// window is also typed a toolbar, which window managers offer moving and closing but no
// minimising.
void KeepOutOfTaskbar(QWidget& window);

}  // namespace tw
