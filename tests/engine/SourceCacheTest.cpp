/*
 * Compares TSourceCache with LoadRecipeSource, the uncached way to load the same photo, through a
 * chain of requests that change the settings or the file. The cache must return the same pixels
 * and load parameters as the fresh decode, and its Decode() number shows whether it had to decode
 * again. A second test checks that a photo already kept doesn't hide a file that was later damaged
 * or deleted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/Pipeline.h"
#include "engine/SourceCache.h"
#include "imageio/ImageLoader.h"
#include "platform/Error.h"
#include "tests/support/MetadataFixtures.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// One request after another on a photo kept by one cache: each gets exactly what a fresh
// decode gives, and the photo is decoded again only when the file or the way it is decoded
// changed.
TEST(SourceCache, GivesWhatAFreshDecodeGivesAndDecodesOnlyOnChange) {
  test::TTempDir dir;
  const std::string photo = (dir / "photo.jpg").string();
  // Writes to the same path each time, so the cache can't tell the photos apart by name.
  const auto writePhoto = [&](int orientation, TImageBitmap pixels) {
    TIOParams io;
    io.Metadata = test::CameraMetadata(orientation);
    SaveImageFile(pixels, photo, io);
  };
  writePhoto(1, test::MakeGradient(800, 600));
  struct TStep {
    const char* What;
    std::function<void(TProcessor&)> Change;
    // Whether the request after this change must move the cache's decode number.
    bool Decodes;
  };
  // The returned function copies width and height, because it runs after this call has ended.
  const auto resizeFirst = [](int width, int height) {
    return [=](TProcessor& p) { p.SetResize(width, height, true, false); };
  };
  // The order matters: settings, file and cache carry over from step to step. At 90 x 68 the
  // request needs no more pixels than the 100 x 75 before it, so the kept decode will do, while
  // 300 x 225 needs three times as many along each side.
  const TStep steps[] = {
      {"the first request", resizeFirst(100, 75), true},
      {"the same settings", [](TProcessor&) {}, false},
      {"another size, the same decode scale", resizeFirst(90, 68), false},
      {"a size that needs a larger scale", resizeFirst(300, 225), true},
      {"no resize: the full size",
       [](TProcessor& p) { p.Procs.FindByName("Resize")->Enabled = false; }, true},
      {"upright or not, a photo of orientation 1", [](TProcessor& p) { p.AutoOrient = false; },
       false},
      {"the file touched",
       [&](TProcessor&) {
         // The pixels are unchanged here; a new modification time alone must be enough to decode
         // again.
         fs::last_write_time(photo, fs::last_write_time(photo) + std::chrono::seconds(1));
       },
       true},
      {"the file replaced",
       [&](TProcessor&) { writePhoto(1, test::MakePattern(800, 600, TPixelLayout::Rgb24)); }, true},
      {"a sideways photo",
       [&](TProcessor& p) {
         // With orientation 6 the AutoOrient setting changes the result, so turning it off two
         // steps later needs a new decode. For the earlier photo of orientation 1 the same switch
         // changed nothing.
         p.AutoOrient = true;
         writePhoto(6, test::MakeGradient(800, 600));
       },
       true},
      {"the kept photo again", [](TProcessor&) {}, false},
      {"not turned upright", [](TProcessor& p) { p.AutoOrient = false; }, true},
  };
  TSourceCache cache;
  TProcessor processor;
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.What);
    // Read before the load, as the comparison at the end of the loop needs the number from before
    // this request.
    const std::uint64_t before = cache.Decode();
    step.Change(processor);
    TIOParams io, freshIo;
    const TImageBitmap got = cache.Load(processor, photo, io);
    // The reference must use the same Preview shrinking as the cache, or a reduced photo would
    // differ in size and in ReducedOnLoad.
    const TImageBitmap fresh = LoadRecipeSource(processor, photo, freshIo, TShrinkOnLoad::Preview);
    EXPECT_TRUE(got.SameContent(fresh));
    EXPECT_EQ(io.Width, freshIo.Width);
    EXPECT_EQ(io.ReducedOnLoad, freshIo.ReducedOnLoad);
    EXPECT_EQ(io.Metadata.Exif, freshIo.Metadata.Exif);
    EXPECT_EQ(cache.Decode() != before, step.Decodes);
  }
}

// A kept photo is never given for a file that has since broken or gone.
TEST(SourceCache, AFileBrokenOrGoneFailsAsTheDecodeDoes) {
  test::TTempDir dir;
  const std::string photo = (dir / "photo.jpg").string();
  SaveImageFile(test::MakeGradient(40, 30), photo, TIOParams{});
  TSourceCache cache;
  const TProcessor processor;
  TIOParams io;
  // Fills the cache first, so the failures below are tested against a photo that is already kept.
  cache.Load(processor, photo, io);
  // Returns the error text, or a marker when the load succeeds. An exception of another type isn't
  // caught and fails the test.
  const auto loadError = [&] {
    try {
      cache.Load(processor, photo, io);
    } catch (const TError& error) {
      return std::string(error.what());
    }
    return std::string("(no error)");
  };
  test::WriteFileBytes(photo, "not a picture");
  EXPECT_EQ(loadError(), "Unknown Image File!");
  fs::remove(photo);
  // For a deleted file only the failure itself is checked, not its wording.
  EXPECT_NE(loadError(), "(no error)");
}

}  // namespace
}  // namespace tw
