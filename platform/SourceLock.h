#pragma once
// An advisory lock (flock) on a source file while it is processed. Two runs over the
// same photos take turns on each file: the second waits, and as the first one's result
// replaced the file under the same name, the lock is taken again on the file the path
// names now, so the second run works on the first one's result and both operations
// apply. Programs that do not lock are not held back.
#include <filesystem>

#include "platform/FileIdentity.h"
#include "platform/RegularFile.h"

namespace tw {

class TSourceLock {
 public:
  // Opens path (regular files only), waits for its lock and holds it until destruction.
  // Throws TError when the file cannot be opened or is gone once the lock is free.
  explicit TSourceLock(const std::filesystem::path& path);
  // The identity of the locked file.
  TFileId Identity() const { return identity_; }

 private:
  static TRegularFile LockCurrentFile(const std::filesystem::path& path);

  TRegularFile file_;
  TFileId identity_;
};

}  // namespace tw
