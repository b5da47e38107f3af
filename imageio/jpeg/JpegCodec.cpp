#include "imageio/jpeg/JpegCodec.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "imageio/CodecSupport.h"
#include "imageio/metadata/EmbeddedMetadata.h"
#include "imageio/metadata/Metadata.h"
#include "platform/Error.h"
#include "platform/MemoryBudget.h"
#include "platform/Parallel.h"

// libjpeg reports errors by calling error_exit, which must not return. We jump back to a
// setjmp in the one function that drives each decode or encode; those functions and the
// helpers they call around libjpeg hold no objects with destructors, so the jump skips
// nothing that needs cleaning up (the bitmap and scratch memory belong to the caller or
// to libjpeg's own pools).

namespace tw {

namespace {

constexpr char kFormat[] = "JPEG";
constexpr std::uint8_t kExifId[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint8_t kXmpId[] = "http://ns.adobe.com/xap/1.0/";  // with its zero byte
constexpr std::uint8_t kPhotoshopId[] = "Photoshop 3.0";           // with its zero byte
// Hostile progressive files can carry thousands of tiny scans that each cost a pass over
// the whole coefficient buffer; real encoders write about ten.
constexpr int kMaxScans = 500;
constexpr int kRowBatch = 16;
// Rows of a band handed over from another thread than the one that reads it.
constexpr int kBandRowsOffThread = 64;

struct TJpegError {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr info) {
  auto* error = reinterpret_cast<TJpegError*>(info->err);
  (*info->err->format_message)(info, error->Message);
  std::longjmp(error->Jump, 1);
}

// Data that ends early, in the file or at a marker inside a scan, and scans out of step
// with their restart markers make libjpeg pad the picture and only warn: that must fail.
// Other warnings (stray bytes between markers and the like) are common in real photos
// and harmless.
void EmitMessage(j_common_ptr info, int level) {
  const int code = info->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC))
    ErrorExit(info);
}

void LimitScans(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxScans) ErrorExit(info);
}

void InitError(TJpegError& error) {
  jpeg_std_error(&error.Manager);
  error.Manager.error_exit = ErrorExit;
  error.Manager.emit_message = EmitMessage;
  error.Message[0] = 0;
}

struct TJpegReader {
  jpeg_decompress_struct Info{};
  TJpegError Error{};
  jpeg_progress_mgr Progress{};
  TJpegReader() {
    InitError(Error);
    Info.err = &Error.Manager;
    jpeg_create_decompress(&Info);
    Progress.progress_monitor = LimitScans;
    Info.progress = &Progress;
  }
  ~TJpegReader() { jpeg_destroy_decompress(&Info); }
  TJpegReader(const TJpegReader&) = delete;
  TJpegReader& operator=(const TJpegReader&) = delete;
};

struct TJpegWriter {
  jpeg_compress_struct Info{};
  TJpegError Error{};
  TJpegWriter() {
    InitError(Error);
    Info.err = &Error.Manager;
    jpeg_create_compress(&Info);
  }
  ~TJpegWriter() { jpeg_destroy_compress(&Info); }
  TJpegWriter(const TJpegWriter&) = delete;
  TJpegWriter& operator=(const TJpegWriter&) = delete;
};

double DensityToDpi(int unit, int density) {
  switch (unit) {
    case 1:
      return density;
    case 2:
      return density * 2.54;
    default:
      return 0;  // aspect ratio only
  }
}

bool StartsWith(const jpeg_saved_marker_ptr marker, std::span<const std::uint8_t> id) {
  return marker->data_length >= id.size() && std::memcmp(marker->data, id.data(), id.size()) == 0;
}

std::span<const std::uint8_t> PayloadAfter(const jpeg_saved_marker_ptr marker, std::size_t skip) {
  return {marker->data + skip, marker->data + marker->data_length};
}

