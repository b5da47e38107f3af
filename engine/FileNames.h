#pragma once
// Naming of output files: base names, the rename pattern and the relative output folder.
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileDates.h"

namespace tw {

// The file name after the last folder separator, without its last extension.
std::string ExtractBaseName(std::string_view path);

// The extension of the file name in path, with its dot and letter case; empty when the
// name has none.
std::string ExtractExtension(std::string_view path);

// A folder name is valid when it is not empty and holds none of " * / : < > ? |.
bool IsValidFolderName(std::string_view name);

// The components of a relative folder path; both \ and / separate them. Throws TError
// "Folder name is not valid!" for an invalid component (also an empty one from a leading
// or doubled separator).
std::vector<std::string> SplitFolderPath(std::string_view relativePath);

// The rename pattern expanded with the source's base name (/F) and its date in local
// time (/d /m /y /h /n /s); /W and /H stay for the caller, who knows the result's size.
std::string BuildNewName(std::string_view pattern, std::string_view sourcePath, TFileTime date);

// Every "/W" and "/H" of name replaced by the width and height.
std::string ReplaceSizeTokens(std::string_view name, int width, int height);

}  // namespace tw
