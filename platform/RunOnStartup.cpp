#include "platform/RunOnStartup.h"

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/IniFile.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

constexpr const char* kEntrySection = "Desktop Entry";

// A program path as one argument of an Exec line: quoted, with the characters that
// stay special inside quotes escaped.
std::string QuoteExecArgument(const std::string& argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Desktop entry string values escape backslashes themselves; Exec lines also double '%'.
std::string EscapeExecValue(const std::string& exec) {
  std::string escaped;
  for (char c : exec) {
    if (c == '\\') escaped += '\\';
    if (c == '%') escaped += '%';
    escaped += c;
  }
  return escaped;
}

}  // namespace

fs::path AutostartEntryPath() {
  return UserConfigFolder() / "autostart" / "tarnwell.desktop";
}

std::string AutostartEntryText(const fs::path& program) {
  return std::string("[") + kEntrySection + "]\n" +
         "Type=Application\n"
         "Name=Tarnwell\n"
         "Comment=Edit pictures in one drag\n"
         "Exec=" +
         EscapeExecValue(QuoteExecArgument(program.string())) + "\n" +
         "Icon=tarnwell\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool IsRunOnStartup() {
  fs::path entry = AutostartEntryPath();
  if (!fs::is_regular_file(entry)) return false;
  try {
    return !TIniFile(entry).ReadString(kEntrySection, "Exec", "").empty();
  } catch (const TError&) {
    return false;  // an entry we cannot read does not start anything either
  }
}

void SetRunOnStartup(bool on, const fs::path& program) {
  fs::path entry = AutostartEntryPath();
  if (!on) {
    std::error_code error;
    fs::remove(entry, error);
    if (error) throw TError("Cannot remove " + entry.string() + ": " + error.message());
    return;
  }
  std::error_code error;
  fs::create_directories(entry.parent_path(), error);
  if (error)
    throw TError("Cannot create the folder " + entry.parent_path().string() + ": " +
                 error.message());
  WriteFileAtomically(entry, AutostartEntryText(program));
}

}  // namespace tw