// The first EXIF, XMP and comment segments and the IPTC of the Photoshop segments (which
// may continue one another). Calls nothing of libjpeg while its buffer lives.
void RecordMarkers(j_decompress_ptr info, TImageMetadata& metadata) {
  std::vector<std::uint8_t> photoshop;
  for (jpeg_saved_marker_ptr m = info->marker_list; m; m = m->next) {
    if (m->marker == JPEG_APP0 + 1 && StartsWith(m, kExifId) && metadata.Exif.empty()) {
      std::ranges::copy(PayloadAfter(m, sizeof kExifId), std::back_inserter(metadata.Exif));
    } else if (m->marker == JPEG_APP0 + 1 && StartsWith(m, kXmpId) && metadata.Xmp.empty()) {
      std::ranges::copy(PayloadAfter(m, sizeof kXmpId), std::back_inserter(metadata.Xmp));
    } else if (m->marker == JPEG_APP0 + 13 && StartsWith(m, kPhotoshopId)) {
      std::ranges::copy(PayloadAfter(m, sizeof kPhotoshopId), std::back_inserter(photoshop));
    } else if (m->marker == JPEG_COM && metadata.Comment.empty()) {
      metadata.Comment.assign(reinterpret_cast<const char*>(m->data), m->data_length);
      metadata.Comment.erase(metadata.Comment.find_last_not_of('\0') + 1);  // C writers' end mark
    }
  }
  if (!photoshop.empty()) metadata.Iptc = IptcFromPhotoshop(photoshop);
}

void RecordIccProfile(j_decompress_ptr info, TImageMetadata& metadata) {
  JOCTET* icc = nullptr;
  unsigned iccLength = 0;
  if (jpeg_read_icc_profile(info, &icc, &iccLength)) {
    metadata.IccProfile.assign(icc, icc + iccLength);
    std::free(icc);
  }
}

// The luminance quantisation table libjpeg makes for each quality 1 to 100, made once
// by libjpeg itself.
using TQuantTable = std::array<UINT16, DCTSIZE2>;

std::array<TQuantTable, 100> MakeQualityTables() {
  std::array<TQuantTable, 100> tables{};
  TJpegWriter writer;
  jpeg_compress_struct& info = writer.Info;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  for (int quality = 1; quality <= 100; ++quality) {
    jpeg_set_quality(&info, quality, TRUE);
    std::copy_n(info.quant_tbl_ptrs[0]->quantval, DCTSIZE2, tables[quality - 1].begin());
  }
  return tables;
}

// The quality whose luminance table is nearest to the file's (the sum of the entries'
// differences; the higher quality of equals), so that a rewrite neither bloats a file
// nor degrades it further. 80 when the file has no first table.
int EstimateQuality(j_decompress_ptr info) {
  const JQUANT_TBL* table = info->quant_tbl_ptrs[0];
  if (!table) return 80;
  static const std::array<TQuantTable, 100> tables = MakeQualityTables();
  int best = 80;
  long bestDistance = LONG_MAX;
  for (int quality = 100; quality >= 1; --quality) {
    long distance = 0;
    for (int i = 0; i < DCTSIZE2; ++i)
      distance += std::labs(long{table->quantval[i]} - long{tables[quality - 1][i]});
    if (distance < bestDistance) bestDistance = distance, best = quality;
  }
  return best;
}

// Sampling factors the writer can reproduce: luma 1 to 4 each way within libjpeg's
// limit of ten blocks per unit, chroma 1 x 1.
bool IsWritableSampling(int h, int v) {
  return h >= 1 && h <= 4 && v >= 1 && v <= 4 && h * v + 2 <= C_MAX_BLOCKS_IN_MCU;
}

