#pragma once
// What the loader recorded about a file and what the saver writes: the file type, the
// metadata blocks kept for writing back, and every per-format save parameter.
#include <cstdint>
#include <string>
#include <vector>

namespace tw {

enum class TFileType : std::uint8_t { None, Jpeg, Png, Tiff, Gif, Bmp, Pcx, Jpeg2000 };

struct TIOParams {
  TFileType FileType = TFileType::None;
  int Width = 0;
  int Height = 0;
  int BitsPerSample = 8;
  int SamplesPerPixel = 3;
  double DpiX = 0;  // 0: unknown
  double DpiY = 0;

  // Metadata blocks as found in the file (raw payloads).
  std::vector<std::uint8_t> Exif;
  std::vector<std::uint8_t> Xmp;
  std::vector<std::uint8_t> IccProfile;
  std::string Comment;
  // The fields of each format's save parameters are added by the codecs.
};

}  // namespace tw
