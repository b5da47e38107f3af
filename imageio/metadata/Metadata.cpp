#include "imageio/metadata/Metadata.h"

#include <algorithm>
#include <array>
#include <exiv2/exiv2.hpp>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/Error.h"
#include "platform/RegularFile.h"

namespace tw {

namespace {

constexpr char kOrientation[] = "Exif.Image.Orientation";
constexpr char kXmpOrientation[] = "Xmp.tiff.Orientation";
constexpr char kDescription[] = "Exif.Image.ImageDescription";

// The XMP toolkit must be set up once before threads use it; its namespace registry is
// then guarded by our lock. Exiv2's warnings about odd files go nowhere: the user sees
// the result, not the library's chatter.
void InitialiseOnce() {
  static std::once_flag once;
  static std::mutex xmpLock;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize(
        [](void* lock, bool take) {
          auto* mutex = static_cast<std::mutex*>(lock);
          take ? mutex->lock() : mutex->unlock();
        },
        &xmpLock);
  });
}

// Tags of a TIFF's first directory that describe how its own pixels are stored (or carry
// blocks kept elsewhere): they must not travel to another file.
constexpr std::array<std::uint16_t, 27> kLayoutTags{
    0x00fe, 0x00ff, 0x0100, 0x0101, 0x0102, 0x0103, 0x0106, 0x0107, 0x010a,
    0x0111, 0x0115, 0x0116, 0x0117, 0x011c, 0x0122, 0x0123, 0x013d, 0x0140,
    0x0142, 0x0143, 0x0144, 0x0145, 0x014a, 0x0152, 0x02bc, 0x83bb, 0x8773};

void DropLayoutTags(Exiv2::ExifData& exif) {
  for (auto it = exif.begin(); it != exif.end();) {
    const bool layout = it->groupName() == "Image" &&
                        std::ranges::find(kLayoutTags, it->tag()) != kLayoutTags.end();
    it = layout ? exif.erase(it) : std::next(it);
  }
}

Exiv2::ExifData DecodeExif(const std::vector<std::uint8_t>& blob, Exiv2::ByteOrder& order) {
  Exiv2::ExifData exif;
  order = Exiv2::littleEndian;
  if (blob.empty()) return exif;
  try {
    order = Exiv2::ExifParser::decode(exif, blob.data(), static_cast<std::uint32_t>(blob.size()));
  } catch (const Exiv2::AnyError&) {
    exif.clear();
  }
  if (order == Exiv2::invalidByteOrder) order = Exiv2::littleEndian;
  return exif;
}

// EXIF the library read but cannot write back (a data area of a kind it does not know) is
// left out: the photo still loads and saves without it.
std::vector<std::uint8_t> EncodeExif(const Exiv2::ExifData& exif, Exiv2::ByteOrder order) {
  if (exif.empty()) return {};
  Exiv2::Blob blob;
  try {
    Exiv2::ExifParser::encode(blob, order, exif);
  } catch (const Exiv2::AnyError&) {
    return {};
  }
  return blob;
}

// An XMP packet that cannot be parsed (real ones repeat properties, say) decodes as empty.
Exiv2::XmpData DecodeXmp(const std::string& packet) {
  Exiv2::XmpData xmp;
  try {
    if (!packet.empty() && Exiv2::XmpParser::decode(xmp, packet) != 0) xmp.clear();
  } catch (const Exiv2::AnyError&) {
    xmp.clear();
  }
  return xmp;
}

// Empty when there is nothing to write or the packet cannot be made.
std::string EncodeXmp(const Exiv2::XmpData& xmp) {
  std::string packet;
  try {
    if (xmp.empty() ||
        Exiv2::XmpParser::encode(packet, xmp, Exiv2::XmpParser::useCompactFormat) != 0)
      return {};
  } catch (const Exiv2::AnyError&) {
    return {};
  }
  return packet;
}

Exiv2::IptcData DecodeIptc(const std::vector<std::uint8_t>& blob) {
  Exiv2::IptcData iptc;
  if (!blob.empty() &&
      Exiv2::IptcParser::decode(iptc, blob.data(), static_cast<std::uint32_t>(blob.size())) != 0)
    iptc.clear();
  return iptc;
}

// Sets key to value where the key is present; returns whether anything changed.
template <typename Data, typename Key>
bool UpdateIfPresent(Data& data, const char* key, long value) {
  auto it = data.findKey(Key(key));
  if (it == data.end() || (it->count() == 1 && it->toLong() == value)) return false;
  it->setValue(std::to_string(value));
  return true;
}

template <typename Data>
bool EraseWhere(Data& data, auto&& matches) {
  bool erased = false;
  for (auto it = data.begin(); it != data.end();) {
    if (matches(*it)) {
      it = data.erase(it);
      erased = true;
    } else {
      ++it;
    }
  }
  return erased;
}

