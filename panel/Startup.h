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
};

bool ShouldUseXWayland(const TPlatformEnvironment& environment);

// Reads the environment and the command line, and sets QT_QPA_PLATFORM=xcb when
// ShouldUseXWayland says so. Returns whether it did.
bool PreferXWayland(int argc, char** argv);

}  // namespace tw
