// Repainting the image view window over a 24-megapixel photo, as scrolling and zooming
// in the red-eye fixer do, at zooms from 25% to 400%: only the visible part is drawn, so a
// repaint of a 1200 × 800 window costs about the same whatever the photo's size. Also
// the navigator's thumbnail, made once per change of the photo. Runs on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include "bench/BenchSupport.h"
#include "widgets/ImageViewWidget.h"
#include "widgets/NavigatorWidget.h"

namespace {

void BM_ImageViewRepaint(benchmark::State& state) {
  tw::TImageViewWidget view;
  view.resize(1200, 800);
  view.View().Bitmap() = tw::bench::Photo();
  view.ImageChanged();
  view.show();
  QApplication::processEvents();
  view.SetZoom(static_cast<double>(state.range(0)));
  QImage target(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  QScrollBar& bar = *view.horizontalScrollBar();
  for (auto _ : state) {
    bar.setValue(bar.value() + 7 > bar.maximum() ? 0 : bar.value() + 7);  // a scroll step
    view.viewport()->render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_ImageViewRepaint)->Arg(25)->Arg(50)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_NavigatorThumbnail(benchmark::State& state) {
  tw::TImageViewWidget view;
  view.View().Bitmap() = tw::bench::Photo();
  tw::TNavigatorWidget navigator;
  navigator.resize(185, 140);
  navigator.SetView(&view);
  for (auto _ : state) view.ImageChanged();  // rebuilds the thumbnail
}
BENCHMARK(BM_NavigatorThumbnail)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
