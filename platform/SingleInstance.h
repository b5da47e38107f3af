#pragma once
// One running panel per user: an advisory lock (flock) on "HollyfernSemaphore.lock" in
// $XDG_RUNTIME_DIR, or on "HollyfernSemaphore-<user id>.lock" in a fallback folder (which
// may be shared by all users, like /tmp) when that variable does not name a folder.
// The kernel drops the lock when the holder ends, however it ends, so a crash never
// leaves a stale lock behind.
#include <filesystem>

namespace tw {

// The lock file's path for the current environment.
std::filesystem::path SingleInstanceLockPath(const std::filesystem::path& fallbackFolder);

class TSingleInstance {
 public:
  // Tries to take the lock without waiting. Throws TError when the lock file cannot be
  // opened at all.
  explicit TSingleInstance(const std::filesystem::path& fallbackFolder);
  ~TSingleInstance();
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;

  // False when another process holds the lock: this one should end at once.
  bool IsFirst() const { return first_; }
  const std::filesystem::path& LockPath() const { return path_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  bool first_ = false;
};

}  // namespace tw
