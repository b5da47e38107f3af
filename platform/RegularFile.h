#pragma once
// Opening a file for reading only when it is a regular file. The path is opened without
// blocking (a FIFO without a writer would wait forever, a device might do anything) and
// checked with fstat before a byte is read.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tw {

class TRegularFile {
 public:
  // Throws TError "Cannot read PATH: <reason>", or "... : not a regular file".
  explicit TRegularFile(const std::filesystem::path& path);
  // nullopt when nothing exists at path; other failures throw as above.
  static std::optional<TRegularFile> OpenIfExists(const std::filesystem::path& path);
  ~TRegularFile();
  TRegularFile(TRegularFile&& other) noexcept;
  TRegularFile& operator=(TRegularFile&&) = delete;
  TRegularFile(const TRegularFile&) = delete;

  int Fd() const { return fd_; }
  // The size fstat gave when the file was opened.
  std::size_t Size() const { return size_; }
  // Reads exactly size bytes from the current position; throws TError on a short read.
  void ReadExactly(void* buffer, std::size_t size) const;
  std::vector<std::uint8_t> ReadAll() const;

 private:
  struct TNoThrow {};
  TRegularFile(const std::filesystem::path& path, TNoThrow);
  [[noreturn]] void Fail(const std::string& reason) const;

  std::filesystem::path path_;
  int fd_ = -1;
  std::size_t size_ = 0;
};

}  // namespace tw