void RecordEncoding(j_decompress_ptr info, TIOParams& io) {
  io.JpegQuality = EstimateQuality(info);
  if (info->num_components != 3) return;
  const jpeg_component_info* c = info->comp_info;
  const bool plainChroma = c[1].h_samp_factor == 1 && c[1].v_samp_factor == 1 &&
                           c[2].h_samp_factor == 1 && c[2].v_samp_factor == 1;
  if (plainChroma && IsWritableSampling(c[0].h_samp_factor, c[0].v_samp_factor)) {
    io.JpegSamplingH = c[0].h_samp_factor;
    io.JpegSamplingV = c[0].v_samp_factor;
  }
}

void RecordHeader(j_decompress_ptr info, TIOParams& io, std::uint64_t maxPixels) {
  // The bitmap, and for progressive files libjpeg's coefficients: two bytes a sample.
  CheckImageSize(info->image_width, info->image_height, kFormat, maxPixels,
                 3 + (info->progressive_mode ? 2.0 * info->num_components : 0));
  io.FileType = TFileType::Jpeg;
  io.Width = static_cast<int>(info->image_width);
  io.Height = static_cast<int>(info->image_height);
  io.BitsPerSample = info->data_precision;
  io.SamplesPerPixel = info->num_components;
  io.JpegProgressive = info->progressive_mode;
  RecordEncoding(info, io);
  if (info->saw_JFIF_marker) {
    io.DpiX = DensityToDpi(info->density_unit, info->X_density);
    io.DpiY = DensityToDpi(info->density_unit, info->Y_density);
  }
  RecordMarkers(info, io.Metadata);
  RecordIccProfile(info, io.Metadata);
}

bool IsInk(J_COLOR_SPACE space) {
  return space == JCS_CMYK || space == JCS_YCCK;
}

