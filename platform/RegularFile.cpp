/*
 * Opens a file, refuses it unless it is a regular one, and reads it into a buffer sized from what
 * fstat said at that moment. Reads advance the descriptor's position, so ReadAll gives the whole
 * file only when nothing was read before it. TFileBytes carries with its memory the way to give it
 * back.
 */
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/Error.h"

namespace tw {

namespace fs = std::filesystem;

void TFileBytes::TRelease::operator()(std::uint8_t* memory) const noexcept {
  if (Mapped > 0)
    ::munmap(memory, Mapped);
  else
    std::free(memory);
}

TFileBytes TFileBytes::Uninitialized(std::size_t size) {
  constexpr std::size_t kMapped = 1u << 20;
  // From 1 MiB (1048576 bytes) up the buffer is mapped, and TRelease keeps the length munmap
  // needs; one byte less comes from malloc.
  if (size >= kMapped) {
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    return {std::unique_ptr<std::uint8_t[], TRelease>(static_cast<std::uint8_t*>(memory),
                                                      TRelease{size}),
            size};
  }
  // malloc(0) may return null, which would look like a failure, so an empty file still gets one
  // byte.
  void* memory = std::malloc(size > 0 ? size : 1);
  if (!memory) throw std::bad_alloc();
  return {
      std::unique_ptr<std::uint8_t[], TRelease>(static_cast<std::uint8_t*>(memory), TRelease{0}),
      size};
}

TRegularFile::TRegularFile(const fs::path& path, TNoThrow) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

TRegularFile::TRegularFile(const fs::path& path) : TRegularFile(path, TNoThrow{}) {
  if (fd_ < 0) Fail(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd_, &st) != 0) Fail(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) Fail(std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) Fail("not a regular file");
  size_ = static_cast<std::size_t>(st.st_size);
  // Reads of a regular file never block; the flag only mattered for opening.
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

std::optional<TRegularFile> TRegularFile::OpenIfExists(const fs::path& path) {
  struct stat st {};
  // Other stat errors, such as a folder without search permission, go on to the constructor, which
  // reports them.
  if (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return std::nullopt;
  return std::optional<TRegularFile>(std::in_place, path);
}

TRegularFile::~TRegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

TRegularFile::TRegularFile(TRegularFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), size_(other.size_) {
  // The moved-from object's destructor must not close the descriptor this one now holds.
  other.fd_ = -1;
}

void TRegularFile::Fail(const std::string& reason) const {
  if (fd_ >= 0) ::close(fd_);
  throw TError("Cannot read " + path_.string() + ": " + reason);
}

void TRegularFile::ReadExactly(void* buffer, std::size_t size) const {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  // A read may return fewer bytes than asked or be interrupted by a signal, so the loop goes on
  // from done until size is reached.
  while (done < size) {
    ssize_t n = ::read(fd_, out + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw TError("Cannot read " + path_.string() + ": " + std::strerror(errno));
    if (n == 0) throw TError("Cannot read " + path_.string() + ": the file became shorter");
    done += static_cast<std::size_t>(n);
  }
}

TFileBytes TRegularFile::ReadAll() const {
  TFileBytes bytes = TFileBytes::Uninitialized(size_);
  ReadExactly(bytes.Data.get(), bytes.Size);
  return bytes;
}

}  // namespace tw
