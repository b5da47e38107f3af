// Loading and saving a 24-megapixel JPEG through the loader and saver, next to the same
// work done straight with the TurboJPEG API (file read, decode to blue-green-red; encode
// at quality 80 with 4:2:0 sampling and write). The two should cost the same: the codec
// decodes into the bitmap's rows and encodes from them without extra copies.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/BenchSupport.h"
#include "imageio/ImageLoader.h"

namespace {

namespace fs = std::filesystem;

using tw::bench::Photo;
constexpr int benchWidth = tw::bench::PhotoWidth, benchHeight = tw::bench::PhotoHeight;

// The photo, and its JPEG file in the temporary folder, made once for all benchmarks.
struct TFixture {
  tw::TImageBitmap Image = Photo();
  fs::path Folder = fs::temp_directory_path() / "tarnwell-imageio-bench";
  fs::path Jpeg = Folder / "photo.jpg";
  TFixture() {
    fs::create_directories(Folder);
    tw::SaveImageFile(Image, Jpeg, tw::TIOParams{});
  }
  ~TFixture() { fs::remove_all(Folder); }
};

TFixture& Fixture() {
  static TFixture fixture;
  return fixture;
}

std::vector<unsigned char> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_LoadJpeg(benchmark::State& state) {
  TFixture& fixture = Fixture();
  for (auto _ : state) {
    tw::TIOParams io;
    tw::TImageBitmap image = tw::LoadImageFile(fixture.Jpeg, io);
    benchmark::DoNotOptimize(image.Data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(benchWidth) * benchHeight);
}

void BM_LoadJpegTurboJpegApi(benchmark::State& state) {
  TFixture& fixture = Fixture();
  tjhandle handle = tjInitDecompress();
  for (auto _ : state) {
    std::vector<unsigned char> file = ReadAll(fixture.Jpeg);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(benchWidth) * benchHeight * 3);
    tjDecompress2(handle, file.data(), file.size(), pixels.data(), benchWidth, 0, benchHeight,
                  TJPF_BGR, 0);
    benchmark::DoNotOptimize(pixels.data());
  }
  tjDestroy(handle);
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(benchWidth) * benchHeight);
}

void BM_SaveJpeg(benchmark::State& state) {
  TFixture& fixture = Fixture();
  for (auto _ : state)
    tw::SaveImageFile(fixture.Image, fixture.Folder / "out.jpg", tw::TIOParams{});
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(benchWidth) * benchHeight);
}

void BM_SaveJpegTurboJpegApi(benchmark::State& state) {
  TFixture& fixture = Fixture();
  tjhandle handle = tjInitCompress();
  for (auto _ : state) {
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(handle, fixture.Image.Data(), benchWidth, 0, benchHeight, TJPF_BGR, &jpeg, &size,
                TJSAMP_420, 80, 0);
    std::FILE* out = std::fopen((fixture.Folder / "out-turbo.jpg").c_str(), "wb");
    std::fwrite(jpeg, 1, size, out);
    std::fclose(out);
    tjFree(jpeg);
  }
  tjDestroy(handle);
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(benchWidth) * benchHeight);
}

}  // namespace

BENCHMARK(BM_LoadJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadJpegTurboJpegApi)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveJpegTurboJpegApi)->Unit(benchmark::kMillisecond)->UseRealTime();