// CMYK (YCCK comes out as CMYK too) to blue-green-red. Adobe's encoders store the inks
// inverted (255 = no ink), which is what the Adobe marker tells.
void InkRowToBgr(const JSAMPLE* cmyk, std::uint8_t* bgr, int width, bool inverted) {
  for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    bgr[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
    bgr[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
    bgr[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
  }
}

// Decodes the scan's rows up to end into bitmap, scan row y into bitmap row y - base:
// 24-bit output straight into the rows, ink output through one scratch row from
// libjpeg's pool.
bool ReadRows(j_decompress_ptr info, TImageBitmap& bitmap, int base, int end, JSAMPARRAY scratch) {
  const bool inverted = info->saw_Adobe_marker;
  while (static_cast<int>(info->output_scanline) < end) {
    const int y = static_cast<int>(info->output_scanline);
    if (scratch) {
      if (jpeg_read_scanlines(info, scratch, 1) != 1) return false;
      InkRowToBgr(scratch[0], bitmap.Row(y - base).data(), bitmap.Width(), inverted);
      continue;
    }
    JSAMPROW rows[kRowBatch];
    const int count = std::min<int>(kRowBatch, end - y);
    for (int i = 0; i < count; ++i) rows[i] = bitmap.Row(y - base + i).data();
    if (jpeg_read_scanlines(info, rows, static_cast<JDIMENSION>(count)) == 0) return false;
  }
  return true;
}

// Reads the markers up to the first scan; the caller holds the setjmp.
bool StartReading(j_decompress_ptr info, std::span<const std::uint8_t> file) {
  jpeg_mem_src(info, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_save_markers(info, JPEG_COM, 0xFFFF);
  for (int app : {1, 2, 13}) jpeg_save_markers(info, JPEG_APP0 + app, 0xFFFF);
  return jpeg_read_header(info, TRUE) == JPEG_HEADER_OK;
}

bool DecodeHeader(TJpegReader& reader, std::span<const std::uint8_t> file, TIOParams& io) {
  if (setjmp(reader.Error.Jump)) return false;
  if (!StartReading(&reader.Info, file)) return false;
  RecordHeader(&reader.Info, io, std::numeric_limits<std::uint64_t>::max());
  return true;
}

// A decode band by band: two bands in turn, each handed to Take once its rows are in; Take
// may go on working on one on another thread while the next is decoded into the other.
struct TBandedRead {
  explicit TBandedRead(int bandRows) : BandRows(bandRows) {}
  int BandRows;
  TImageBitmap Bands[2];
  std::function<void(const TImageBitmap& band, int count, int first)> Take;

  void Allocate(int width, int rows) {
    for (TImageBitmap& band : Bands)
      band = TImageBitmap(width, std::min(rows, BandRows), TPixelLayout::Rgb24,
                          TImageBitmap::TUninitialized{});
  }
};

// The scan's rows up to end: into bitmap, scan row y into its row y - base, or band by
// band to banded.
bool ReadScan(j_decompress_ptr info, TImageBitmap& bitmap, int base, int end, TBandedRead* banded) {
  JSAMPARRAY scratch = info->out_color_space == JCS_CMYK
                           ? (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info),
                                                        JPOOL_IMAGE, info->output_width * 4, 1)
                           : nullptr;
  if (!banded) return ReadRows(info, bitmap, base, end, scratch);
  for (int first = static_cast<int>(info->output_scanline), b = 0; first < end;
       first += banded->BandRows, b ^= 1) {
    TImageBitmap& band = banded->Bands[b];
    const int count = std::min(banded->BandRows, end - first);
    if (!ReadRows(info, band, first, first + count, scratch)) return false;
    banded->Take(band, count, first);
  }
  return true;
}

// The file's size at scale n/8, rounded up as libjpeg rounds it.
int ScaledSide(int side, int eighths) {
  return static_cast<int>((std::int64_t(side) * eighths + 7) / 8);
}

// Reads the header for the first (or only) decoder, records it in io and sets the output:
// 24-bit colour, or CMYK for ink sources (converted row by row); minimum: the least size
// of the result from the file's size, null for the full size.
bool BeginDecode(TJpegReader& reader, std::span<const std::uint8_t> file, TIOParams& io,
                 std::uint64_t maxPixels, const TMinimumSize* minimum) {
  j_decompress_ptr info = &reader.Info;
  if (setjmp(reader.Error.Jump)) return false;
  if (!StartReading(info, file)) return false;
  RecordHeader(info, io, maxPixels);
  info->out_color_space = IsInk(info->jpeg_color_space) ? JCS_CMYK : JCS_EXT_BGR;
  if (minimum) {
    info->scale_num = ReducedJpegScale(io.Width, io.Height, (*minimum)(io.Width, io.Height));
    info->scale_denom = 8;
  }
  jpeg_calc_output_dimensions(info);
  io.ReducedOnLoad = static_cast<int>(info->output_width) < io.Width;
  return true;
}

// Starts the decompression and reads the rows first .. end - 1, skipping those above:
// into bitmap, row y into its row y - base, or with banded band by band to its sink. The
// decoder whose band ends the picture reads the file to its end, as a single decoder does.
bool DecodeBand(TJpegReader& reader, TImageBitmap& bitmap, int base, int first, int end,
                TBandedRead* banded) {
  j_decompress_ptr info = &reader.Info;
  if (setjmp(reader.Error.Jump)) return false;
  info->mem->max_memory_to_use =
      static_cast<long>(std::min<std::uint64_t>(MemoryBudget(), LONG_MAX));
  jpeg_start_decompress(info);
  if (first > 0) jpeg_skip_scanlines(info, static_cast<JDIMENSION>(first));
  if (!ReadScan(info, bitmap, base, end, banded)) return false;
  if (end == static_cast<int>(info->output_height)) jpeg_finish_decompress(info);
  return true;
}

// Several decoders over one picture: each has a decompressor of its own on the same bytes,
// skips to the first row of its band and decodes the band. The bands shrink down the
// picture, so that skipping the rows above its band and decoding the band take every
// decoder the same time.
constexpr int kMostDecoders = 4;  // a fifth would save under 3 % of the time
// Below this many pixels for each, another decoder costs more than it saves.
constexpr std::int64_t kLeastPixelsPerDecoder = std::int64_t{1} << 19;

// What a row costs a decoder as a share of a row that a decoder after the first decodes:
// skipped, and decoded by the first decoder.
struct TRowCosts {
  double Skipped, FirstDecoder;
};

// Skipping still reads the entropy-coded data but leaves out the inverse DCT, the
// upsampling and the colour conversion: about half a decoded row.
constexpr double kSkipCost = 0.5;
// The horizontal pass of a large shrink, which decoders after the first make of their own
// rows when they go to the resampler, costs about a seventh of a decoded row more.
constexpr double kPrepareCost = 0.15;

// The whole picture into one bitmap: every decoder only decodes.
constexpr TRowCosts kWholeCosts{kSkipCost, 1};

// Into the resampler: the first decoder hands its bands to a thread of their own when
// there are threads for one, and prepares them on its own thread otherwise.
TRowCosts ResamplingCosts(bool sinkHasThread) {
  return {kSkipCost / (1 + kPrepareCost), sinkHasThread ? 1 / (1 + kPrepareCost) : 1};
}

// Files whose rows a skip passes cheaply and exactly: one Huffman-coded scan holding every
// component, colour or gray, decoded at full size. Progressive files and those with a scan
// a component are read whole before the first row, and ink keeps one decoder too.
bool AllowsSeveralDecoders(j_decompress_ptr info) {
  return !info->progressive_mode && !info->arith_code &&
         info->comps_in_scan == info->num_components &&
         (info->jpeg_color_space == JCS_YCbCr || info->jpeg_color_space == JCS_GRAYSCALE) &&
         info->output_width == info->image_width;
}

// Wanted first rows made fit for a picture: rounded down to its groups of rows (a skip
// that ends on one hands the next decoder a clean start), rising, inside the picture.
std::vector<int> FittedStarts(std::span<const int> wanted, int height, int groupRows) {
  std::vector<int> starts{0};
  for (int row : wanted) {
    row -= row % groupRows;
    if (row > starts.back() && row < height) starts.push_back(row);
  }
  return starts;
}

// The first rows of the bands after the first for decoders that each take the time t: the
// first decodes t / FirstDecoder rows, and band k + 1 starts (1 - Skipped) P + t rows down
// when band k starts P rows down. Worked out for t = 1, then scaled to the picture.
std::vector<int> PlannedStarts(int height, int decoders, TRowCosts costs) {
  std::vector<double> tops;
  for (double top = 1 / costs.FirstDecoder; static_cast<int>(tops.size()) + 1 < decoders;
       top = (1 - costs.Skipped) * top + 1)
    tops.push_back(top);
  const double bottom = tops.empty() ? 1 : (1 - costs.Skipped) * tops.back() + 1;
  std::vector<int> starts;
  for (double top : tops) starts.push_back(static_cast<int>(std::lround(top / bottom * height)));
  return starts;
}

// The first row of each decoder's band, the first 0: those wanted, when not empty, else
// for up to that many decoders as far as the picture is large enough.
std::vector<int> DecoderStarts(j_decompress_ptr info, std::span<const int> wanted, int decoders,
                               TRowCosts costs) {
  if (!AllowsSeveralDecoders(info)) return {0};
  const int height = static_cast<int>(info->output_height);
  const int groupRows = info->max_v_samp_factor * DCTSIZE;
  if (!wanted.empty()) return FittedStarts(wanted, height, groupRows);
  const std::int64_t pixels = std::int64_t{info->output_width} * height;
  decoders = static_cast<int>(std::min<std::int64_t>(decoders, pixels / kLeastPixelsPerDecoder));
  return FittedStarts(PlannedStarts(height, std::min(decoders, kMostDecoders), costs), height,
                      groupRows);
}

// A decoder after the first: reads the header again and sets the first one's output.
bool StartAnother(TJpegReader& reader, std::span<const std::uint8_t> file) {
  j_decompress_ptr info = &reader.Info;
  if (setjmp(reader.Error.Jump)) return false;
  jpeg_mem_src(info, file.data(), static_cast<unsigned long>(file.size()));
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return false;
  info->out_color_space = JCS_EXT_BGR;
  return true;
}

// A band a later decoder made ready for the sink, kept until the rows above it are in.
struct TPreparedBand {
  TImageBitmap Rows;
  int Count, First;
};

// The decoders after the first, each on a pool thread: decoder k (from 1) takes the rows
// First(k) .. End(k) - 1, either straight into the whole picture's bitmap or band by band
// through the sink's Prepare.
class TOtherDecoders {
 public:
  TOtherDecoders(std::span<const std::uint8_t> file, std::vector<int> starts, int width, int height,
                 TImageBitmap* whole, const TBandSink* sink)
      : file_(file),
        starts_(std::move(starts)),
        width_(width),
        height_(height),
        whole_(whole),
        sink_(sink),
        prepared_(starts_.size()),
        succeeded_(std::make_unique<bool[]>(starts_.size())) {
    for (std::size_t k = 1; k < starts_.size(); ++k)
      tasks_.push_back(std::make_unique<TBackgroundTask>([this, k] { Run(k); }));
  }

  std::size_t Count() const { return starts_.size(); }
  int End(std::size_t k) const { return k + 1 < starts_.size() ? starts_[k + 1] : height_; }

  // Waits for decoder k; true when it decoded its rows.
  bool Succeeded(std::size_t k) {
    tasks_[k - 1]->Wait();
    return succeeded_[k];
  }

  // Waits for decoder k and hands its prepared bands to the sink in order.
  bool HandOver(std::size_t k) {
    if (!Succeeded(k)) return false;
    for (TPreparedBand& band : prepared_[k]) {
      sink_->PreparedRows(band.Rows, band.Count, band.First);
      band.Rows = TImageBitmap();
    }
    return true;
  }

 private:
  void Run(std::size_t k) {
    TJpegReader reader;
    const int first = starts_[k], end = End(k);
    if (whole_) {
      succeeded_[k] =
          StartAnother(reader, file_) && DecodeBand(reader, *whole_, 0, first, end, nullptr);
      return;
    }
    TBandedRead banded(kBandRowsOffThread);
    banded.Allocate(width_, end - first);
    banded.Take = [this, k](const TImageBitmap& band, int count, int row) {
      prepared_[k].push_back({sink_->Prepare(band, count, row), count, row});
    };
    TImageBitmap unused;
    succeeded_[k] =
        StartAnother(reader, file_) && DecodeBand(reader, unused, 0, first, end, &banded);
  }

  std::span<const std::uint8_t> file_;
  std::vector<int> starts_;
  int width_, height_;
  TImageBitmap* whole_;
  const TBandSink* sink_;
  std::vector<std::vector<TPreparedBand>> prepared_;
  std::unique_ptr<bool[]> succeeded_;
  std::vector<std::unique_ptr<TBackgroundTask>> tasks_;  // declared last: done before the rest
};

// The whole picture into bitmap, by the decoders wanted asks for (empty: chosen here).
bool DecodeWhole(TJpegReader& reader, std::span<const std::uint8_t> file, TImageBitmap& bitmap,
                 TIOParams& io, std::uint64_t maxPixels, const TMinimumSize* minimum,
                 std::span<const int> wanted) {
  if (!BeginDecode(reader, file, io, maxPixels, minimum)) return false;
  j_decompress_ptr info = &reader.Info;
  const int width = static_cast<int>(info->output_width);
  const int height = static_cast<int>(info->output_height);
  // Every row is written, and only as the scan delivers it: a header claiming more than
  // the data holds costs the memory of the rows the data really makes, not of the header.
  bitmap = TImageBitmap(width, height, TPixelLayout::Rgb24, TImageBitmap::TUninitialized{});
  TOtherDecoders others(file, DecoderStarts(info, wanted, ThreadsForThisCaller(), kWholeCosts),
                        width, height, &bitmap, nullptr);
  bool succeeded = DecodeBand(reader, bitmap, 0, 0, others.End(0), nullptr);
  for (std::size_t k = 1; k < others.Count(); ++k) succeeded = others.Succeeded(k) && succeeded;
  return succeeded;
}

// The picture band by band to sink, in order: the first decoder's bands as it makes them,
// each handed to the sink on a pool thread while the next is decoded, then the bands the
// other decoders prepared meanwhile.
bool DecodeInBands(TJpegReader& reader, std::span<const std::uint8_t> file, TIOParams& io,
                   std::uint64_t maxPixels, const TBandSink& sink, std::span<const int> wanted) {
  if (!BeginDecode(reader, file, io, maxPixels, nullptr)) return false;
  j_decompress_ptr info = &reader.Info;
  const int width = static_cast<int>(info->output_width);
  const int height = static_cast<int>(info->output_height);
  sink.Begin(width, height);
  // Rows of a band. A sink on this thread reads each band right after it is decoded, from
  // the core's own cache when the band fits there; one on a pool thread reads it from the
  // shared cache anyway, and fewer hand-overs cost less.
  TBandedRead banded(ThreadsForThisCaller() > 1 ? kBandRowsOffThread : 16);
  banded.Allocate(width, height);
  std::optional<TBackgroundTask> handing;  // declared after the bands: done before they go
  banded.Take = [&](const TImageBitmap& band, int count, int first) {
    if (handing) handing->Wait();  // the sink is done with the other band
    handing.emplace([&sink, &band, count, first] { sink.Rows(band, count, first); });
  };
  // The first decoder's sink needs a thread of its own, unless there are only two.
  const int threads = ThreadsForThisCaller();
  const int decoders = threads > 2 ? threads - 1 : threads;
  TOtherDecoders others(file, DecoderStarts(info, wanted, decoders, ResamplingCosts(threads > 2)),
                        width, height, nullptr, &sink);
  TImageBitmap unused;
  if (!DecodeBand(reader, unused, 0, 0, others.End(0), &banded)) return false;
  if (handing) handing->Wait();
  for (std::size_t k = 1; k < others.Count(); ++k)
    if (!others.HandOver(k)) return false;
  return true;
}

void WriteIccProfile(j_compress_ptr info, const TIOParams& io) {
  const std::vector<std::uint8_t>& icc = io.Metadata.IccProfile;
  if (!icc.empty()) jpeg_write_icc_profile(info, icc.data(), static_cast<unsigned>(icc.size()));
}

UINT16 DpiToDensity(double dpi) {
  return static_cast<UINT16>(std::clamp(std::lround(dpi), 1L, 65535L));
}

void SetEncoderOptions(j_compress_ptr info, const TIOParams& io) {
  jpeg_set_defaults(info);
  jpeg_set_quality(info, std::clamp(io.JpegQuality, 1, 100), TRUE);
  if (io.JpegProgressive) jpeg_simple_progression(info);
  info->optimize_coding = io.JpegOptimizeHuffman;
  info->smoothing_factor = std::clamp(io.JpegSmoothing, 0, 100);
  if (IsWritableSampling(io.JpegSamplingH, io.JpegSamplingV)) {
    info->comp_info[0].h_samp_factor = io.JpegSamplingH;
    info->comp_info[0].v_samp_factor = io.JpegSamplingV;
  }
  if (io.DpiX > 0 && io.DpiY > 0) {
    info->density_unit = 1;
    info->X_density = DpiToDensity(io.DpiX);
    info->Y_density = DpiToDensity(io.DpiY);
  }
}

bool Encode(TJpegWriter& writer, const TImageBitmap& image, const TIOParams& io, std::FILE* out,
            TColorRows& rows) {
  j_compress_ptr info = &writer.Info;
  if (setjmp(writer.Error.Jump)) return false;
  jpeg_stdio_dest(info, out);
  info->image_width = static_cast<JDIMENSION>(image.Width());
  info->image_height = static_cast<JDIMENSION>(image.Height());
  info->input_components = 3;
  info->in_color_space = JCS_EXT_BGR;
  SetEncoderOptions(info, io);
  jpeg_start_compress(info, TRUE);
  WriteIccProfile(info, io);
  for (int y = 0; y < image.Height(); ++y) {
    JSAMPROW row = const_cast<JSAMPROW>(rows.Row(y));
    jpeg_write_scanlines(info, &row, 1);
  }
  jpeg_finish_compress(info);
  return true;
}

void EncodeJpeg(const TImageBitmap& image, const TIOParams& io, std::FILE* out) {
  TJpegWriter writer;
  TColorRows rows(image, false);
  if (!Encode(writer, image, io, out, rows))
    throw TError(std::string("Cannot write JPEG data: ") + writer.Error.Message);
}

}  // namespace

bool LooksLikeJpeg(std::span<const std::uint8_t> head) {
  return head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

TImageBitmap ReadJpeg(std::span<const std::uint8_t> file, TIOParams& io,
                      const TDecodeLimits& limits) {
  return ReadJpegSplitAt(file, io, {}, limits);
}

TImageBitmap ReadJpegSplitAt(std::span<const std::uint8_t> file, TIOParams& io,
                             std::span<const int> firstRows, const TDecodeLimits& limits) {
  TJpegReader reader;
  TImageBitmap bitmap;
  if (!DecodeWhole(reader, file, bitmap, io, limits.MaxPixels, nullptr, firstRows))
    ThrowCorrupt(kFormat);
  return bitmap;
}

TIOParams ReadJpegHeader(std::span<const std::uint8_t> file) {
  TJpegReader reader;
  TIOParams io;
  if (!DecodeHeader(reader, file, io)) ThrowCorrupt(kFormat);
  return io;
}

TImageBitmap ReadJpegReduced(std::span<const std::uint8_t> file, TIOParams& io,
                             const TMinimumSize& minimum, const TDecodeLimits& limits) {
  TJpegReader reader;
  TImageBitmap bitmap;
  if (!DecodeWhole(reader, file, bitmap, io, limits.MaxPixels, &minimum, {})) ThrowCorrupt(kFormat);
  return bitmap;
}

int ReducedJpegScale(int width, int height, std::pair<int, int> minimum) {
  for (int eighths = 1; eighths < 8; ++eighths)
    if (ScaledSide(width, eighths) >= minimum.first &&
        ScaledSide(height, eighths) >= minimum.second)
      return eighths;
  return 8;
}

void ReadJpegBands(std::span<const std::uint8_t> file, TIOParams& io, const TBandSink& sink,
                   const TDecodeLimits& limits) {
  ReadJpegBandsSplitAt(file, io, sink, {}, limits);
}

void ReadJpegBandsSplitAt(std::span<const std::uint8_t> file, TIOParams& io, const TBandSink& sink,
                          std::span<const int> firstRows, const TDecodeLimits& limits) {
  TJpegReader reader;
  if (!DecodeInBands(reader, file, io, limits.MaxPixels, sink, firstRows)) ThrowCorrupt(kFormat);
}

void WriteJpeg(const TImageBitmap& image, const TIOParams& io, std::FILE* out) {
  if (image.Empty()) throw TError("Cannot save an empty image");
  if (image.Width() > JPEG_MAX_DIMENSION || image.Height() > JPEG_MAX_DIMENSION)
    throw TError("JPEG images cannot be larger than 65500 x 65500 pixels");
  WriteWithEmbeddedMetadata(image, io, out, EncodeJpeg);
}

}  // namespace tw
