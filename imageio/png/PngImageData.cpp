#include "imageio/png/PngImageData.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "imageio/CodecSupport.h"
#include "platform/Error.h"
#include "platform/Parallel.h"

namespace tw {

namespace {

constexpr std::size_t kBandBytes = 256 << 10;
constexpr std::size_t kWindow = 32768;  // what deflate can refer back to
constexpr int kBytesPerPixel = 3;

enum TRowFilter : std::uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

int PaethPredictor(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// out[0] = type, out[1..n] = row filtered against prev (the row above, zeros for the first).
void FilterRow(TRowFilter type, const std::uint8_t* row, const std::uint8_t* prev, std::size_t n,
               std::uint8_t* out) {
  out[0] = type;
  ++out;
  auto left = [&](std::size_t i) { return i >= kBytesPerPixel ? row[i - kBytesPerPixel] : 0; };
  auto upLeft = [&](std::size_t i) { return i >= kBytesPerPixel ? prev[i - kBytesPerPixel] : 0; };
  switch (type) {
    case kNone:
      std::memcpy(out, row, n);
      break;
    case kSub:
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(row[i] - left(i));
      break;
    case kUp:
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(row[i] - prev[i]);
      break;
    case kAverage:
      for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - ((left(i) + prev[i]) >> 1));
      break;
    case kPaeth:
      for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - PaethPredictor(left(i), prev[i], upLeft(i)));
      break;
  }
}

// The sum of the filtered bytes read as signed values: the smaller, the better the row
// usually compresses.
std::uint64_t SignedSum(const std::uint8_t* filtered, std::size_t n) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += filtered[i] < 128 ? filtered[i] : 256 - filtered[i];
  return sum;
}

// The filter of every row for a fixed choice, or the row's best of all five (the first
// of equals) when the choice is adaptive; trial is scratch of the filtered row's size.
void FilterRowAsChosen(int filter, const std::uint8_t* row, const std::uint8_t* prev, std::size_t n,
                       std::uint8_t* out, std::vector<std::uint8_t>& trial) {
  switch (filter) {
    case 0:
      return FilterRow(kNone, row, prev, n, out);
    case 1:
      return FilterRow(kSub, row, prev, n, out);
    case 2:
      return FilterRow(kPaeth, row, prev, n, out);
    default:
      break;
  }
  FilterRow(kNone, row, prev, n, out);
  std::uint64_t best = SignedSum(out + 1, n);
  for (TRowFilter type : {kSub, kUp, kAverage, kPaeth}) {
    FilterRow(type, row, prev, n, trial.data());
    if (std::uint64_t sum = SignedSum(trial.data() + 1, n); sum < best) {
      best = sum;
      std::memcpy(out, trial.data(), n + 1);
    }
  }
}

struct TBand {
  int First = 0;
  int End = 0;
  std::vector<std::uint8_t> Compressed;
  uLong Adler = 0;
  std::size_t RawLength = 0;
};

// Runs deflate over all of z's input with the given flush, growing out as needed.
void Deflate(z_stream& z, std::vector<std::uint8_t>& out, int flush) {
  for (;;) {
    if (out.size() - z.total_out < 64) out.resize(out.size() * 2 + 1024);
    z.next_out = out.data() + z.total_out;
    z.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - z.total_out, 1u << 30));
    const int result = deflate(&z, flush);
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
      throw TError("Cannot compress PNG data");
    if (z.avail_in == 0 && z.avail_out > 0) break;
  }
  out.resize(z.total_out);
}

