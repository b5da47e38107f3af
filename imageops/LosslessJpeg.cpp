#include "imageops/LosslessJpeg.h"

#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "imageio/ImageLimits.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/MemoryBudget.h"
#include "platform/RegularFile.h"

namespace tw {

namespace {

using TBytes = std::vector<unsigned char>;

// The offset of the JPEG stream (FF D8 FF) within the first 100 bytes.
std::size_t StreamStart(std::span<const unsigned char> file, const std::filesystem::path& path) {
  constexpr std::array<unsigned char, 3> soi = {0xFF, 0xD8, 0xFF};
  std::size_t limit = std::min<std::size_t>(file.size(), 100 + soi.size() - 1);
  auto found = std::search(file.begin(), file.begin() + limit, soi.begin(), soi.end());
  if (found == file.begin() + limit) throw TError(path.string() + " is not a JPEG file");
  return static_cast<std::size_t>(found - file.begin());
}

TJXOP Operation(TJpegTransform transform) {
  static constexpr std::array<TJXOP, 9> operations = {
      TJXOP_NONE,       TJXOP_NONE,  TJXOP_HFLIP,  TJXOP_VFLIP, TJXOP_TRANSPOSE,
      TJXOP_TRANSVERSE, TJXOP_ROT90, TJXOP_ROT180, TJXOP_ROT270};
  const int code = static_cast<int>(transform);
  if (code < 0 || code >= static_cast<int>(operations.size()))
    throw TError("Unknown lossless JPEG transform " + std::to_string(code));
  return operations[static_cast<std::size_t>(code)];
}

struct THandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using THandle = std::unique_ptr<void, THandleCloser>;

std::string LibraryMessage(tjhandle handle) {
  return std::string("Lossless JPEG transformation failed: ") + tjGetErrorStr2(handle);
}

struct TJpegHeader {
  int Width = 0, Height = 0, Subsampling = 0;
};

// Samples per pixel over all components: the coefficients take 2 bytes for each, and
// the output buffer the library sets aside about as much again.
double SamplesPerPixel(int subsampling) {
  switch (subsampling) {
    case TJSAMP_GRAY:
      return 1;
    case TJSAMP_420:
      return 1.5;
    case TJSAMP_422:
    case TJSAMP_440:
      return 2;
    default:
      return 3;
  }
}

// The picture's size and subsampling; pictures above 1 gigapixel are refused, as their
// coefficients alone would take gigabytes, and so are those whose coefficients would not
// fit the memory budget (a forged header in a small file).
TJpegHeader ReadHeader(tjhandle handle, const unsigned char* jpeg, unsigned long size) {
  TJpegHeader header;
  int colorspace = 0;
  if (tjDecompressHeader3(handle, jpeg, size, &header.Width, &header.Height, &header.Subsampling,
                          &colorspace) != 0)
    throw TError(LibraryMessage(handle));
  CheckPixelLimit(header.Width, header.Height);
  CheckMemoryBudget(header.Width, header.Height, 4 * SamplesPerPixel(header.Subsampling));
  return header;
}

// The cut rectangle in the library's terms: left and top moved out to the MCU grid.
tjregion CutRegion(const TJpegHeader& header, const TJpegCutRect& cut) {
  if (cut.Left < 0 || cut.Top < 0 || cut.Left >= header.Width || cut.Top >= header.Height ||
      cut.Right < cut.Left || cut.Bottom < cut.Top)
    throw TError("The cut rectangle lies outside the picture");
  int x = cut.Left - cut.Left % tjMCUWidth[header.Subsampling];
  int y = cut.Top - cut.Top % tjMCUHeight[header.Subsampling];
  return {x, y, std::min(cut.Right + 1, header.Width) - x,
          std::min(cut.Bottom + 1, header.Height) - y};
}

// Marker segments: a marker byte pair followed by a big-endian length that counts itself.
struct TSegment {
  std::size_t Offset, Size;
  unsigned char Marker;
};

// The marker segments between SOI and the first segment without a length (SOS, or
// anything malformed).
std::vector<TSegment> HeaderSegments(const unsigned char* jpeg, std::size_t size) {
  std::vector<TSegment> segments;
  std::size_t at = 2;
  while (at + 4 <= size && jpeg[at] == 0xFF) {
    unsigned char marker = jpeg[at + 1];
    if (marker == 0xDA || marker < 0xC0) break;
    std::size_t length = (static_cast<std::size_t>(jpeg[at + 2]) << 8) | jpeg[at + 3];
    if (length < 2 || at + 2 + length > size) break;
    segments.push_back({at, 2 + length, marker});
    at += 2 + length;
  }
  return segments;
}

// The library copies either all extra markers or none; for comments only, the result is
// written without any and the source's comment segments are put back where the library
// would have copied them: after the writer's own JFIF/Adobe segments.
TBytes WithComments(const unsigned char* source, std::size_t sourceSize,
                    const unsigned char* result, std::size_t resultSize) {
  TBytes comments;
  for (const TSegment& s : HeaderSegments(source, sourceSize))
    if (s.Marker == 0xFE)
      comments.insert(comments.end(), source + s.Offset, source + s.Offset + s.Size);
  std::size_t insertAt = 2;
  for (const TSegment& s : HeaderSegments(result, resultSize)) {
    if (s.Marker != 0xE0 && s.Marker != 0xEE) break;
    insertAt = s.Offset + s.Size;
  }
  TBytes out(result, result + insertAt);
  out.insert(out.end(), comments.begin(), comments.end());
  out.insert(out.end(), result + insertAt, result + resultSize);
  return out;
}

std::string_view AsText(const unsigned char* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Transforms the JPEG in file and writes the result to destination atomically.
void TransformInto(std::span<const unsigned char> file, const std::filesystem::path& path,
                   const std::filesystem::path& destination, TJpegTransform transform,
                   const TJpegCutRect& cut, TJpegMarkers markers, bool forceGray) {
  const std::size_t start = StreamStart(file, path);
  const unsigned char* jpeg = file.data() + start;
  const auto size = static_cast<unsigned long>(file.size() - start);
  THandle handle(tjInitTransform());
  if (!handle) throw TError("Lossless JPEG transformation is not available");

  tjtransform options{};
  options.op = Operation(transform);
  options.options = TJXOPT_TRIM;
  if (forceGray) options.options |= TJXOPT_GRAY;
  if (markers != TJpegMarkers::CommentsAndApp) options.options |= TJXOPT_COPYNONE;
  const TJpegHeader header = ReadHeader(handle.get(), jpeg, size);
  if (transform == TJpegTransform::Cut) {
    options.options |= TJXOPT_CROP;
    options.r = CutRegion(header, cut);
  }

  unsigned char* output = nullptr;
  unsigned long outputSize = 0;
  int status = tjTransform(handle.get(), jpeg, size, 1, &output, &outputSize, &options, 0);
  std::unique_ptr<unsigned char, decltype(&tjFree)> owned(output, &tjFree);
  // A warning means damaged data (a truncated scan, a corrupt block) that the library
  // patched up: the result would not be the photo turned, so the file stays as it was.
  if (status != 0 && tjGetErrorCode(handle.get()) == TJERR_WARNING)
    throw TError("Corrupt or truncated JPEG data");
  if (status != 0 || !output || outputSize == 0) throw TError(LibraryMessage(handle.get()));
  if (markers == TJpegMarkers::Comments) {
    TBytes withComments = WithComments(jpeg, size, output, outputSize);
    WriteFileAtomically(destination, AsText(withComments.data(), withComments.size()));
  } else {
    WriteFileAtomically(destination, AsText(output, outputSize));
  }
}

// Runs a throwing transform, turning its exception into false and the message.
template <typename Transform>
bool Reported(Transform transform, std::string* error) {
  try {
    transform();
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

}  // namespace

void TransformJpeg(const std::filesystem::path& source, const std::filesystem::path& destination,
                   TJpegTransform transform, const TJpegCutRect& cut, TJpegMarkers markers,
                   bool forceGray) {
  TransformInto(TRegularFile(source).ReadAll().View(), source, destination, transform, cut, markers,
                forceGray);
}

void TransformJpegInPlace(const std::filesystem::path& path, TJpegTransform transform,
                          bool forceGray, const TJpegCutRect& cut, TJpegMarkers markers) {
  TransformJpeg(path, path, transform, cut, markers, forceGray);
}

bool JpegLosslessTransform(const std::filesystem::path& source,
                           const std::filesystem::path& destination, TJpegTransform transform,
                           const TJpegCutRect& cut, TJpegMarkers markers, bool forceGray,
                           std::string* error) {
  return Reported([&] { TransformJpeg(source, destination, transform, cut, markers, forceGray); },
                  error);
}

bool JpegLosslessTransformInPlace(const std::filesystem::path& path, TJpegTransform transform,
                                  bool forceGray, const TJpegCutRect& cut, TJpegMarkers markers,
                                  std::string* error) {
  return Reported([&] { TransformJpegInPlace(path, transform, forceGray, cut, markers); }, error);
}

}  // namespace tw
