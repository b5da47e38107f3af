#include "engine/InPlaceSave.h"

#include <sys/stat.h>
#include <unistd.h>

#include "imageio/ImageFormats.h"
#include "imageio/ImageLoader.h"
#include "imageio/LoadedOptions.h"
#include "platform/Error.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

// The file a write must replace: the end of any chain of links.
fs::path WriteTarget(const fs::path& path) {
  std::error_code error;
  fs::path target = fs::canonical(path, error);
  return error ? path : target;
}

// No write bit at all (which even root respects here), or no write access for us.
bool IsReadOnly(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return false;  // the saver reports a missing file
  return (info.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0;
}

}  // namespace

std::string SaveRefusal(const fs::path& path, const TImageBitmap& image) {
  // The file written is the link's target, so its name decides the format.
  const std::string extension = WriteTarget(path).extension().string();
  if (extension.empty())
    return "Tarnwell writes a photo in the format its name ends in, and this name has no "
           "picture extension, so this photo cannot be saved.";
  if (SaveTypeForExtension(extension) == TFileType::None)
    return "Tarnwell reads \"" + extension +
           "\" photos but cannot write them, so this photo "
           "cannot be saved.";
  const TImageFormat* format = FindFormatByExtension(extension);
  if (image.HasAlpha() && !format->WritesAlpha)
    return "This photo has transparency, which saving would lose, so it cannot be saved.";
  return {};
}

void SaveInPlace(const TImageBitmap& image, const fs::path& path, const TIOParams& io) {
  const fs::path target = WriteTarget(path);
  if (const std::string refusal = SaveRefusal(target, image); !refusal.empty())
    throw TError(refusal);
  if (IsReadOnly(target)) throw TError(path.filename().string() + " is read-only");
  TIOParams kept = io;
  KeepLoadedOptions(image, kept);
  SaveImageFile(image, target, kept);
}

}  // namespace tw
