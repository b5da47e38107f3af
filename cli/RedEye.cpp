#include "cli/RedEye.h"

#include <cstdio>
#include <filesystem>

#include "cli/Interruption.h"
#include "imageio/ImageLoader.h"
#include "imageops/ImageView.h"
#include "imageops/PixelProcessor.h"
#include "imageops/RedEye.h"
#include "platform/Error.h"

namespace tw::cli {

namespace {

void FixFile(const std::string& path, const std::optional<std::vector<int>>& select) {
  TImageView view;
  view.Proc().AutoUndo = false;
  view.Bitmap() = LoadKnownImageFile(path, view.IO());
  if (select)
    view.Selection =
        TSelectionMask::Ellipse((*select)[0], (*select)[1], (*select)[2], (*select)[3]);
  RemoveRedEyes(view.Proc());
  SaveImageFile(view.Bitmap(), path, view.IO());
}

}  // namespace

int RunRedEye(const TCommandLine& line) {
  int failures = 0;
  for (const std::string& path : line.Files) {
    if (InterruptionSignal()) return 128 + InterruptionSignal();
    try {
      FixFile(path, line.Select);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Processing %s : %s\n", std::filesystem::path(path).filename().c_str(),
                   e.what());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace tw::cli
