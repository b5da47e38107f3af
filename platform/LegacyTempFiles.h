#pragma once
// Temporaries left by earlier versions, which did not name their writer: ".NAME.XXXXXX"
// beside the file NAME they were to replace, ".tarnwell-step-XXXXXX" from the lossless
// road's steps, and "tarnwell-cli-XXXXXX" folders holding a command line's recipe in the
// temporary folder (XXXXXX from mkstemp or mkdtemp). Nothing says whether their writer
// still runs, so one is removed only when nothing else can have made it: ours, older
// than 24 hours, as mkstemp left it (a regular file of mode 0600), with its NAME beside
// it and a random part that is not a plain word.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string_view>

namespace tw {

// Whether the entry name in folder, with status st, is such a temporary.
bool IsStaleLegacyTemporary(const std::filesystem::path& folder, std::string_view name,
                            const struct stat& st, std::chrono::system_clock::duration age);

// Removes the command line's stale recipe folders from the temporary folder.
void SweepLegacyTemporaryFolders();

}  // namespace tw
