#include "imageio/png/PngImageData.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <span>
#include <utility>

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

// Buffers that one thread reuses from band to band: allocated anew for every band, they
// were handed back to the system and their pages faulted in again each time.
struct TBandScratch {
  explicit TBandScratch(const TImageBitmap& image) : EvenRows(image, true), OddRows(image, true) {}
  // Rows alternate between two readers, so that the row above stays valid without a copy.
  TColorRows EvenRows, OddRows;
  std::vector<std::uint8_t> Zeros, Trial, Filtered, Inflated, Huffman;
};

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

// Rows at levels 4 and up go to libdeflate, which compresses them in half the time of
// zlib or less; levels 1 to 3 stay with zlib, whose faster matchers make files 2 to 7 %
// smaller than libdeflate's at those levels.
bool ThroughLibdeflate(int level) {
  return level >= 4;
}

// A compressor of the level for this thread, kept for the thread's life: making one
// costs more than compressing a band.
libdeflate_compressor* ThreadCompressor(int level) {
  struct TCached {
    int Level = -1;
    libdeflate_compressor* Compressor = nullptr;
    ~TCached() { libdeflate_free_compressor(Compressor); }
  };
  thread_local TCached cached;
  if (cached.Level != level) {
    libdeflate_free_compressor(std::exchange(cached.Compressor, nullptr));
    cached.Compressor = libdeflate_alloc_compressor(level);
    cached.Level = cached.Compressor ? level : -1;
  }
  if (!cached.Compressor) throw TError("Out of memory writing a PNG file");
  return cached.Compressor;
}

// Makes a whole raw deflate stream one that more blocks may follow, as a sync flush
// ends: the final flag of its last block is cleared and an empty stored block takes the
// end to a byte boundary. zlib's inflate, stopping at every block boundary, tells where
// the last block's header is and how many bits of the last byte are used.
void LeaveStreamOpen(std::vector<std::uint8_t>& stream, std::vector<std::uint8_t>& inflated) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) throw TError("Out of memory writing a PNG file");
  inflated.resize(kBandBytes);
  z.next_in = stream.data();
  z.avail_in = static_cast<uInt>(stream.size());
  std::size_t headerByte = 0;  // where the final flag of the block being read is
  std::uint8_t headerBit = 1;
  std::size_t used = 0;  // bytes read up to the block boundary, the last one in part
  int unusedBits = 0;
  for (;;) {
    z.next_out = inflated.data();
    z.avail_out = static_cast<uInt>(kBandBytes);
    if (inflate(&z, Z_BLOCK) != Z_OK) {
      inflateEnd(&z);
      throw TError("Cannot compress PNG data");
    }
    if (!(z.data_type & 128)) continue;  // within a block
    used = static_cast<std::size_t>(z.next_in - stream.data());
    unusedBits = z.data_type & 7;
    if (z.data_type & 64) break;  // the last block has ended
    headerByte = unusedBits > 0 ? used - 1 : used;
    headerBit = static_cast<std::uint8_t>(unusedBits > 0 ? 0x100 >> unusedBits : 1);
  }
  inflateEnd(&z);
  stream[headerByte] &= static_cast<std::uint8_t>(~headerBit);
  stream.resize(used);
  stream.back() &= static_cast<std::uint8_t>((0x100 >> unusedBits) - 1);
  // The empty block's three header bits are zeros, then it is padded to a byte boundary.
  if (unusedBits < 3) stream.push_back(0);
  stream.insert(stream.end(), {0x00, 0x00, 0xFF, 0xFF});
}

// zlib primed with the dictionary (the filtered rows just before), ending on a byte
// boundary with a sync flush unless last.
void DeflateWithZlib(std::span<const std::uint8_t> dictionary, std::span<const std::uint8_t> rows,
                     int level, int strategy, bool last, std::vector<std::uint8_t>& out) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy) != Z_OK)
    throw TError("Out of memory writing a PNG file");
  const std::size_t window = std::min(dictionary.size(), kWindow);
  if (window > 0)
    deflateSetDictionary(&z, dictionary.data() + dictionary.size() - window,
                         static_cast<uInt>(window));
  z.next_in = const_cast<Bytef*>(rows.data());
  z.avail_in = static_cast<uInt>(rows.size());
  out.resize(deflateBound(&z, z.avail_in) + 16);
  try {
    Deflate(z, out, last ? Z_FINISH : Z_SYNC_FLUSH);
  } catch (...) {
    deflateEnd(&z);
    throw;
  }
  deflateEnd(&z);
}

