#pragma once
// Lossless JPEG transforms: rotation, mirroring and cutting done on the DCT
// coefficients, without decoding. Partial MCU blocks at edges that would move inside the
// picture are trimmed, so a result can be smaller than the exact transposition.
//
// Transform codes: 0 none, 1 cut out the cut rectangle, 2 mirror left-right, 3 mirror
// upside down, 4 transpose, 5 transverse, 6 rotate 90 degrees clockwise, 7 rotate 180,
// 8 rotate 270 clockwise. Marker options: 0 copy no extra markers, 1 copy comment
// markers only, 2 copy comment and APP0..APP15 markers.
//
// The destination is written to a temporary file beside it and renamed over it only when
// complete, so on failure an existing destination (in place: the source) is untouched
// and nothing is left behind.
#include <filesystem>
#include <string>

namespace tw {

// The inclusive rectangle that transform code 1 keeps. Its left and top edges move out
// to the nearest MCU boundary (the width and height grow to keep the right and bottom
// edges); a rectangle reaching past the picture is cut at its edges.
struct TJpegCutRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Transforms source into destination. The JPEG stream may start anywhere in the first
// 100 bytes. forceGray keeps only the luminance. False on any failure; error then
// receives a message for the user when given.
[[nodiscard]] bool JpegLosslessTransform(const std::filesystem::path& source,
                                         const std::filesystem::path& destination, int transform,
                                         const TJpegCutRect& cut, int markers, bool forceGray,
                                         std::string* error = nullptr);

// The same transform replacing the file at path.
[[nodiscard]] bool JpegLosslessTransformInPlace(const std::filesystem::path& path, int transform,
                                                bool forceGray, const TJpegCutRect& cut,
                                                int markers, std::string* error = nullptr);

}  // namespace tw
