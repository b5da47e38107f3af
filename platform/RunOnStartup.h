#pragma once
// Starting the program at logon through an XDG autostart entry,
// <user config folder>/autostart/tarnwell.desktop, whose Exec line is the program's
// full path.
#include <filesystem>

namespace tw {

std::filesystem::path AutostartEntryPath();

// True when the entry exists, can be read and has a non-empty Exec line.
bool IsRunOnStartup();
// Writes the entry (atomically) for program, or removes it when on is false. Throws
// TError with the system's message when the entry cannot be written or removed.
void SetRunOnStartup(bool on, const std::filesystem::path& program);

// The entry's text for program (Exec quoted as desktop entries require).
std::string AutostartEntryText(const std::filesystem::path& program);

}  // namespace tw
