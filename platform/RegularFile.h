#pragma once
// Opening a file for reading only when it is a regular file. The path is opened without
// blocking (a FIFO without a writer would wait forever, a device might do anything) and
// checked with fstat before a byte is read.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tw {

// A whole file's bytes, in a buffer that is not zeroed before the read: readers of large
// files are memory-bound, so every pass over the data counts. A large buffer is mapped
// with its pages made present at once: faulting a fresh buffer in page by page takes
// longer than reading the file into it.
struct TFileBytes {
  struct TRelease {
    std::size_t Mapped;  // bytes mapped, or 0 for memory from malloc
    void operator()(std::uint8_t* memory) const noexcept;
  };
  std::unique_ptr<std::uint8_t[], TRelease> Data;
  std::size_t Size = 0;
  std::span<const std::uint8_t> View() const { return {Data.get(), Size}; }
  // Room for size bytes, not initialised; throws std::bad_alloc.
  static TFileBytes Uninitialized(std::size_t size);
};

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
  // The whole file, as large as fstat said when it was opened; throws as ReadExactly.
  TFileBytes ReadAll() const;

 private:
  struct TNoThrow {};
  TRegularFile(const std::filesystem::path& path, TNoThrow);
  [[noreturn]] void Fail(const std::string& reason) const;

  std::filesystem::path path_;
  int fd_ = -1;
  std::size_t size_ = 0;
};

}  // namespace tw
