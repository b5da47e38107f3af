#pragma once
// Which file a path names: its device and inode after symbolic links are followed. Two
// spellings of one file (a symlinked folder, "./", a second hard link, a case-folding
// file system) have one identity; two names that differ only in letter case are two
// files on an ordinary Linux file system.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tw {

struct TFileId {
  dev_t Device = 0;
  ino_t Inode = 0;
  friend bool operator==(const TFileId&, const TFileId&) = default;
};

// The identity of the file path leads to, or nullopt when it does not exist.
std::optional<TFileId> FileIdentity(const std::filesystem::path& path);
// The identity of an open file.
TFileId FileIdentity(int fd);

// A file's identity with its size and modification time: another stamp means the file was
// written, replaced or touched since.
struct TFileStamp {
  TFileId Id;
  std::uintmax_t Size = 0;
  std::int64_t ModifiedNs = 0;
  friend bool operator==(const TFileStamp&, const TFileStamp&) = default;
};
// The stamp of the file path leads to, or nullopt when it does not exist.
std::optional<TFileStamp> FileStamp(const std::filesystem::path& path);

// Whether both paths lead to one existing file.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// The path with every symbolic link in its last component followed, so that a write
// through a link replaces the file it points to and the link stays. A path that is no
// link comes back as it is; a dangling link gives its missing target. Throws TError for
// a loop of links.
std::filesystem::path FollowSymlinks(const std::filesystem::path& path);

}  // namespace tw
