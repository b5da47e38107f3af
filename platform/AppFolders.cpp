/*
 * Works out the program's folders from the environment and creates them. The values are gathered
 * first and the precedence rule is then applied to them alone, apart from one look for the
 * portable ini file. Nothing is cached, so a changed variable moves later results.
 */
#include "platform/AppFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/Error.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

// A variable set to the empty string counts as unset.
std::optional<std::string> NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

// HOME wins over the password database; with neither there is no sensible default, so it throws.
fs::path HomeFolder() {
  if (auto home = NonEmptyEnv("HOME")) return *home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
  throw TError("Cannot find the home folder: HOME is not set");
}

// $XDG_CONFIG_HOME counts only when absolute; relative values are to be ignored.
std::optional<fs::path> AbsoluteXdgConfigHome(const std::optional<std::string>& value) {
  if (!value || !fs::path(*value).is_absolute()) return std::nullopt;
  return fs::path(*value);
}

void CreateFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw TError("Cannot create the folder " + folder.string() + ": " + error.message());
  if (!fs::is_directory(folder))
    throw TError("Cannot create the folder " + folder.string() + ": a file of that name exists");
}

}  // namespace

TFolderEnvironment CurrentFolderEnvironment() {
  return {NonEmptyEnv("TARNWELL_HOME"), NonEmptyEnv("XDG_CONFIG_HOME"), HomeFolder(),
          ProgramFile().parent_path()};
}

// With no earlier rule matching, XDG_CONFIG_HOME=/srv/conf gives /srv/conf/tarnwell, while the
// relative value "conf" is passed over for .config/tarnwell under the home folder.
fs::path ResolveDataFolder(const TFolderEnvironment& environment) {
  if (environment.TarnwellHome && !environment.TarnwellHome->empty())
    return *environment.TarnwellHome;
  // ProgramFile() is empty when the link cannot be read; without this test the ini file would then
  // be looked for in the current directory.
  if (!environment.ProgramFolder.empty() &&
      fs::is_regular_file(environment.ProgramFolder / "Tarnwell.ini"))
    return environment.ProgramFolder;
  if (auto config = AbsoluteXdgConfigHome(environment.XdgConfigHome)) return *config / "tarnwell";
  return environment.Home / ".config" / "tarnwell";
}

fs::path ProgramFile() {
  std::error_code error;
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : program;
}

fs::path UserConfigFolder() {
  if (auto config = AbsoluteXdgConfigHome(NonEmptyEnv("XDG_CONFIG_HOME"))) return *config;
  return HomeFolder() / ".config";
}

fs::path DataFolder() {
  return ResolveDataFolder(CurrentFolderEnvironment());
}
fs::path SettingsFolder() {
  return DataFolder() / "Settings";
}
fs::path TempFolder() {
  return DataFolder() / "Temp";
}

void CreateAppFolders() {
  // Resolved once, so all three folders are sure to share the same root.
  fs::path data = DataFolder();
  CreateFolder(data);
  CreateFolder(data / "Settings");
  CreateFolder(data / "Temp");
}

}  // namespace tw
