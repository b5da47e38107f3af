// The hot tone and filter loops of the batch on a 24-megapixel photo: Blur radius 3,
// HSLvar, AutoLevel and Sharpen, as the pipeline runs them (no undo snapshots). Each
// runs on the default pool and on one thread ("/threads:1") to show the split's gain.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "imageops/Blur.h"
#include "imageops/Filters.h"
#include "imageops/ImageView.h"
#include "imageops/Parallel.h"
#include "imageops/Tone.h"

namespace {

constexpr int benchWidth = 6000, benchHeight = 4000;

// A smooth photo-like picture with some texture, so that the level stretch has
// real cuts to find.
tw::TImageBitmap Photo() {
  tw::TImageBitmap image(benchWidth, benchHeight, tw::TPixelLayout::Rgb24);
  for (int y = 0; y < benchHeight; ++y) {
    std::uint8_t* p = image.Row(y).data();
    for (int x = 0; x < benchWidth; ++x, p += 3) {
      p[0] = static_cast<std::uint8_t>(20 + x * 200 / benchWidth + (x * 7 + y) % 13);
      p[1] = static_cast<std::uint8_t>(30 + y * 180 / benchHeight + (x + y * 3) % 11);
      p[2] = static_cast<std::uint8_t>(40 + (x + y) * 150 / (benchWidth + benchHeight));
    }
  }
  return image;
}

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