void RewriteExif(std::vector<std::uint8_t>& blob, bool stripGps, int width, int height) {
  Exiv2::ByteOrder order{};
  Exiv2::ExifData exif = DecodeExif(blob, order);
  Exiv2::ExifThumb(exif).erase();
  if (stripGps) {
    EraseWhere(exif, [](const Exiv2::Exifdatum& d) { return d.groupName() == "GPSInfo"; });
    EraseWhere(exif, [](const Exiv2::Exifdatum& d) { return d.key() == "Exif.Image.GPSTag"; });
  }
  for (const auto& [key, value] :
       {std::pair{"Exif.Photo.PixelXDimension", width},
        std::pair{"Exif.Photo.PixelYDimension", height}, std::pair{"Exif.Image.ImageWidth", width},
        std::pair{"Exif.Image.ImageLength", height}})
    UpdateIfPresent<Exiv2::ExifData, Exiv2::ExifKey>(exif, key, value);
  blob = EncodeExif(exif, order);
}

// EXIF the library cannot parse or rewrite cannot be written by it either: it is left out.
void EditExif(std::vector<std::uint8_t>& blob, bool stripGps, int width, int height) {
  try {
    RewriteExif(blob, stripGps, width, height);
  } catch (const Exiv2::AnyError&) {
    blob.clear();
  }
}

// The packet is rewritten only when something in it changes, so that a packet the
// parser cannot read (and that holds nothing to remove) still travels unchanged.
void EditXmp(std::string& packet, bool stripGps, int width, int height) {
  if (packet.empty()) return;
  Exiv2::XmpData xmp = DecodeXmp(packet);
  if (xmp.empty()) {
    if (stripGps) packet.clear();  // cannot be searched for a position: not written
    return;
  }
  bool changed = false;
  if (stripGps)
    changed |= EraseWhere(
        xmp, [](const Exiv2::Xmpdatum& d) { return d.key().rfind("Xmp.exif.GPS", 0) == 0; });
  for (const auto& [key, value] :
       {std::pair{"Xmp.exif.PixelXDimension", width}, std::pair{"Xmp.exif.PixelYDimension", height},
        std::pair{"Xmp.tiff.ImageWidth", width}, std::pair{"Xmp.tiff.ImageLength", height}})
    changed |= UpdateIfPresent<Exiv2::XmpData, Exiv2::XmpKey>(xmp, key, value);
  if (!changed) return;
  std::string edited = EncodeXmp(xmp);
  if (!edited.empty() || stripGps) packet = std::move(edited);
}

// Copies every EXIF entry of from into to, replacing entries of the same key. One pass
// over each: a camera's maker notes hold thousands of entries, and a search of to for
// each of them made saving such a photo take longer than processing it.
void MergeExif(Exiv2::ExifData& to, const Exiv2::ExifData& from) {
  if (!to.empty()) {
    std::unordered_set<std::string> replaced;
    for (const Exiv2::Exifdatum& datum : from) replaced.insert(datum.key());
    for (auto it = to.begin(); it != to.end();)
      it = replaced.contains(it->key()) ? to.erase(it) : std::next(it);
  }
  for (const Exiv2::Exifdatum& datum : from) to.add(datum);
}

std::vector<std::uint8_t> ReadAll(Exiv2::BasicIo& io) {
  if (io.open() != 0) throw TError("Cannot write the metadata");
  Exiv2::DataBuf data = io.read(static_cast<long>(io.size()));
  io.close();
  return {data.pData_, data.pData_ + data.size_};
}

std::string ExifText(const Exiv2::ExifData& exif, const char* key) {
  auto it = exif.findKey(Exiv2::ExifKey(key));
  return it == exif.end() ? std::string() : it->toString();
}

// "2024:05:06 07:08:09" with an optional offset "+02:00" as a point in time.
std::optional<std::chrono::system_clock::time_point> ParseExifTime(const std::string& text,
                                                                   const std::string& offset) {
  std::tm tm{};
  if (std::sscanf(text.c_str(), "%4d:%2d:%2d %2d:%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                  &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 6 ||
      tm.tm_year < 1900 || tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1)
    return std::nullopt;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  char sign = 0;
  int hours = 0, minutes = 0;
  std::time_t seconds = 0;
  if (std::sscanf(offset.c_str(), "%c%2d:%2d", &sign, &hours, &minutes) == 3 &&
      (sign == '+' || sign == '-')) {
    seconds = ::timegm(&tm) - (sign == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
  } else {
    tm.tm_isdst = -1;  // the camera's clock: local time, summer time as it was then
    seconds = std::mktime(&tm);
  }
  if (seconds == -1) return std::nullopt;
  return std::chrono::system_clock::from_time_t(seconds);
}

}  // namespace

void ReadTiffMetadata(std::span<const std::uint8_t> file, TImageMetadata& metadata) {
  InitialiseOnce();
  Exiv2::ExifData exif;
  Exiv2::ByteOrder order{};
  try {
    order = Exiv2::ExifParser::decode(exif, file.data(), static_cast<std::uint32_t>(file.size()));
  } catch (const Exiv2::AnyError&) {
    return;  // metadata the library cannot read is left out; the pixels still load
  }
  auto take = [&](const char* key) {
    auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end()) return std::vector<std::uint8_t>{};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(it->size()));
    it->copy(bytes.data(), order);
    exif.erase(it);
    return bytes;
  };
  const std::vector<std::uint8_t> xmp = take("Exif.Image.XMLPacket");
  metadata.Xmp.assign(xmp.begin(), xmp.end());
  metadata.Iptc = take("Exif.Image.IPTCNAA");
  DropLayoutTags(exif);
  metadata.Exif = EncodeExif(exif, order == Exiv2::invalidByteOrder ? Exiv2::littleEndian : order);
}

