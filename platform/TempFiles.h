#pragma once
// Temporary files with names that say who made them:
// ".tarnwell-tmp.<host>.<boot id>.<pid>.<random>". A run removes its own when it ends,
// also when it is interrupted (RemoveLiveTemporaries); one killed outright leaves them
// behind, and a later run that writes into the same folder removes them by their name.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace tw {

// A new, empty file in folder, open for writing and removed on destruction unless it was
// renamed away first (Release). Throws TError with the system's reason.
class TTempFile {
 public:
  explicit TTempFile(const std::filesystem::path& folder);
  ~TTempFile();
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Hands the open descriptor to the caller, who closes it; -1 once taken.
  int TakeFd();
  // The file no longer stands under its temporary name (it was renamed): nothing to remove.
  void Release();

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  bool released_ = false;
};

// Removes every temporary file of this process that still exists, for a run that ends
// at once on a second interruption: call it right before _exit. From then on no
// temporary file is made or forgotten (those calls wait for the end).
void RemoveLiveTemporaries();

// The name a temporary of this process (or of process pid on this machine) gets, before
// its random part.
std::string TempNamePrefix();
std::string TempNamePrefix(long pid);

// Whether a temporary name (from TempNamePrefix, of any process) is stale: made on this
// machine since its last boot by a process that no longer runs, or older than 24 hours
// by its modification time, which holds on shared storage where the host cannot tell
// whether another machine's writer still runs. Other names are never stale.
bool IsStaleTemporary(std::string_view name, std::chrono::system_clock::duration age);

// Removes the stale temporary files directly inside folder, those of earlier versions
// too (LegacyTempFiles.h). The Once form does it the first
// time a process writes into a folder and is cheap after that.
void SweepStaleTemporaries(const std::filesystem::path& folder);
void SweepStaleTemporariesOnce(const std::filesystem::path& folder);

}  // namespace tw
