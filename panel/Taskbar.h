#pragma once
// Keeping a window out of the taskbar and the pager on X11. Qt's tool windows become
// utility windows, which most taskbars leave out but some show; the window manager
// hints below say it plainly. Other platforms: nothing to do.
class QWidget;

namespace tw {

// Marks the window for the window manager: before its first show, and again on every
// show (window managers drop the state when a window is withdrawn).
void KeepOutOfTaskbar(QWidget& window);

}  // namespace tw
