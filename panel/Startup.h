#pragma once
// Start-up decisions taken before the Qt application object exists.
#include <optional>
#include <string>

namespace tw {

// What decides the display platform. Wayland does not let a program keep itself on top
// or place its own window, so on a Wayland session the panel runs through XWayland
// (Qt's xcb platform) when it is there, unless the user chose a platform.
struct TPlatformEnvironment {
  std::optional<std::string> WaylandDisplay;  // $WAYLAND_DISPLAY
  std::optional<std::string> X11Display;      // $DISPLAY (set by XWayland)
  std::optional<std::string> QpaPlatform;     // $QT_QPA_PLATFORM
  bool PlatformArgument = false;              // -platform on the command line
  bool XcbPluginPresent = false;
  bool WaylandPluginPresent = false;
};

enum class TPlatformChoice {
  Unchanged,      // an X11 session, or the user chose the platform: Qt's own choice
  XWayland,       // a Wayland session with XWayland: through XWayland
  WaylandWindow,  // a Wayland session without XWayland: a plain Wayland window
  NoXWayland,     // a Wayland session without XWayland or Qt's Wayland plugin
};

TPlatformChoice ChoosePlatform(const TPlatformEnvironment& environment);

// What a user on a Wayland session without XWayland is told (on standard error, and in a
// message box when the panel can still start as a plain window).
std::string NoXWaylandMessage(TPlatformChoice choice);

// Reads the environment and the command line, and sets QT_QPA_PLATFORM to xcb or wayland
// as ChoosePlatform says. Returns the choice.
TPlatformChoice PreferXWayland(int argc, char** argv);

}  // namespace tw
