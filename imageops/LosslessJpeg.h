#pragma once
// Lossless JPEG transforms: rotation, mirroring and cutting done on the DCT
// coefficients, without decoding. Partial MCU blocks at edges that would move inside the
// picture are trimmed, so a result can be smaller than the exact transposition.
//
// The destination is written to a temporary file beside it and renamed over it only when
// complete, so on failure an existing destination (in place: the source) is untouched
// and nothing is left behind.
#include <filesystem>
#include <string>

namespace tw {

// The transforms, with their numeric codes.
enum class TJpegTransform : int {
  None = 0,
  Cut = 1,  // cut out the cut rectangle
  MirrorLeftRight = 2,
  MirrorUpsideDown = 3,
  Transpose = 4,
  Transverse = 5,
  Rotate90 = 6,  // clockwise
  Rotate180 = 7,
  Rotate270 = 8,  // clockwise
};

// The extra markers a result keeps, with their numeric codes.
enum class TJpegMarkers : int {
  None = 0,
  Comments = 1,
  CommentsAndApp = 2,  // comment and APP0..APP15 markers
};

// The inclusive rectangle that transform code 1 keeps. Its left and top edges move out
// to the nearest MCU boundary (the width and height grow to keep the right and bottom
// edges); a rectangle reaching past the picture is cut at its edges.
struct TJpegCutRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Transforms source into destination. The JPEG stream may start anywhere in the first
// 100 bytes. forceGray keeps only the luminance. Throws TError with a message for the
// user on any failure.
void TransformJpeg(const std::filesystem::path& source, const std::filesystem::path& destination,
                   TJpegTransform transform, const TJpegCutRect& cut, TJpegMarkers markers,
                   bool forceGray);

// The same transform replacing the file at path.
void TransformJpegInPlace(const std::filesystem::path& path, TJpegTransform transform,
                          bool forceGray, const TJpegCutRect& cut, TJpegMarkers markers);

// TransformJpeg and TransformJpegInPlace reporting failure as false; error then receives
// the message when given.
[[nodiscard]] bool JpegLosslessTransform(const std::filesystem::path& source,
                                         const std::filesystem::path& destination,
                                         TJpegTransform transform, const TJpegCutRect& cut,
                                         TJpegMarkers markers, bool forceGray,
                                         std::string* error = nullptr);
[[nodiscard]] bool JpegLosslessTransformInPlace(const std::filesystem::path& path,
                                                TJpegTransform transform, bool forceGray,
                                                const TJpegCutRect& cut, TJpegMarkers markers,
                                                std::string* error = nullptr);

}  // namespace tw
