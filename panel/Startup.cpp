#include "panel/Startup.h"

#include <QDir>
#include <QLibraryInfo>
#include <cstdlib>
#include <string_view>

namespace tw {
namespace {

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

bool XcbPluginPresent() {
  const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
  return !platforms.entryList({"libqxcb*"}, QDir::Files).isEmpty();
}

}  // namespace

bool ShouldUseXWayland(const TPlatformEnvironment& environment) {
  return environment.WaylandDisplay && environment.X11Display && !environment.QpaPlatform &&
         !environment.PlatformArgument && environment.XcbPluginPresent;
}

bool PreferXWayland(int argc, char** argv) {
  const TPlatformEnvironment environment{
      NonEmptyVariable("WAYLAND_DISPLAY"), NonEmptyVariable("DISPLAY"),
      NonEmptyVariable("QT_QPA_PLATFORM"), HasPlatformArgument(argc, argv), XcbPluginPresent()};
  if (!ShouldUseXWayland(environment)) return false;
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  return true;
}

}  // namespace tw
