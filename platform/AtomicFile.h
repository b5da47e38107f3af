#pragma once
// Writing a file so that readers only ever see the old or the complete new content:
// the data goes to a temporary file in the destination's folder, which is renamed over
// the destination on Commit. An uncommitted file is removed on destruction.
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace tw {

class TAtomicFile {
 public:
  // Creates the temporary file; throws TError with the system's message on failure.
  explicit TAtomicFile(std::filesystem::path destination);
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  const std::filesystem::path& TempPath() const { return tempPath_; }
  const std::filesystem::path& Destination() const { return destination_; }
  // The open temporary file, for codecs that write through stdio.
  std::FILE* Stream() const { return stream_; }
  // Closes the stream (if still open), checks that everything reached the disk and
  // renames the temporary file over the destination, keeping the permission bits of a
  // file it replaces. Throws TError on failure; the destination is then untouched.
  void Commit();
  // Closes the stream without committing, for writers that need the file by name.
  void CloseStream();

 private:
  std::filesystem::path destination_;
  std::filesystem::path tempPath_;
  std::FILE* stream_ = nullptr;
  bool committed_ = false;
};

// Writes data to path atomically (a TAtomicFile in one call).
void WriteFileAtomically(const std::filesystem::path& path, std::string_view data);

// "<what>: <system message>" for the current errno, the form of every OS error we raise.
std::string SystemErrorMessage(std::string_view what);

}  // namespace tw
