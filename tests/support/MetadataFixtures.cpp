/*
 * Makes the metadata and rotated pixels of a camera photo and reads metadata back from files.
 * CameraMetadata fills Exiv2's containers, encodes each to bytes and adds a profile built by hand.
 * StoredAs moves pixels by the mapping in StoredAt, so its result can be paired with metadata of
 * the same orientation. ReadBackMetadata flattens what a file holds into one map of text.
 */
#include "tests/support/MetadataFixtures.h"

#include <cstring>
#include <exiv2/exiv2.hpp>
#include <utility>

namespace tw::test {

namespace {

void PutBigEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// A header-only display profile that PNG's checks accept.
std::vector<std::uint8_t> SmallIccProfile() {
  // The four bytes from 128, the tag count, stay zero, and the filler starts after them. The cast
  // keeps the low byte: position 132 gets 132 * 37 = 4884, stored as 20.
  std::vector<std::uint8_t> icc(400, 0);
  for (std::size_t i = 132; i < icc.size(); ++i) icc[i] = static_cast<std::uint8_t>(i * 37);
  // The first header field has to equal the real length, here 400.
  PutBigEndian(icc, 0, static_cast<std::uint32_t>(icc.size()));
  PutBigEndian(icc, 8, 0x02100000);
  std::copy_n("mntrRGB XYZ ", 12, icc.begin() + 12);
  std::copy_n("acsp", 4, icc.begin() + 36);
  PutBigEndian(icc, 68, 0x0000F6D6);  // the D50 illuminant
  PutBigEndian(icc, 72, 0x00010000);
  PutBigEndian(icc, 76, 0x0000D32D);
  return icc;
}

// Where upright pixel (u, v) of a w x h photo is stored under the orientation.
std::pair<int, int> StoredAt(int orientation, int u, int v, int w, int h) {
  // For 5 to 8 the first result runs along the photo's height. With w = 4, h = 3 and orientation
  // 6, the upright corner (0, 0) goes to (0, 3), the bottom left of a 3 x 4 picture. Values
  // outside 2..8 leave the pixel in place.
  switch (orientation) {
    case 2:
      return {w - 1 - u, v};
    case 3:
      return {w - 1 - u, h - 1 - v};
    case 4:
      return {u, h - 1 - v};
    case 5:
      return {v, u};
    case 6:
      return {v, w - 1 - u};
    case 7:
      return {h - 1 - v, w - 1 - u};
    case 8:
      return {h - 1 - v, u};
    default:
      return {u, v};
  }
}

}  // namespace

TImageBitmap StoredAs(const TImageBitmap& upright, int orientation) {
  const int w = upright.Width(), h = upright.Height();
  const bool across = orientation >= 5;
  TImageBitmap stored(across ? h : w, across ? w : h, TPixelLayout::Rgb24);
  for (int v = 0; v < h; ++v)
    for (int u = 0; u < w; ++u) {
      auto [x, y] = StoredAt(orientation, u, v, w, h);
      // Copies three bytes for a pixel, so upright must be Rgb24 too.
      std::memcpy(&stored.Row(y)[x * 3], &upright.Row(v)[u * 3], 3);
    }
  return stored;
}

TImageMetadata CameraMetadata(int orientation) {
  Exiv2::ExifData exif;
  exif["Exif.Image.Make"] = "Tarnwell Test Camera";
  exif["Exif.Image.Model"] = "TC-1";
  // The cast picks the stored type: 16 bits here, 32 bits for the pixel dimensions below.
  exif["Exif.Image.Orientation"] = static_cast<std::uint16_t>(orientation);
  exif["Exif.Photo.DateTimeOriginal"] = "2024:05:06 07:08:09";
  exif["Exif.Photo.PixelXDimension"] = static_cast<std::uint32_t>(4000);
  exif["Exif.Photo.PixelYDimension"] = static_cast<std::uint32_t>(3000);
  exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
  // Degrees, minutes and seconds as fractions: 52 degrees 30 minutes, the same latitude as the XMP
  // text below.
  exif["Exif.GPSInfo.GPSLatitude"] = "52/1 30/1 0/1";
  exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
  exif["Exif.GPSInfo.GPSLongitude"] = "13/1 24/1 0/1";
  const Exiv2::byte thumbnail[] = {0xFF, 0xD8, 0xFF, 0xD9};
  Exiv2::ExifThumb(exif).setJpegThumbnail(thumbnail, sizeof thumbnail);
  Exiv2::Blob blob;
  // Encoding takes a snapshot, so every tag and the thumbnail must be set before it.
  Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);

  Exiv2::XmpData xmp;
  xmp["Xmp.dc.title"] = "lang=x-default Harbour";
  xmp["Xmp.exif.GPSLatitude"] = "52,30.0N";
  xmp["Xmp.tiff.Orientation"] = std::to_string(orientation);
  std::string packet;
  Exiv2::XmpParser::encode(packet, xmp);

  Exiv2::IptcData iptc;
  iptc["Iptc.Application2.Caption"] = "Boats in the harbour";
  Exiv2::DataBuf iptcBytes = Exiv2::IptcParser::encode(iptc);

  TImageMetadata metadata;
  metadata.Exif.assign(blob.begin(), blob.end());
  metadata.Xmp = packet;
  // Copied out because the DataBuf frees its memory when it goes out of scope.
  metadata.Iptc.assign(iptcBytes.pData_, iptcBytes.pData_ + iptcBytes.size_);
  metadata.IccProfile = SmallIccProfile();
  metadata.Comment = "taken from the pier";
  return metadata;
}

std::map<std::string, std::string> ReadBackMetadata(const std::filesystem::path& path) {
  auto image = Exiv2::ImageFactory::open(path.string());
  image->readMetadata();
  std::map<std::string, std::string> found;
  // The map holds one value for a key, so a key that occurs again, as IPTC allows, keeps the later
  // value.
  for (const auto& datum : image->exifData()) found[datum.key()] = datum.toString();
  for (const auto& datum : image->xmpData()) found[datum.key()] = datum.toString();
  for (const auto& datum : image->iptcData()) found[datum.key()] = datum.toString();
  if (!image->comment().empty()) found["Comment"] = image->comment();
  if (image->iccProfileDefined()) found["IccProfile"] = std::to_string(image->iccProfile()->size_);
  return found;
}

}  // namespace tw::test
