// Resampling as the Resize boxes run it (a 24-megapixel photo fitted into 1024 × 768, a
// 2-megapixel one doubled) with the Lanczos3, FastLinear and Bicubic filters, and the
// soft shadow on a 12-megapixel picture. The argument is the pool's thread count
// (0 = one per core, 1 = the calling thread only).
#include <benchmark/benchmark.h>

#include <utility>

#include "bench/BenchSupport.h"
#include "imageops/Canvas.h"
#include "imageops/ImageView.h"
#include "imageops/PixelProcessor.h"
#include "imageops/Resample.h"
#include "platform/Parallel.h"

namespace {

using tw::TResampleFilter;

using tw::bench::Photo;

// Runs op on a fresh copy of the photo each iteration; only op is timed.
template <typename Op>
void RunOnPhoto(benchmark::State& state, int width, int height, Op op) {
  tw::SetPoolThreadCount(static_cast<int>(state.range(0)));
  const tw::TImageBitmap photo = Photo(width, height);
  tw::TImageView view;
  view.Proc().AutoUndo = false;  // as in the batch pipeline
  for (auto _ : state) {
    state.PauseTiming();
    view.Bitmap() = photo;
    state.ResumeTiming();
    op(view.Proc());
    benchmark::DoNotOptimize(view.Bitmap().Data());
  }
  state.counters["MP"] = width * static_cast<double>(height) / 1e6;
  tw::SetPoolThreadCount(0);
}

// 6000 × 4000 fitted into 1024 × 768 keeps the width: 1024 × 683.
void Downscale24MP(benchmark::State& state, TResampleFilter filter) {
  RunOnPhoto(state, 6000, 4000, [&](tw::TPixelProcessor& p) { tw::Resample(p, 1024, -1, filter); });
}

// 1732 × 1155 (2 megapixels) doubled.
void Double2MP(benchmark::State& state, TResampleFilter filter) {
  RunOnPhoto(state, 1732, 1155,
             [&](tw::TPixelProcessor& p) { tw::Resample(p, 3464, 2310, filter); });
}

void SoftShadow12MP(benchmark::State& state) {
  RunOnPhoto(state, 4240, 2830,
             [](tw::TPixelProcessor& p) { tw::AddSoftShadow(p, 5, 5, 5, true, tw::clBlack); });
}

BENCHMARK_CAPTURE(Downscale24MP, Lanczos3, TResampleFilter::rfLanczos3)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Downscale24MP, FastLinear, TResampleFilter::rfFastLinear)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Downscale24MP, Bicubic, TResampleFilter::rfBicubic)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Double2MP, Lanczos3, TResampleFilter::rfLanczos3)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Double2MP, FastLinear, TResampleFilter::rfFastLinear)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Double2MP, Bicubic, TResampleFilter::rfBicubic)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(SoftShadow12MP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
