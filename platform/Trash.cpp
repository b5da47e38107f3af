/*
 * Moves a file into a freedesktop trash by renaming it, never by copying, which is why a trash is
 * chosen only on the device that holds the file. TrashFolderFor tries the home trash first, then
 * one at the top of the file's volume. MoveToTrash has ReserveName claim a name by writing the
 * info record before the file is renamed, and takes that record away again when the rename fails.
 * Nothing is remembered between calls.
 */
#include "platform/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>

#include "platform/Error.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

// None when the path cannot be examined. A symbolic link is examined itself, not what it points
// to.
std::optional<dev_t> DeviceOf(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  return info.st_dev;
}

// The XDG rules ignore a relative XDG_DATA_HOME, so only a value starting with "/" counts.
fs::path HomeTrash() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
    return fs::path(data) / "Trash";
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : "/") / ".local" / "share" / "Trash";
}

// The folder a path's volume is mounted at: the highest ancestor on the same device.
fs::path TopDirectory(const fs::path& file) {
  // With a volume mounted at /media/usb, /media/usb/a/eye.jpg starts at /media/usb/a, climbs to
  // /media/usb and stops, since /media is on another device.
  fs::path top = fs::absolute(file).parent_path();
  const auto device = DeviceOf(top);
  while (top.has_relative_path() && DeviceOf(top.parent_path()) == device) top = top.parent_path();
  return top;
}

bool MakeFolders(const fs::path& trash) {
  std::error_code error;
  for (const char* part : {"files", "info"}) {
    fs::create_directories(trash / part, error);
    if (error) return false;
  }
  ::chmod(trash.c_str(), 0700);
  return true;
}

// An administrator's shared "$topdir/.Trash": a real folder with the sticky bit.
bool IsSharedTrash(const fs::path& folder) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX);
}

std::optional<fs::path> VolumeTrash(const fs::path& file) {
  const fs::path top = TopDirectory(file);
  const std::string uid = std::to_string(::getuid());
  // For user 1000 this is ".Trash/1000". When the folders cannot be made there, the user's own
  // ".Trash-1000" is tried next.
  if (IsSharedTrash(top / ".Trash") && MakeFolders(top / ".Trash" / uid))
    return top / ".Trash" / uid;
  const fs::path own = top / (".Trash-" + uid);
  struct stat info {};
  if (::lstat(own.c_str(), &info) == 0 && (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()))
    return std::nullopt;  // something else took the name: never write into it
  if (MakeFolders(own)) return own;
  return std::nullopt;
}

// The Path value of a trashinfo file: the path with bytes outside the unreserved set
// written as %XX.
std::string EscapedPath(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because a negative char would be out of range for isalnum and for indexing hex. A
  // space (0x20) becomes "%20".
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("/-_.~!$&'()*+,;=:@", c))
      out += static_cast<char>(c);
    else
      out += {'%', hex[c >> 4], hex[c & 15]};
  }
  return out;
}

std::string DeletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// Reserves a name in the trash by creating its info file exclusively, as every program
// sharing the trash does, so two programs never pick the same name.
std::string ReserveName(const fs::path& trash, const fs::path& file) {
  const std::string stem = file.stem().string(), ext = file.extension().string();
  const std::string info = "[Trash Info]\nPath=" + EscapedPath(fs::absolute(file).string()) +
                           "\nDeletionDate=" + DeletionDate() + "\n";
  // "eye.jpg" is tried first, then "eye.2.jpg", "eye.3.jpg" and so on. Only a name already taken
  // leads to another try; other errors end the search.
  for (int n = 1; n < 10000; ++n) {
    const std::string name =
        n == 1 ? file.filename().string() : stem + "." + std::to_string(n) + ext;
    const fs::path infoPath = trash / "info" / (name + ".trashinfo");
    const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      throw TError(file.filename().string() + " cannot go to the trash: " + std::strerror(errno));
    }
    // A short write counts as a failure, and so does a failed close, where some file systems first
    // report a write error.
    const bool written = ::write(fd, info.data(), info.size()) == ssize_t(info.size());
    const bool closed = ::close(fd) == 0;
    if (written && closed) return name;
    ::unlink(infoPath.c_str());
    throw TError(file.filename().string() + " cannot go to the trash: its record was not written");
  }
  throw TError(file.filename().string() + " cannot go to the trash: no free name there");
}

}  // namespace

std::optional<fs::path> TrashFolderFor(const fs::path& file) {
  const fs::path home = HomeTrash();
  // The parent folder's device decides, since a rename works on the folder entry.
  const auto fileDevice = DeviceOf(fs::absolute(file).parent_path());
  if (!fileDevice) return std::nullopt;
  std::error_code error;
  // Created before its device is read, because a missing folder has none. A failure here needs no
  // check: the devices then differ and the volume's trash is tried.
  fs::create_directories(home, error);
  if (DeviceOf(home) == fileDevice && MakeFolders(home)) return home;
  return VolumeTrash(file);
}

fs::path MoveToTrash(const fs::path& file) {
  const std::optional<fs::path> trash = TrashFolderFor(file);
  if (!trash)
    throw TError(file.filename().string() + " cannot go to the trash: no trash on its volume");
  const std::string name = ReserveName(*trash, file);
  const fs::path target = *trash / "files" / name;
  if (::rename(file.c_str(), target.c_str()) != 0) {
    // Kept before unlink, which may overwrite errno.
    const int reason = errno;
    ::unlink((*trash / "info" / (name + ".trashinfo")).c_str());
    throw TError(file.filename().string() + " cannot go to the trash: " + std::strerror(reason));
  }
  return target;
}

}  // namespace tw
