#pragma once
// Metadata fixtures made with the metadata library, and files read back with it.
#include <filesystem>
#include <map>
#include <string>

#include "imageio/ImageBitmap.h"
#include "imageio/metadata/ImageMetadata.h"

namespace tw::test {

// A camera photo's metadata: EXIF (make, model, capture time, Orientation, pixel size
// 4000 x 3000, a GPS position, a thumbnail), XMP (title, GPS latitude, tiff:Orientation),
// IPTC (caption), a small valid sRGB-like colour profile and a comment.
TImageMetadata CameraMetadata(int orientation = 1);

// The 24-bit photo upright as a camera stores it under an EXIF orientation 1..8 (row 0
// and column 0 of the stored pixels are the photo's top and left for 1, its right side
// and top for 6, and so on), straight from the orientation's definition.
TImageBitmap StoredAs(const TImageBitmap& upright, int orientation);

// Everything the metadata library reads from a file: "Exif.", "Xmp." and "Iptc." keys
// with their values as text, "Comment" and "IccProfile" (its size) when present.
std::map<std::string, std::string> ReadBackMetadata(const std::filesystem::path& path);

}  // namespace tw::test
