#include "platform/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/Error.h"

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
}  // namespace

std::string SystemErrorMessage(std::string_view what) {
  return std::string(what) + ": " + std::strerror(errno);
}

TAtomicFile::TAtomicFile(fs::path destination) : destination_(std::move(destination)) {
  fs::path folder = destination_.parent_path();
  if (folder.empty()) folder = ".";
  std::string pattern = (folder / ("." + destination_.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw TError(SystemErrorMessage("Cannot create " + destination_.string()));
  tempPath_ = pattern;
  stream_ = ::fdopen(fd, "wb");
  if (!stream_) {
    ::close(fd);
    ::unlink(tempPath_.c_str());
    throw TError(SystemErrorMessage("Cannot create " + destination_.string()));
  }
}

TAtomicFile::~TAtomicFile() {
  if (stream_) std::fclose(stream_);
  if (!committed_) ::unlink(tempPath_.c_str());
}

void TAtomicFile::CloseStream() {
  if (!stream_) return;
  int failed = std::ferror(stream_);
  int closeResult = std::fclose(stream_);
  stream_ = nullptr;
  if (failed || closeResult != 0) {
    if (!errno) errno = EIO;
    throw TError(SystemErrorMessage("Cannot write " + destination_.string()));
  }
}

void TAtomicFile::Commit() {
  CloseStream();
  // mkstemp creates the file with mode 0600: give it the replaced file's bits, or the
  // usual bits of a new file under the current umask.
  struct stat old {};
  mode_t mode;
  if (::stat(destination_.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    mode = 0666 & ~ProcessUmask();
  }
  ::chmod(tempPath_.c_str(), mode);
  if (::rename(tempPath_.c_str(), destination_.c_str()) != 0)
    throw TError(SystemErrorMessage("Cannot write " + destination_.string()));
  committed_ = true;
}

void WriteFileAtomically(const fs::path& path, std::string_view data) {
  TAtomicFile file(path);
  if (!data.empty() && std::fwrite(data.data(), 1, data.size(), file.Stream()) != data.size())
    throw TError(SystemErrorMessage("Cannot write " + path.string()));
  file.Commit();
}

}  // namespace tw
