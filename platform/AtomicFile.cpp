#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/Error.h"
#include "platform/FileIdentity.h"

namespace tw {

namespace fs = std::filesystem;

namespace {
// umask can only be read by setting it; do that once, before worker threads exist.
mode_t ReadUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}
const mode_t processUmask = ReadUmask();
mode_t ProcessUmask() {
  return processUmask;
}

fs::path FolderOf(const fs::path& path) {
  fs::path folder = path.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// The file a write to destination replaces, checked before any work is done.
fs::path WritableTarget(const fs::path& destination) {
  fs::path target = FollowSymlinks(destination);
  CheckWritable(target);
  return target;
}

constexpr std::size_t StreamBufferSize = 1 << 16;

}  // namespace

std::string SystemErrorMessage(std::string_view what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

std::string SystemErrorMessage(std::string_view what) {
  return SystemErrorMessage(what, errno);
}

// The rename of an atomic write would replace a file whatever its mode, and the
// superuser passes every permission test, so the mode bits decide as well.
void CheckWritable(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return;
  bool readOnly =
      (st.st_mode & 0222) == 0 || (::access(path.c_str(), W_OK) != 0 && errno == EACCES);
  if (readOnly) throw TError(path.filename().string() + " is read-only");
}

void SyncFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

long TAtomicFile::WriteCookie(void* cookie, const char* data, std::size_t size) {
  auto* self = static_cast<TAtomicFile*>(cookie);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(self->fd_, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (!self->writeErrno_) self->writeErrno_ = n < 0 ? errno : ENOSPC;
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  self->StartWriteback();
  return static_cast<long>(size);
}

// Hands each 8 MiB written to the disk's writeback at once, without waiting for it, so
// that the fsync of a large file at the end waits only for its last part. A failure
// here is only a hint lost: the fsync reports write errors.
void TAtomicFile::StartWriteback() {
  constexpr off_t kStep = off_t{8} << 20;
  const off_t end = ::lseek(fd_, 0, SEEK_CUR);
  if (end < writebackStart_ + kStep) return;
  ::sync_file_range(fd_, writebackStart_, end - writebackStart_, SYNC_FILE_RANGE_WRITE);
  writebackStart_ = end;
}

TAtomicFile::TAtomicFile(fs::path destination)
    : destination_(std::move(destination)),
      target_(WritableTarget(destination_)),
      temp_(FolderOf(target_)),
      fd_(temp_.TakeFd()) {
  // A stream of our own over the descriptor remembers why a write failed, so that the
  // error says "No space left on device" and not only that the codec could not write.
  // Seekable and readable too, for writers such as libtiff that go back to patch offsets.
  cookie_io_functions_t functions{};
  functions.write = [](void* cookie, const char* data, std::size_t size) -> ssize_t {
    return WriteCookie(cookie, data, size);
  };
  functions.read = [](void* cookie, char* data, std::size_t size) -> ssize_t {
    return ::read(static_cast<TAtomicFile*>(cookie)->fd_, data, size);
  };
  functions.seek = [](void* cookie, off64_t* offset, int whence) -> int {
    off64_t at = ::lseek64(static_cast<TAtomicFile*>(cookie)->fd_, *offset, whence);
    if (at < 0) return -1;
    *offset = at;
    return 0;
  };
  stream_ = ::fopencookie(this, "w+b", functions);
  if (!stream_) {
    ::close(fd_);
    throw TError(SystemErrorMessage("Cannot create " + destination_.string()));
  }
  std::setvbuf(stream_, nullptr, _IOFBF, StreamBufferSize);
}

TAtomicFile::~TAtomicFile() {
  if (stream_) std::fclose(stream_);
  if (fd_ >= 0) ::close(fd_);
}

void TAtomicFile::ThrowWriteError(int error) const {
  throw TError(SystemErrorMessage("Cannot write " + destination_.string(), error ? error : EIO));
}

void TAtomicFile::CloseStream() {
  if (!stream_) return;
  int flushed = std::fflush(stream_);
  int failed = std::ferror(stream_);
  std::fclose(stream_);
  stream_ = nullptr;
  if (flushed != 0 || failed || writeErrno_) ThrowWriteError(writeErrno_);
}

// Data that only reached the page cache can be lost with a power cut after the rename;
// fsync also reports late write errors of some file systems (full quota, NFS).
void TAtomicFile::SyncToDisk() {
  if (::fsync(fd_) != 0) ThrowWriteError(errno);
}

void TAtomicFile::Commit() {
  CloseStream();
  SyncToDisk();
  // mkstemp creates the file with mode 0600: give it the replaced file's bits, or the
  // usual bits of a new file under the current umask.
  struct stat old {};
  mode_t mode = ::stat(target_.c_str(), &old) == 0 ? old.st_mode & 07777 : 0666 & ~ProcessUmask();
  ::fchmod(fd_, mode);
  ::close(fd_);
  fd_ = -1;
  if (::rename(temp_.Path().c_str(), target_.c_str()) != 0) ThrowWriteError(errno);
  temp_.Release();
  SyncFolder(FolderOf(target_));
}

void WriteFileAtomically(const fs::path& path, std::string_view data) {
  TAtomicFile file(path);
  if (!data.empty() && std::fwrite(data.data(), 1, data.size(), file.Stream()) != data.size())
    throw TError(SystemErrorMessage("Cannot write " + path.string(), file.WriteErrno()));
  file.Commit();
}

}  // namespace tw
