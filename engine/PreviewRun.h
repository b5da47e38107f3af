#pragma once
// The editor's preview of a processor on one photo: the recipe runs as ProcessTo runs it
// into a JPEG preview file (the JPEG save options; the lossless road for a JPEG source
// with only Rotate on), the preview file is read back for showing, and the figures a user
// picks a quality by are those of the result in the processor's real output format and
// options, encoded in memory. Nothing of the user's is written. Any thread; the processor
// and view belong to the caller alone.
#include <cstdint>
#include <string>

#include "engine/Processor.h"
#include "imageio/ImageBitmap.h"

namespace tw {

class TVectorView;

struct TPreviewRun {
  TImageBitmap Shown;  // the result as the preview file holds it
  int Width = 0, Height = 0;
  std::uintmax_t Bytes = 0;  // of the result in the output format
  bool Writable = true;      // false: the output format cannot be written (Bytes is 0)
};

// source: the photo's path; loaded: a view holding it as LoadRecipeSource read it, which
// the run consumes. The preview file is replaced without a question. When the lossless
// road has nothing to do (no turn, no mirroring) the result is the photo as it is.
// Throws TError when a step fails.
TPreviewRun ProcessPreview(TProcessor& processor, const std::string& source, TVectorView& loaded,
                           const std::string& previewFile);

}  // namespace tw
