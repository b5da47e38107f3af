// Rotation of a 24-megapixel photo: the quarter turn is a pure copy and is measured
// against a plain memcpy of the same image; the 30 degree turn runs the three shears.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/BenchSupport.h"
#include "imageops/Geometry.h"
#include "imageops/ImageView.h"

namespace {

using tw::bench::Photo;
constexpr int benchWidth = tw::bench::PhotoWidth, benchHeight = tw::bench::PhotoHeight;

void BM_Memcpy24MP(benchmark::State& state) {
  tw::TImageBitmap image = Photo();
  std::vector<std::uint8_t> copy(image.Stride() * image.Height());
  for (auto _ : state) {
    std::memcpy(copy.data(), image.Data(), copy.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(copy.size()));
}

// The same copy into a fresh bitmap, which pays for faulting in new pages as a rotation
// into a new bitmap does.
void BM_CopyToNewBitmap24MP(benchmark::State& state) {
  const tw::TImageBitmap image = Photo();
  for (auto _ : state) {
    tw::TImageBitmap copy(image);
    benchmark::DoNotOptimize(copy.Data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<long long>(image.Stride() * image.Height()));
}

void RotateBench(benchmark::State& state, double angle) {
  tw::TImageView view;
  view.Proc().AutoUndo = false;  // as in the batch pipeline
  const tw::TImageBitmap photo = Photo();
  for (auto _ : state) {
    state.PauseTiming();
    view.Bitmap() = photo;
    state.ResumeTiming();
    tw::RotateImage(view.Proc(), angle, true, tw::clWhite);
    benchmark::DoNotOptimize(view.Bitmap().Data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<long long>(photo.Stride() * photo.Height()));
}

void BM_Rotate90_24MP(benchmark::State& state) {
  RotateBench(state, 90);
}
void BM_Rotate30_24MP(benchmark::State& state) {
  RotateBench(state, 30);
}

}  // namespace

BENCHMARK(BM_Memcpy24MP)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyToNewBitmap24MP)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rotate90_24MP)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rotate30_24MP)->Unit(benchmark::kMillisecond)->UseRealTime();
