#include "cli/RedEye.h"

#include <cstdio>
#include <filesystem>

#include "cli/Interruption.h"
#include "cli/Recipe.h"
#include "engine/InPlaceSave.h"
#include "engine/SaveOptions.h"
#include "imageio/ImageLoader.h"
#include "imageops/ImageView.h"
#include "imageops/Orientation.h"
#include "imageops/PixelProcessor.h"
#include "imageops/RedEye.h"
#include "platform/Error.h"
#include "platform/RegularFile.h"

namespace tw::cli {

namespace {

// -n: the photo would be read and written back in place.
void DescribeFile(const std::string& path) {
  TRegularFile{path};
  std::printf("%s: would replace %s\n", path.c_str(), path.c_str());
  std::fflush(stdout);  // keeps stdout and stderr lines in file order on one terminal
}

// The selection is in the pixels of the photo as the user sees it: upright, unless
// General.AutoOrient is off.
void FixFile(const std::string& path, const std::optional<std::vector<int>>& select,
             const TProcessor& processor) {
  TImageView view;
  view.Proc().AutoUndo = false;
  view.Bitmap() = LoadKnownImageFile(path, view.IO());
  if (processor.AutoOrient) TurnUpright(view);
  if (select)
    view.Selection =
        TSelectionMask::Ellipse((*select)[0], (*select)[1], (*select)[2], (*select)[3]);
  RemoveRedEyes(view.Proc());
  ApplyMetadataRules(processor, view.IO());
  SaveInPlace(view.Bitmap(), path, view.IO());
}

}  // namespace

int RunRedEye(const TCommandLine& line) {
  const std::optional<TProcessor> processor = Recipe(line);
  int failures = 0;
  for (const std::string& path : line.Files) {
    if (InterruptionSignal()) return 128 + InterruptionSignal();
    try {
      if (line.DryRun)
        DescribeFile(path);
      else
        FixFile(path, line.Select, *processor);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Processing %s : %s\n", std::filesystem::path(path).filename().c_str(),
                   e.what());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace tw::cli