// The order-0 entropy of data in bytes, estimated from four bytes in every sixteen (a
// band holds tens of thousands of them): about what Huffman coding without matches makes
// of it.
double EntropyBytes(std::span<const std::uint8_t> data) {
  // Four tables in turn, so that runs of one value do not wait on one counter.
  std::array<std::array<std::uint32_t, 256>, 4> tables{};
  std::size_t sampled = 0;
  for (std::size_t i = 0; i + 16 <= data.size(); i += 16, sampled += 4)
    for (std::size_t t = 0; t < 4; ++t) ++tables[t][data[i + t]];
  if (sampled == 0) return 0;
  double bits = 0;
  for (int value = 0; value < 256; ++value) {
    const std::uint32_t count =
        tables[0][value] + tables[1][value] + tables[2][value] + tables[3][value];
    if (count > 0) bits += count * std::log2(static_cast<double>(sampled) / count);
  }
  return bits / 8 * static_cast<double>(data.size()) / static_cast<double>(sampled);
}

// libdeflate's stream of the rows, or zlib's Huffman coding alone when that is smaller:
// on noisy rows after a Paeth or Sub filter matches hardly pay and cost their length
// codes (there Huffman coding alone comes out several percent smaller, and zlib's
// filtered strategy, which libpng uses, owes its edge to passing short matches over).
// It is tried only when the entropy says it may win.
void DeflateWithLibdeflate(std::span<const std::uint8_t> rows, int level, bool last,
                           std::vector<std::uint8_t>& out, TBandScratch& scratch) {
  libdeflate_compressor* compressor = ThreadCompressor(level);
  out.resize(libdeflate_deflate_compress_bound(compressor, rows.size()));
  out.resize(
      libdeflate_deflate_compress(compressor, rows.data(), rows.size(), out.data(), out.size()));
  if (out.empty()) throw TError("Cannot compress PNG data");
  if (EntropyBytes(rows) < static_cast<double>(out.size())) {
    DeflateWithZlib({}, rows, level, Z_HUFFMAN_ONLY, last, scratch.Huffman);
    if (scratch.Huffman.size() < out.size()) {
      out.assign(scratch.Huffman.begin(), scratch.Huffman.end());
      return;  // ends on a byte boundary already
    }
  }
  if (!last) LeaveStreamOpen(out, scratch.Inflated);
}

