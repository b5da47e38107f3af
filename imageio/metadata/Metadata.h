#pragma once
// Reading, editing and embedding the metadata blocks of TImageMetadata. Damaged EXIF, XMP
// or IPTC never stops a photo from loading: a block that cannot be parsed is left out.
// Safe to call from several threads at once.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "imageio/metadata/ImageMetadata.h"

namespace tw {

// Reads EXIF, XMP and IPTC of a TIFF file held in memory into metadata (the colour
// profile and the description are the codec's). Of the first directory only the tags
// that describe the photo are taken, not those that describe its pixel layout.
void ReadTiffMetadata(std::span<const std::uint8_t> file, TImageMetadata& metadata);

// The IPTC datasets inside Photoshop image resources (a JPEG's APP13 payloads after
// "Photoshop 3.0\0", joined); empty when there are none.
std::vector<std::uint8_t> IptcFromPhotoshop(std::span<const std::uint8_t> resources);

// A complete JPEG or TIFF file with metadata's EXIF, XMP, IPTC, colour profile (and a
// JPEG's comment) written into it: a JPEG's own metadata is replaced; a TIFF must hold
// none but its layout. Throws TError when the file cannot be rewritten.
std::vector<std::uint8_t> EmbedMetadata(std::span<const std::uint8_t> file,
                                        const TImageMetadata& metadata);

// The EXIF Orientation 1..8: how the stored pixels must be turned to stand upright.
// 1 when there is none or it is out of range.
int ReadOrientation(const TImageMetadata& metadata);

// Records that the pixels now stand upright: Orientation 1 in EXIF and XMP.
void MarkUpright(TImageMetadata& metadata);

// The metadata a save writes for a width x height picture: only the colour profile when
// keep is false; otherwise everything without the EXIF thumbnail, with the pixel size
// tags set to the picture's, and without the GPS position when stripGps is set.
TImageMetadata MetadataToWrite(const TImageMetadata& metadata, bool keep, bool stripGps, int width,
                               int height);

// The capture time of the photo in the file at path: EXIF DateTimeOriginal, read as local
// time, or at its OffsetTimeOriginal when the photo has one. None when the file has no
// readable capture time.
std::optional<std::chrono::system_clock::time_point> ReadCaptureTime(
    const std::filesystem::path& path);

}  // namespace tw
