#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/Error.h"

namespace tw {

namespace fs = std::filesystem;

namespace {
constexpr const char* kLockName = "HollyfernSemaphore.lock";
}  // namespace

fs::path SingleInstanceLockPath(const fs::path& fallbackFolder) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && fs::path(runtime).is_absolute() && fs::is_directory(runtime))
    return fs::path(runtime) / kLockName;
  // A shared folder such as /tmp holds one lock per user: another user's lock file is
  // not ours to open, and must not stop this user's panel from starting.
  return fallbackFolder / ("HollyfernSemaphore-" + std::to_string(::getuid()) + ".lock");
}

TSingleInstance::TSingleInstance(const fs::path& fallbackFolder)
    : path_(SingleInstanceLockPath(fallbackFolder)) {
  // Close-on-exec: a browser started from the panel must not inherit (and keep) the lock.
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) throw TError(SystemErrorMessage("Cannot open the lock file " + path_.string()));
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    first_ = true;
  } else if (errno != EWOULDBLOCK) {
    std::string message = SystemErrorMessage("Cannot lock " + path_.string());
    ::close(fd_);
    throw TError(message);
  }
}

TSingleInstance::~TSingleInstance() {
  // Closing releases the lock; the file stays so that no race over unlinking arises.
  ::close(fd_);
}

}  // namespace tw
