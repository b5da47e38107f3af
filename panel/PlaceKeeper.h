#pragma once
// Keeping Qt's idea of where the panel stands true on X11. A reparenting window manager
// (openbox) frames a window and places the frame where the window asked to stand without
// a word to the window; Qt, reading its window's place from the server in between, may
// take the frame's first place (the screen's corner) for the window's. Qt then maps drops
// and the pointer to wrong points (the first drop is refused) and sends the window to that
// corner at its next resize. Other platforms: nothing to do.
class QWidget;

namespace tw {

// Each time the window is shown, asks the X server where it stands and, when Qt believes
// otherwise, sets that place again (the window does not move; the window manager
// confirms it and Qt takes it). Called once per window.
void KeepPlaceKnown(QWidget& window);

}  // namespace tw
