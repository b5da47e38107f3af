#pragma once
// Keeping a window out of the taskbar and the pager on X11. Qt's tool windows become
// utility windows, which most taskbars leave out but some show; the window manager
// hints below say it plainly. Other platforms: nothing to do.
class QWidget;

namespace tw {

// Marks the window for the window manager, now and at every later map: just before each
// map the state goes into the window's _NET_WM_STATE (window managers drop it when a
// window is withdrawn), and once the window is mapped it is asked for again with the
// client message of the EWMH (a state sent before the map is ignored).
void KeepOutOfTaskbar(QWidget& window);

}  // namespace tw