// Filters the rows of the band, and the rows before it that deflate may refer back to,
// and deflates the band's rows as raw deflate data that ends on a byte boundary (the
// last band ends the stream).
void CompressBand(const TImageBitmap& image, int level, int filter, bool last, TBand& band) {
  const std::size_t n = static_cast<std::size_t>(image.Width()) * kBytesPerPixel;
  const std::size_t line = n + 1;
  const int dictionaryRows =
      std::min<int>(band.First, static_cast<int>((kWindow + line - 1) / line));
  const int start = band.First - dictionaryRows;
  TColorRows rows(image, true);
  std::vector<std::uint8_t> prev(n, 0), current(n), trial(line);
  if (start > 0) std::memcpy(prev.data(), rows.Row(start - 1), n);
  std::vector<std::uint8_t> filtered(line * (band.End - start));
  for (int y = start; y < band.End; ++y) {
    std::memcpy(current.data(), rows.Row(y), n);
    FilterRowAsChosen(filter, current.data(), prev.data(), n, &filtered[line * (y - start)], trial);
    prev.swap(current);
  }
  const std::size_t dictionary = line * dictionaryRows;
  band.RawLength = filtered.size() - dictionary;
  band.Adler = adler32(adler32(0, nullptr, 0), filtered.data() + dictionary,
                       static_cast<uInt>(band.RawLength));

  z_stream z{};
  // The strategy libpng picks: plain for unfiltered rows, tuned for filtered ones.
  const int strategy = filter == 0 ? Z_DEFAULT_STRATEGY : Z_FILTERED;
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy) != Z_OK)
    throw TError("Out of memory writing a PNG file");
  const std::size_t window = std::min(dictionary, kWindow);
  if (window > 0)
    deflateSetDictionary(&z, filtered.data() + dictionary - window, static_cast<uInt>(window));
  z.next_in = filtered.data() + dictionary;
  z.avail_in = static_cast<uInt>(band.RawLength);
  band.Compressed.resize(deflateBound(&z, z.avail_in) + 16);
  try {
    Deflate(z, band.Compressed, last ? Z_FINISH : Z_SYNC_FLUSH);
  } catch (...) {
    deflateEnd(&z);
    throw;
  }
  deflateEnd(&z);
}

// The two bytes in front of a zlib stream: 32 KiB window and the level class zlib uses.
void PutZlibHeader(int level, std::vector<std::uint8_t>& out) {
  const unsigned levelClass = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned header = (0x78u << 8) | (levelClass << 6);
  header += 31 - header % 31;
  out.insert(out.begin(),
             {static_cast<std::uint8_t>(header >> 8), static_cast<std::uint8_t>(header & 0xFF)});
}

void PutBigEndian32(uLong value, std::vector<std::uint8_t>& out) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
}

}  // namespace

void CompressPngRows(const TImageBitmap& image, int level, int filter,
                     const std::function<void(std::span<const std::uint8_t>)>& write) {
  level = std::clamp(level, 0, 9);
  const std::size_t line = static_cast<std::size_t>(image.Width()) * kBytesPerPixel + 1;
  const int rowsPerBand = static_cast<int>(std::max<std::size_t>(1, kBandBytes / line));
  const int bandCount = (image.Height() + rowsPerBand - 1) / rowsPerBand;
  // Two bands per thread at a time keep every thread busy and the memory small.
  const int window = 2 * PoolThreadCount();
  uLong adler = adler32(0, nullptr, 0);
  for (int first = 0; first < bandCount; first += window) {
    std::vector<TBand> bands(std::min(window, bandCount - first));
    for (std::size_t b = 0; b < bands.size(); ++b) {
      bands[b].First = (first + static_cast<int>(b)) * rowsPerBand;
      bands[b].End = std::min(image.Height(), bands[b].First + rowsPerBand);
    }
    ParallelFor(
        static_cast<int>(bands.size()),
        [&](int begin, int end) {
          for (int b = begin; b < end; ++b)
            CompressBand(image, level, filter, first + b + 1 == bandCount, bands[b]);
        },
        1);
    for (TBand& band : bands) {
      adler = adler32_combine(adler, band.Adler, static_cast<z_off_t>(band.RawLength));
      if (band.First == 0) PutZlibHeader(level, band.Compressed);
      if (band.End == image.Height()) PutBigEndian32(adler, band.Compressed);
      write(band.Compressed);
    }
  }
}

}  // namespace tw