// Filters the rows of the band, and for zlib the rows before it that deflate may refer
// back to, and deflates the band's rows as raw deflate data that ends on a byte boundary
// (the last band ends the stream).
void CompressBand(const TImageBitmap& image, int level, int filter, bool last, TBand& band,
                  TBandScratch& scratch) {
  const std::size_t n = static_cast<std::size_t>(image.Width()) * kBytesPerPixel;
  const std::size_t line = n + 1;
  const int dictionaryRows =
      ThroughLibdeflate(level)
          ? 0
          : std::min<int>(band.First, static_cast<int>((kWindow + line - 1) / line));
  const int start = band.First - dictionaryRows;
  auto row = [&](int y) { return (y % 2 == 0 ? scratch.EvenRows : scratch.OddRows).Row(y); };
  scratch.Zeros.resize(n);
  scratch.Trial.resize(line);
  std::vector<std::uint8_t>& filtered = scratch.Filtered;
  filtered.resize(line * (band.End - start));
  const std::uint8_t* prev = start > 0 ? row(start - 1) : scratch.Zeros.data();
  for (int y = start; y < band.End; ++y) {
    const std::uint8_t* current = row(y);
    FilterRowAsChosen(filter, current, prev, n, &filtered[line * (y - start)], scratch.Trial);
    prev = current;
  }
  const std::span<const std::uint8_t> dictionary(filtered.data(), line * dictionaryRows);
  const std::span<const std::uint8_t> bandRows = std::span(filtered).subspan(dictionary.size());
  band.RawLength = bandRows.size();
  band.Adler = libdeflate_adler32(1, bandRows.data(), bandRows.size());  // zlib's, only faster
  if (ThroughLibdeflate(level)) {
    DeflateWithLibdeflate(bandRows, level, last, band.Compressed, scratch);
  } else {
    // The strategy libpng picks: plain for unfiltered rows, tuned for filtered ones.
    const int strategy = filter == 0 ? Z_DEFAULT_STRATEGY : Z_FILTERED;
    DeflateWithZlib(dictionary, bandRows, level, strategy, last, band.Compressed);
  }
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

// The zlib stream of the bands in order: header, bands, checksum.
class TStreamWriter {
 public:
  TStreamWriter(int level, int height,
                const std::function<void(std::span<const std::uint8_t>)>& write)
      : level_(level), height_(height), write_(write) {}

  // Writes band, the next one, and empties its data, keeping the memory for the band
  // that takes its place.
  void Write(TBand& band) {
    adler_ = adler32_combine(adler_, band.Adler, static_cast<z_off_t>(band.RawLength));
    if (band.First == 0) PutZlibHeader(level_, band.Compressed);
    if (band.End == height_) PutBigEndian32(adler_, band.Compressed);
    write_(band.Compressed);
    band.Compressed.clear();
  }

 private:
  int level_;
  int height_;
  const std::function<void(std::span<const std::uint8_t>)>& write_;
  uLong adler_ = adler32(0, nullptr, 0);
};

// Bands handed out in order to the threads that compress them, at most window of them
// ahead of the next one to write, and written in order: the thread that finishes the
// next band in line writes it and every one done after it, while the others go on.
class TBandQueue {
 public:
  TBandQueue(int count, int window) : done_(count, false), window_(window) {}

  // The next band to compress, once it is within the window; -1 when none is left or a
  // thread failed.
  int Claim() {
    std::unique_lock lock(mutex_);
    moved_.wait(lock, [&] { return failed_ || next_ < written_ + window_ || next_ == Count(); });
    if (failed_ || next_ == Count()) return -1;
    return next_++;
  }

  void Done(int band, const std::function<void(int)>& write) {
    std::unique_lock lock(mutex_);
    done_[band] = true;
    if (writing_) return;  // the thread writing will come to it
    writing_ = true;
    while (written_ < Count() && done_[written_]) {
      lock.unlock();
      write(written_);
      lock.lock();
      ++written_;
      moved_.notify_all();
    }
    writing_ = false;
  }

  // Lets the threads waiting for a band go: a band that failed is never written.
  void Fail() {
    std::lock_guard lock(mutex_);
    failed_ = true;
    moved_.notify_all();
  }

 private:
  int Count() const { return static_cast<int>(done_.size()); }

  std::mutex mutex_;
  std::condition_variable moved_;
  std::vector<bool> done_;
  int window_;
  int next_ = 0;
  int written_ = 0;
  bool writing_ = false;
  bool failed_ = false;
};

}  // namespace

void CompressPngRows(const TImageBitmap& image, int level, int filter,
                     const std::function<void(std::span<const std::uint8_t>)>& write) {
  level = std::clamp(level, 0, 9);
  const std::size_t line = static_cast<std::size_t>(image.Width()) * kBytesPerPixel + 1;
  const int rowsPerBand = static_cast<int>(std::max<std::size_t>(1, kBandBytes / line));
  const int bandCount = (image.Height() + rowsPerBand - 1) / rowsPerBand;
  // Four bands per thread in flight keep every thread busy and the memory small.
  const int threads = ThreadsForThisCaller();
  const int window = 4 * threads;
  TStreamWriter out(level, image.Height(), write);
  TBandQueue queue(bandCount, window);
  std::vector<TBand> slots(std::min(window, bandCount));
  ParallelFor(
      threads,
      [&](int, int) {
        try {
          TBandScratch scratch(image);
          for (int b; (b = queue.Claim()) >= 0;) {
            TBand& band = slots[b % slots.size()];
            band.First = b * rowsPerBand;
            band.End = std::min(image.Height(), band.First + rowsPerBand);
            CompressBand(image, level, filter, b + 1 == bandCount, band, scratch);
            queue.Done(b, [&](int next) { out.Write(slots[next % slots.size()]); });
          }
        } catch (...) {
          queue.Fail();
          throw;
        }
      },
      1);
}

}  // namespace tw
