#pragma once
// The freedesktop trash: files removed by the program go where the file manager can
// restore them. A file on the home folder's device goes to $XDG_DATA_HOME/Trash (default
// ~/.local/share/Trash); a file on another volume to that volume's "$topdir/.Trash/UID"
// when the administrator made a sticky ".Trash" there, else to "$topdir/.Trash-UID". Each
// trashed file gets its ".trashinfo" (original path, deletion date) beside it.
#include <filesystem>
#include <optional>

namespace tw {

// The trash folder (holding "files" and "info") a file would go to, or none when no trash
// can take it on its volume. Folders are created as needed.
std::optional<std::filesystem::path> TrashFolderFor(const std::filesystem::path& file);

// Moves file into its trash under a name not used there yet; returns the trashed path.
// Throws TError naming the file and the reason when no trash can take it, so the caller
// can decide to delete it instead.
std::filesystem::path MoveToTrash(const std::filesystem::path& file);

}  // namespace tw
