/*
 * Holds the helpers that tests share for files, images, loading errors and memory limits. The
 * image makers give the same pixels on each run, EncodeToMemory passes them through a codec's
 * writer, and CompareImages measures what the round trip changed. LoadError turns a failed load
 * into text that can be compared. RunInChildWithAddressLimit does its work in a forked process, so
 * neither the limit nor a crash reaches the test program.
 */
#include "tests/support/TestSupport.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>

#include "imageio/ImageLoader.h"
#include "platform/Error.h"

namespace tw::test {

namespace fs = std::filesystem;

TTempDir::TTempDir() {
  // mkdtemp replaces the six X characters in place, so the string must be writable and path_ is
  // taken from it afterwards.
  std::string pattern = (fs::temp_directory_path() / "tarnwell-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TTempDir::~TTempDir() {
  std::error_code ec;
  // A test may have taken away its own rights to the folder, which would stop the removal. The
  // error_code forms keep the destructor from throwing.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFileBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TImageBitmap MakePattern(int width, int height, TPixelLayout layout, std::uint32_t seed) {
  TImageBitmap bitmap(width, height, layout);
  // The standard fixes the output of mt19937, so a seed gives the same bytes with any library.
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y)
    for (auto& byte : bitmap.Row(y)) byte = static_cast<std::uint8_t>(random());
  return bitmap;
}

TImageBitmap MakeGradient(int width, int height) {
  TImageBitmap bitmap(width, height, TPixelLayout::Rgb24);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* p = bitmap.Row(y).data();
    for (int x = 0; x < width; ++x, p += 3) {
      // The divisor is at least 1, so a picture one pixel wide does not divide by zero. The last
      // column reaches 255.
      p[0] = static_cast<std::uint8_t>(x * 255 / std::max(width - 1, 1));
      p[1] = static_cast<std::uint8_t>(y * 255 / std::max(height - 1, 1));
      // Squares of 8 x 8 pixels alternate between 96 and 160.
      p[2] = static_cast<std::uint8_t>(((x / 8 + y / 8) % 2) * 64 + 96);
    }
  }
  return bitmap;
}

std::vector<std::uint8_t> EncodeToMemory(TWriteImage write, const TImageBitmap& image,
                                         const TIOParams& io) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = ::open_memstream(&buffer, &size);
  if (!stream) throw std::runtime_error("open_memstream failed");
  try {
    write(image, io, stream);
  } catch (...) {
    std::fclose(stream);
    std::free(buffer);
    throw;
  }
  // The buffer and size are final only once the stream is closed, so the copy comes after. The
  // buffer is the caller's to free, on the error path as well.
  std::fclose(stream);
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

TImageDifference CompareImages(const TImageBitmap& a, const TImageBitmap& b) {
  TImageDifference result;
  // Pictures of different shape are not compared at all, and Psnr stays 0.
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.Layout() != b.Layout()) {
    result.MaxDifference = INT_MAX;
    return result;
  }
  double squares = 0;
  std::size_t count = 0;
  std::size_t used = RowBytes(a.Layout(), a.Width());
  for (int y = 0; y < a.Height(); ++y) {
    const std::uint8_t* pa = a.Row(y).data();
    const std::uint8_t* pb = b.Row(y).data();
    for (std::size_t i = 0; i < used; ++i) {
      int d = std::abs(int(pa[i]) - int(pb[i]));
      result.MaxDifference = std::max(result.MaxDifference, d);
      squares += double(d) * d;
      ++count;
    }
  }
  double mse = count ? squares / count : 0;
  // If every byte is off by 1, the mean square is 1 and the result about 48.1 dB.
  result.Psnr =
      mse == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(255.0 * 255.0 / mse);
  return result;
}

std::string LoadError(std::span<const std::uint8_t> file, const TDecodeLimits& limits) {
  try {
    TIOParams io;
    LoadImageData(file, io, limits);
  } catch (const TError& e) {
    // Only TError becomes text; another exception goes on to the test.
    return e.what();
  }
  return "(no error)";
}

std::string LoadError(const std::string& file) {
  return LoadError({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
}

namespace {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool UnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool UnderSanitizer = true;
#else
constexpr bool UnderSanitizer = false;
#endif
#else
constexpr bool UnderSanitizer = false;
#endif
}  // namespace

std::string RunInChildWithAddressLimit(const std::function<std::string()>& work,
                                       std::uint64_t limitBytes) {
  int channel[2];
  if (::pipe(channel) != 0) return "no pipe";
  pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    // A limit of 512 MiB sets the variable to 256.
    if (UnderSanitizer) {
      ::setenv("TARNWELL_MEMORY_MB", std::to_string(limitBytes / 2 / (1 << 20)).c_str(), 1);
    } else {
      rlimit limit{limitBytes, limitBytes};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    std::string result;
    try {
      result = work();
    } catch (const std::exception& e) {
      // The child still ends with 0, so the caller sees this text and not "crashed".
      result = std::string("escaped: ") + e.what();
    }
    // _exit skips the exit handlers and stream buffers inherited from the parent, which would
    // otherwise run or be flushed twice.
    ssize_t written = ::write(channel[1], result.data(), result.size());
    ::_exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
  }
  ::close(channel[1]);
  std::string result;
  char buffer[4096];
  // Reads to the end before waiting, since a child with more output than the pipe holds would
  // block for ever. The end comes only because the parent closed its own write end.
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
    result.append(buffer, static_cast<std::size_t>(n));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : "crashed";
}

std::optional<fs::path> SharedPhotosFolder() {
  // A variable that does not name a folder is passed over, and the default is tried.
  if (const char* env = std::getenv("TW_SHARED_PHOTOS"); env && fs::is_directory(env))
    return fs::path(env);
  if (fs::is_directory(TW_DEFAULT_SHARED_PHOTOS)) return fs::path(TW_DEFAULT_SHARED_PHOTOS);
  return std::nullopt;
}

}  // namespace tw::test
