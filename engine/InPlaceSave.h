#pragma once
// Writing a fixed photo back over its own file: in the format its name gives, with the
// save parameters its loading recorded (KeepLoadedOptions: compression, JPEG quality and
// sampling, palette depth, transparency), atomically (a failed write leaves the photo as it
// was). A read-only photo is refused, and a symbolic link is written through: the file it
// points to is replaced in its own folder and the link stays.
#include <filesystem>
#include <string>

#include "imageio/IOParams.h"
#include "imageio/ImageBitmap.h"

namespace tw {

// Why the photo at path cannot be written back at all, for the window to show; empty
// when it can. Refused: files (a link's target) whose extension the saver does not write,
// and photos with transparency in a format that cannot hold it (a 32-bit BMP).
std::string SaveRefusal(const std::filesystem::path& path, const TImageBitmap& image);

// Writes image over the photo at path. Throws TError: "NAME is read-only" for a photo
// without write permission, SaveRefusal's reason, or the saver's message.
void SaveInPlace(const TImageBitmap& image, const std::filesystem::path& path, const TIOParams& io);

}  // namespace tw
