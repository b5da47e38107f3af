#include "platform/SourceLock.h"

#include <sys/file.h>

#include <cerrno>
#include <optional>

#include "platform/AtomicFile.h"
#include "platform/Error.h"

namespace tw {

namespace fs = std::filesystem;

TRegularFile TSourceLock::LockCurrentFile(const fs::path& path) {
  for (;;) {
    TRegularFile file(path);
    while (::flock(file.Fd(), LOCK_EX) != 0)
      if (errno != EINTR) throw TError(SystemErrorMessage("Cannot lock " + path.string()));
    std::optional<TFileId> now = FileIdentity(path);
    if (!now) throw TError("Cannot read " + path.string() + ": the file was removed");
    if (*now == FileIdentity(file.Fd())) return file;
    // The holder of the lock replaced the file: lock the one that stands there now.
  }
}

TSourceLock::TSourceLock(const fs::path& path)
    : file_(LockCurrentFile(path)), identity_(FileIdentity(file_.Fd())) {}

}  // namespace tw
