#pragma once
// The metadata of a photo as it travels beside the pixels: each block as the file format
// stores it, so that every codec can copy what its format holds. The blocks are edited
// (orientation, pixel size, GPS, thumbnail) through the functions of Metadata.h.
#include <cstdint>
#include <string>
#include <vector>

namespace tw {

struct TImageMetadata {
  // EXIF as a TIFF structure (byte order mark, IFD0 with its EXIF and GPS IFDs), the
  // payload of a JPEG APP1 segment after "Exif\0\0" and of a PNG eXIf chunk.
  std::vector<std::uint8_t> Exif;
  std::string Xmp;                       // the XMP packet (XML)
  std::vector<std::uint8_t> Iptc;        // IPTC IIM datasets
  std::vector<std::uint8_t> IccProfile;  // colour, not description: kept on every save
  std::string Comment;                   // JPEG COM segment, PNG "Comment" text, TIFF description

  // Whether any block other than the colour profile is there.
  bool HasDescription() const {
    return !Exif.empty() || !Xmp.empty() || !Iptc.empty() || !Comment.empty();
  }
};

}  // namespace tw
