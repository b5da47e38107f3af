// Decoding a 12-megapixel HEIC through the loader next to the same decode straight through
// libheif (file read, primary image, decode to interleaved RGB), and encoding a WebP through
// the saver next to libwebp's own one-call encode at the same settings (quality 80, method
// 4) and write. Each pair should cost the same: the codecs add one pass over the rows.
#include <benchmark/benchmark.h>
#include <libheif/heif.h>
#include <webp/encode.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/BenchSupport.h"
#include "imageio/ImageLoader.h"

namespace {

namespace fs = std::filesystem;

constexpr int kHeicWidth = 4000, kHeicHeight = 3000;  // 12 megapixels

// libheif calls this with each piece of the file it writes; user is the pointer handed to
// heif_context_write. Appending keeps the result right however many pieces come, and the Ok return
// lets the write go on.
heif_error AppendTo(heif_context*, const void* data, size_t size, void* user) {
  auto* file = static_cast<std::vector<std::uint8_t>*>(user);
  file->insert(file->end(), static_cast<const std::uint8_t*>(data),
               static_cast<const std::uint8_t*>(data) + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}

// The photo as a HEIC file, encoded by libheif with x265 at its default quality.
std::vector<std::uint8_t> HeicOf(const tw::TImageBitmap& photo) {
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
  heif_image* image = nullptr;
  heif_image_create(photo.Width(), photo.Height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                    &image);
  // The interleaved channel takes its width in pixels and 8 bits per colour, so a row holds at
  // least 4000 * 3 = 12000 bytes. libheif picks the real row length and reports it as stride,
  // which may be larger.
  heif_image_add_plane(image, heif_channel_interleaved, photo.Width(), photo.Height(), 8);
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < photo.Height(); ++y) {
    const std::uint8_t* bgr = photo.Row(y).data();
    std::uint8_t* rgb = plane + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < photo.Width(); ++x, bgr += 3, rgb += 3) {
      // The bitmap stores blue first while this plane is declared RGB, so the outer bytes change
      // places; a straight copy would swap red and blue.
      rgb[0] = bgr[2];
      rgb[1] = bgr[1];
      rgb[2] = bgr[0];
    }
  }
  // Encoding only adds the picture to the context; the bytes of the file come out in
  // heif_context_write below, so the order matters.
  heif_context_encode_image(context, image, encoder, nullptr, nullptr);
  std::vector<std::uint8_t> file;
  heif_writer writer{1, AppendTo};
  heif_context_write(context, &writer, &file);
  heif_image_release(image);
  heif_encoder_release(encoder);
  heif_context_free(context);
  return file;
}

// Shared input of the four benchmarks: the 24-megapixel photo for the WebP pair and a separate
// 12-megapixel HEIC file for the loading pair. Folder must stay declared before Heic, whose
// initializer reads it. The destructor deletes the folder together with the files the save
// benchmarks leave there.
struct TFixture {
  tw::TImageBitmap Photo = tw::bench::Photo();
  fs::path Folder = fs::temp_directory_path() / "tarnwell-heif-webp-bench";
  fs::path Heic = Folder / "photo.heic";
  TFixture() {
    fs::create_directories(Folder);
    const std::vector<std::uint8_t> heic = HeicOf(tw::bench::Photo(kHeicWidth, kHeicHeight));
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a benchmark opens the file.
    std::ofstream(Heic, std::ios::binary)
        .write(reinterpret_cast<const char*>(heic.data()),
               static_cast<std::streamsize>(heic.size()));
  }
  ~TFixture() { fs::remove_all(Folder); }
};

// Built on the first call and destroyed at program exit. The benchmarks call it ahead of their
// loops, which keeps the slow HEVC encode out of the timings.
TFixture& Fixture() {
  static TFixture fixture;
  return fixture;
}

void BM_LoadHeic(benchmark::State& state) {
  TFixture& fixture = Fixture();
  for (auto _ : state) {
    tw::TIOParams io;
    tw::TImageBitmap image = tw::LoadImageFile(fixture.Heic, io);
    benchmark::DoNotOptimize(image.Data());
  }
  // Items are pixels, 4000 * 3000 = 12,000,000 per iteration. The 64-bit iteration count stands
  // first, so the whole product is computed in 64 bits.
  state.SetItemsProcessed(state.iterations() * kHeicWidth * kHeicHeight);
}

void BM_LoadHeicLibheifApi(benchmark::State& state) {
  TFixture& fixture = Fixture();
  for (auto _ : state) {
    std::ifstream in(fixture.Heic, std::ios::binary);
    const std::vector<char> file{std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>()};
    heif_context* context = heif_context_alloc();
    // The context goes on reading from file instead of a copy, so the vector must outlive it; it
    // does, as heif_context_free runs before the iteration ends.
    heif_context_read_from_memory_without_copy(context, file.data(), file.size(), nullptr);
    heif_image_handle* handle = nullptr;
    heif_context_get_primary_image_handle(context, &handle);
    heif_image* image = nullptr;
    heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr);
    int stride = 0;
    benchmark::DoNotOptimize(
        heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride));
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_context_free(context);
  }
  state.SetItemsProcessed(state.iterations() * kHeicWidth * kHeicHeight);
}

void BM_SaveWebp(benchmark::State& state) {
  TFixture& fixture = Fixture();
  for (auto _ : state)
    tw::SaveImageFile(fixture.Photo, fixture.Folder / "out.webp", tw::TIOParams{});
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(fixture.Photo.Width()) *
                          fixture.Photo.Height());
}

void BM_SaveWebpLibwebpApi(benchmark::State& state) {
  TFixture& fixture = Fixture();
  const tw::TImageBitmap& photo = fixture.Photo;
  for (auto _ : state) {
    std::uint8_t* webp = nullptr;
    // The encoder allocates the output and returns its size; the buffer belongs to the caller and
    // goes back through WebPFree in each iteration.
    const std::size_t size = WebPEncodeBGR(photo.Data(), photo.Width(), photo.Height(),
                                           static_cast<int>(photo.Stride()), 80, &webp);
    std::FILE* out = std::fopen((fixture.Folder / "out-libwebp.webp").c_str(), "wb");
    std::fwrite(webp, 1, size, out);
    std::fclose(out);
    WebPFree(webp);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(photo.Width()) *
                          photo.Height());
}

}  // namespace

// Real time is used so that work a codec hands to other threads still shows up in the result.
BENCHMARK(BM_LoadHeic)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadHeicLibheifApi)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveWebp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveWebpLibwebpApi)->Unit(benchmark::kMillisecond)->UseRealTime();