std::vector<std::uint8_t> IptcFromPhotoshop(std::span<const std::uint8_t> resources) {
  const Exiv2::byte* record = nullptr;
  std::uint32_t header = 0, size = 0;
  if (Exiv2::Photoshop::locateIptcIrb(resources.data(), static_cast<long>(resources.size()),
                                      &record, &header, &size) != 0)
    return {};
  return {record + header, record + header + size};
}

std::vector<std::uint8_t> EmbedMetadata(std::span<const std::uint8_t> file,
                                        const TImageMetadata& metadata) {
  InitialiseOnce();
  try {
    auto image = Exiv2::ImageFactory::open(file.data(), static_cast<long>(file.size()));
    if (!image.get()) throw TError("Cannot write the metadata");
    const bool tiff = image->imageType() == Exiv2::ImageType::tiff;
    // A TIFF's layout tags must be kept; a JPEG's segments are all replaced (reading
    // them would refuse a colour profile the library finds invalid).
    if (tiff) image->readMetadata();
    if (!metadata.IccProfile.empty()) {
      // Unchecked: a profile the library finds odd is still the photo's.
      Exiv2::DataBuf icc(metadata.IccProfile.data(), static_cast<long>(metadata.IccProfile.size()));
      image->setIccProfile(icc, false);
    }
    Exiv2::ByteOrder order{};
    Exiv2::ExifData exif = DecodeExif(metadata.Exif, order);
    if (tiff) DropLayoutTags(exif);  // the file's own layout stays (some cameras record one)
    MergeExif(image->exifData(), exif);
    if (!tiff) image->setByteOrder(order);
    // The packet as it is: setXmpPacket would refuse one the parser cannot read. JPEG
    // writes the image's packet, TIFF the one its XMP data carries.
    image->xmpPacket() = metadata.Xmp;
    image->writeXmpFromPacket(true);
    image->xmpData().setPacket(metadata.Xmp);
    image->xmpData().usePacket(true);
    image->setIptcData(DecodeIptc(metadata.Iptc));
    if (!tiff) {
      image->setComment(metadata.Comment);
    } else if (!metadata.Comment.empty()) {
      // A TIFF's comment is its description.
      Exiv2::ExifData& written = image->exifData();
      if (written.findKey(Exiv2::ExifKey(kDescription)) == written.end())
        written[kDescription] = metadata.Comment;
    }
    image->writeMetadata();
    return ReadAll(image->io());
  } catch (const Exiv2::AnyError& e) {
    throw TError(std::string("Cannot write the metadata: ") + e.what());
  }
}

int ReadOrientation(const TImageMetadata& metadata) {
  InitialiseOnce();
  Exiv2::ByteOrder order{};
  Exiv2::ExifData exif = DecodeExif(metadata.Exif, order);
  auto it = exif.findKey(Exiv2::ExifKey(kOrientation));
  if (it == exif.end() || it->count() != 1) return 1;
  const long value = it->toLong();
  return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
}

void MarkUpright(TImageMetadata& metadata) {
  InitialiseOnce();
  Exiv2::ByteOrder order{};
  Exiv2::ExifData exif = DecodeExif(metadata.Exif, order);
  if (UpdateIfPresent<Exiv2::ExifData, Exiv2::ExifKey>(exif, kOrientation, 1))
    metadata.Exif = EncodeExif(exif, order);
  Exiv2::XmpData xmp = DecodeXmp(metadata.Xmp);
  if (UpdateIfPresent<Exiv2::XmpData, Exiv2::XmpKey>(xmp, kXmpOrientation, 1))
    metadata.Xmp = EncodeXmp(xmp);
}

TImageMetadata MetadataToWrite(const TImageMetadata& metadata, bool keep, bool stripGps, int width,
                               int height) {
  TImageMetadata written;
  written.IccProfile = metadata.IccProfile;
  if (!keep) return written;
  InitialiseOnce();
  written = metadata;
  EditExif(written.Exif, stripGps, width, height);
  EditXmp(written.Xmp, stripGps, width, height);
  return written;
}

std::optional<std::chrono::system_clock::time_point> ReadCaptureTime(
    const std::filesystem::path& path) {
  InitialiseOnce();
  try {
    const TFileBytes file = TRegularFile(path).ReadAll();
    auto image = Exiv2::ImageFactory::open(file.Data.get(), static_cast<long>(file.Size));
    if (!image.get()) return std::nullopt;
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    return ParseExifTime(ExifText(exif, "Exif.Photo.DateTimeOriginal"),
                         ExifText(exif, "Exif.Photo.OffsetTimeOriginal"));
  } catch (const Exiv2::AnyError&) {
    return std::nullopt;
  }
}

}  // namespace tw
