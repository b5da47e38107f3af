/*
 * Compares files by the device and inode that stat reports, adds size and time to notice changes,
 * and follows links by name where the target's path is needed.
 */
#include "platform/FileIdentity.h"

#include <sys/stat.h>

#include "platform/Error.h"

namespace tw {

namespace fs = std::filesystem;

std::optional<TFileId> FileIdentity(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return TFileId{st.st_dev, st.st_ino};
}

TFileId FileIdentity(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  return TFileId{st.st_dev, st.st_ino};
}

std::optional<TFileStamp> FileStamp(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return TFileStamp{{st.st_dev, st.st_ino},
                    static_cast<std::uintmax_t>(st.st_size),
                    std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

bool SameFile(const fs::path& a, const fs::path& b) {
  std::optional<TFileId> first = FileIdentity(a);
  // Without the check on first, two missing paths would compare equal as nullopt.
  return first && first == FileIdentity(b);
}

fs::path FollowSymlinks(const fs::path& path) {
  // The kernel's own limit on links followed in one lookup.
  constexpr int maxLinks = 40;
  fs::path current = path;
  for (int i = 0; i < maxLinks; ++i) {
    std::error_code error;
    // A missing path is no link either, so a dangling link ends here with its target's name.
    if (!fs::is_symlink(current, error)) return current;
    fs::path target = fs::read_symlink(current, error);
    if (error) return current;
    // A relative target counts from the link's own folder: /a/link pointing to ../b/f becomes
    // /a/../b/f.
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  throw TError("Too many levels of symbolic links at " + path.string());
}

}  // namespace tw
