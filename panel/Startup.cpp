/*
 * Picks Qt's display platform from the session's environment. PreferXWayland gathers the facts,
 * ChoosePlatform decides from them alone, and the result goes into QT_QPA_PLATFORM. Qt reads that
 * variable when the application object is constructed, so the call has to come earlier.
 */
#include "panel/Startup.h"

#include <QDir>
#include <QLibraryInfo>
#include <cstdlib>
#include <string_view>

namespace tw {
namespace {

// An empty variable counts as unset. The value is copied because a later setenv may invalidate
// getenv's pointer.
std::optional<std::string> NonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

bool HasPlatformArgument(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "-platform" || argument == "--platform" || argument.starts_with("-platform="))
      return true;
  }
  return false;
}

// Looks only for a matching file name; the plugin is not loaded.
bool PlatformPluginPresent(const char* pattern) {
  const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
  return !platforms.entryList({pattern}, QDir::Files).isEmpty();
}

}  // namespace

TPlatformChoice ChoosePlatform(const TPlatformEnvironment& environment) {
  if (!environment.WaylandDisplay || environment.QpaPlatform || environment.PlatformArgument)
    return TPlatformChoice::Unchanged;
  // With DISPLAY set but no xcb plugin the choice is left to Qt, even when the Wayland plugin is
  // present.
  if (environment.X11Display)
    return environment.XcbPluginPresent ? TPlatformChoice::XWayland : TPlatformChoice::Unchanged;
  return environment.WaylandPluginPresent ? TPlatformChoice::WaylandWindow
                                          : TPlatformChoice::NoXWayland;
}

std::string NoXWaylandMessage(TPlatformChoice choice) {
  std::string message =
      "This Wayland session has no XWayland. Wayland lets no program keep itself on top or "
      "place itself at the screen edge, so the Tarnwell panel runs through XWayland: install "
      "it (the package xwayland) and log in again.";
  if (choice == TPlatformChoice::WaylandWindow)
    message +=
        " Until then Tarnwell runs as a plain window that may not stay on top, and "
        "auto hide is off.";
  else if (choice == TPlatformChoice::NoXWayland)
    message += " Tarnwell cannot start without it here.";
  return message;
}

TPlatformChoice PreferXWayland(int argc, char** argv) {
  const TPlatformEnvironment environment{
      NonEmptyVariable("WAYLAND_DISPLAY"), NonEmptyVariable("DISPLAY"),
      NonEmptyVariable("QT_QPA_PLATFORM"), HasPlatformArgument(argc, argv),
      PlatformPluginPresent("libqxcb*"),   PlatformPluginPresent("libqwayland*")};
  const TPlatformChoice choice = ChoosePlatform(environment);
  // Overwriting (the 1) matters: a variable that is set but empty passed as unset above and would
  // otherwise stay empty.
  if (choice == TPlatformChoice::XWayland) setenv("QT_QPA_PLATFORM", "xcb", 1);
  if (choice == TPlatformChoice::WaylandWindow) setenv("QT_QPA_PLATFORM", "wayland", 1);
  return choice;
}

}  // namespace tw
