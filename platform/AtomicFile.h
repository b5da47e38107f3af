#pragma once
// Writing a file so that readers only ever see the old or the complete new content, and
// a power cut after a successful write cannot leave an empty file: the data goes to a
// temporary file in the destination's folder, is flushed to the disk, and the file is
// renamed over the destination on Commit, after which the folder is flushed too. An
// uncommitted file is removed on destruction.
//
// A destination that is a symbolic link is written through: the file it points to is
// replaced in its own folder and the link stays. A second hard link of a replaced file
// keeps the old content (the replacement is a new file). A read-only destination is
// refused before anything is written.
#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "platform/TempFiles.h"

namespace tw {

class TAtomicFile {
 public:
  // Creates the temporary file; throws TError with the system's reason on failure and
  // "NAME is read-only" for a destination without write permission.
  explicit TAtomicFile(std::filesystem::path destination);
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  const std::filesystem::path& TempPath() const { return temp_.Path(); }
  const std::filesystem::path& Destination() const { return destination_; }
  // The open temporary file, for codecs that write through stdio.
  std::FILE* Stream() const { return stream_; }
  // The system's error code of the first failed write through Stream, 0 when none failed.
  int WriteErrno() const { return writeErrno_; }
  // Closes the stream (if still open), flushes the file to the disk and renames it over
  // the destination, keeping the permission bits of a file it replaces. Throws TError
  // with the system's reason on failure; the destination is then untouched.
  void Commit();
  // Closes the stream without committing, for writers that need the file by name.
  void CloseStream();

 private:
  static long WriteCookie(void* cookie, const char* data, std::size_t size);
  void ThrowWriteError(int error) const;
  void SyncToDisk();
  void StartWriteback();

  std::filesystem::path destination_;  // as the caller named it, for messages
  std::filesystem::path target_;       // the file replaced: the destination's link target
  TTempFile temp_;
  int fd_ = -1;
  std::FILE* stream_ = nullptr;
  int writeErrno_ = 0;
  off_t writebackStart_ = 0;  // where the data not yet handed to the disk's writeback begins
};

// Writes data to path atomically (a TAtomicFile in one call).
void WriteFileAtomically(const std::filesystem::path& path, std::string_view data);

// "<what>: <system message>" for the current errno, the form of every OS error we raise.
std::string SystemErrorMessage(std::string_view what);
// The same for a given error code.
std::string SystemErrorMessage(std::string_view what, int error);

// Throws "NAME is read-only" when path exists and may not be written.
void CheckWritable(const std::filesystem::path& path);

// Flushes a folder's entries (a rename inside it) to the disk; errors are ignored, as
// the rename itself has happened.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace tw
