// The editor's preview of a 20-megapixel JPEG through a resize to 1024 pixels and a
// caption, the whole request as the preview thread runs it (decode, the copies the views
// show, the recipe, the JPEG preview file and its reading back, the bytes in the output
// format), next to one run of the same recipe by the batch. Goal: the preview shows
// within 0.3 s, and a request costs no more than running the recipe once.
//
// First argument 0: the procedures in their default order, which draws the caption on the
// whole photo before the resize; 1: the resize first and the caption on its result (the
// JPEG is then decoded at a reduced scale). Second argument of a preview 0: the first
// request of the photo, which decodes it; 1: a request after a change of settings, which
// finds the photo decoded already.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <utility>

#include "bench/BenchSupport.h"
#include "editor/PreviewWorker.h"
#include "engine/Pipeline.h"
#include "imageio/ImageLoader.h"

namespace {

namespace fs = std::filesystem;

struct TFixture {
  fs::path Folder = fs::temp_directory_path() / "tarnwell-preview-bench";
  fs::path Photo = Folder / "photo.jpg";
  tw::TProcessor Recipe;
  tw::TProcessor ResizeFirst;
  TFixture() {
    fs::create_directories(Folder);
    tw::SaveImageFile(tw::bench::Photo(5472, 3648), Photo, tw::TIOParams{});
    Recipe.SetResize(1024, 1024, true, false);
    tw::TImageProc& text = *Recipe.Procs.FindByName("Text");
    text.Enabled = true;
    for (auto [key, value] : {std::pair{"Text", "\"Tarnwell preview\""},
                              {"FontName", "DejaVu Sans"},
                              {"FontSize", "-40"},
                              {"FontColor", "16777215"},
                              {"Opacity", "80"},
                              {"Shadow", "True"},
                              {"Width", "600"},
                              {"Height", "60"},
                              {"Position", "Bottom Right"},
                              {"XOffset", "-10"},
                              {"YOffset", "-10"}})
      text.Params.SetStr(key, value);
    Recipe.SaveFormat = 1;
    Recipe.AskOverwrite = false;
    ResizeFirst = Recipe;
    std::swap(ResizeFirst.Procs.FindByName("Resize")->Priority,
              ResizeFirst.Procs.FindByName("Text")->Priority);
  }
  const tw::TProcessor& RecipeFor(const benchmark::State& state) const {
    return state.range(0) ? ResizeFirst : Recipe;
  }
  ~TFixture() { fs::remove_all(Folder); }
};

TFixture& Fixture() {
  static TFixture fixture;
  return fixture;
}

void BM_PreviewRequest20MP(benchmark::State& state) {
  TFixture& fixture = Fixture();
  tw::TPreviewKept kept;
  for (auto _ : state) {
    if (!state.range(1)) kept = {};
    tw::TPreviewRequest request;
    request.Processor = fixture.RecipeFor(state);
    request.Source = fixture.Photo.string();
    request.PreviewFile = (fixture.Folder / "Preview.jpg").string();
    request.ThumbSize = {304, 240};
    benchmark::DoNotOptimize(tw::RunPreview(request, kept));
  }
}
BENCHMARK(BM_PreviewRequest20MP)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RecipeOnce20MP(benchmark::State& state) {
  TFixture& fixture = Fixture();
  for (auto _ : state) {
    tw::TProcessor processor = fixture.RecipeFor(state);
    tw::ProcessTo(processor, fixture.Photo.string(), (fixture.Folder / "result.jpg").string());
  }
}
BENCHMARK(BM_RecipeOnce20MP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
