#pragma once
// Shared test helpers: temporary folders, synthetic images, image comparison, the real
// photographs beside the repository.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "imageio/ImageBitmap.h"
#include "imageio/ImageFormats.h"

namespace tw::test {

// A fresh folder removed with everything in it on destruction.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

// A deterministic pattern: every pixel differs from its neighbours, seeded per call.
TImageBitmap MakePattern(int width, int height, TPixelLayout layout, std::uint32_t seed = 1);
// A smooth gradient with some texture, which compresses like a photograph.
TImageBitmap MakeGradient(int width, int height);

// The message of the TError that loading the bytes of file throws; "(no error)" when it
// loads.
std::string LoadError(const std::string& file);
// The same for bytes, decoded within limits.
std::string LoadError(std::span<const std::uint8_t> file, const TDecodeLimits& limits = {});

// The bytes a codec's writer produces for image with io's save parameters.
std::vector<std::uint8_t> EncodeToMemory(TWriteImage write, const TImageBitmap& image,
                                         const TIOParams& io);

struct TImageDifference {
  int MaxDifference = 0;  // largest channel difference; INT_MAX when sizes differ
  double Psnr = 0;        // infinity when identical
};
TImageDifference CompareImages(const TImageBitmap& a, const TImageBitmap& b);

// Runs work in a child process whose address space is limited to limitBytes and returns
// what work returned ("crashed" when the child did not end normally). Sanitizers reserve
// terabytes of address space, so under them the memory budget is set to half the limit
// through TARNWELL_MEMORY_MB instead, which the program obeys the same way.
std::string RunInChildWithAddressLimit(const std::function<std::string()>& work,
                                       std::uint64_t limitBytes);

// The real photographs tests may use: $TW_SHARED_PHOTOS, else ../shared/photos beside the
// repository; none when neither is a folder.
std::optional<std::filesystem::path> SharedPhotosFolder();

}  // namespace tw::test
