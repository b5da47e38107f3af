// The hot tone and filter loops of the batch on a 24-megapixel photo: Blur radius 3,
// HSLvar, AutoLevel and Sharpen, as the pipeline runs them (no undo snapshots). Each
// runs on the default pool and on one thread ("/threads:1") to show the split's gain.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/BenchSupport.h"
#include "imageops/Blur.h"
#include "imageops/Filters.h"
#include "imageops/ImageView.h"
#include "imageops/Tone.h"
#include "platform/Parallel.h"

namespace {

using tw::bench::Photo;
constexpr int benchWidth = tw::bench::PhotoWidth, benchHeight = tw::bench::PhotoHeight;

// Runs op over the photo; the photo is changed by every run, which keeps the work the
// same for these operations. Argument 0: default pool, 1: one thread.
template <class TOp>
void RunOnPhoto(benchmark::State& state, TOp op) {
  tw::SetPoolThreadCount(static_cast<int>(state.range(0)));
  tw::TImageView view;
  view.Proc().AutoUndo = false;
  view.Bitmap() = Photo();
  for (auto _ : state) {
    op(view);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(benchWidth) * benchHeight);
  tw::SetPoolThreadCount(0);
}

void BM_Blur3(benchmark::State& state) {
  RunOnPhoto(state, [](tw::TImageView& v) { tw::Blur(v.Proc(), 3); });
}
void BM_HSLvar(benchmark::State& state) {
  RunOnPhoto(state, [](tw::TImageView& v) { tw::HSLvar(v.Proc(), 30, 10, 0); });
}
void BM_AutoLevel(benchmark::State& state) {
  RunOnPhoto(state, [](tw::TImageView& v) { tw::AutoLevel(v); });
}
void BM_Sharpen(benchmark::State& state) {
  RunOnPhoto(state, [](tw::TImageView& v) { tw::Sharpen(v.Proc(), 50, 4); });
}

}  // namespace

BENCHMARK(BM_Blur3)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_HSLvar)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_AutoLevel)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Sharpen)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
