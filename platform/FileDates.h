#pragma once
// File dates. Linux keeps no settable creation time, so the "creation time" of a file is
// its modification time: the date file managers show and copy tools keep.
#include <chrono>
#include <filesystem>
#include <optional>

namespace tw {

using TFileTime = std::chrono::system_clock::time_point;

// The file's modification time, or nullopt when it cannot be read.
std::optional<TFileTime> GetCreationTime(const std::filesystem::path& path);
// Sets the modification time (the access time is left alone); false when the file
// cannot be changed.
bool SetCreationTime(const std::filesystem::path& path, TFileTime time);

}  // namespace tw
