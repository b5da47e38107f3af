#pragma once
// Where the program keeps its files. Everything lives in one data folder with the same
// names and layout as a portable install: "Tarnwell.ini", "DontAskAgain.ini", "Settings/"
// (box list and box presets), "Temp/" (scratch files such as the editor's preview) and
// "presets/".
//
// The data folder is, in this order of precedence:
//   1. $TARNWELL_HOME, when set and not empty;
//   2. the program's own folder, when a file "Tarnwell.ini" stands beside the executable
//      (portable mode);
//   3. $XDG_CONFIG_HOME/tarnwell, when that variable holds an absolute path;
//   4. ~/.config/tarnwell.
// The environment is read at every call, so tests can point the program elsewhere.
#include <filesystem>
#include <optional>
#include <string>

namespace tw {

// The values the data folder depends on, gathered so the rule can be tested by itself.
struct TFolderEnvironment {
  std::optional<std::string> TarnwellHome;   // $TARNWELL_HOME
  std::optional<std::string> XdgConfigHome;  // $XDG_CONFIG_HOME
  std::filesystem::path Home;                // the user's home folder
  std::filesystem::path ProgramFolder;       // folder of the running executable
};

// The environment of this process.
TFolderEnvironment CurrentFolderEnvironment();
// The data folder for an environment (rule above).
std::filesystem::path ResolveDataFolder(const TFolderEnvironment& environment);

// Full path of the running executable (/proc/self/exe).
std::filesystem::path ProgramFile();
// The user's configuration folder: $XDG_CONFIG_HOME when absolute, else ~/.config.
std::filesystem::path UserConfigFolder();

std::filesystem::path DataFolder();
std::filesystem::path SettingsFolder();  // DataFolder() / "Settings"
std::filesystem::path TempFolder();      // DataFolder() / "Temp"

// Creates the data, settings and temporary folders where missing. Throws TError naming
// the folder and the system's reason when one cannot be created.
void CreateAppFolders();

}  // namespace tw
