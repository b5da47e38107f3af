#include "engine/PreviewRun.h"

#include <filesystem>

#include "engine/FileNames.h"
#include "engine/Pipeline.h"
#include "engine/SaveOptions.h"
#include "imageio/ImageFormats.h"
#include "imageio/ImageLoader.h"
#include "imageops/ImageView.h"
#include "platform/AsciiCase.h"

namespace tw {

namespace {

bool IsJpegExtension(std::string_view extension) {
  const TImageFormat* format = FindFormatByExtension(extension);
  return format && format->Type == TFileType::Jpeg;
}

// The bytes of the result encoded in the output format, prepared for saving as the batch
// prepares it; the result itself stays as it is.
std::uintmax_t EncodedBytes(const TProcessor& processor, const TVectorView& result,
                            const std::string& extension) {
  TVectorView output;
  output.Background = result.Background;
  output.Bitmap() = result.Bitmap();
  output.IO() = result.IO();
  PrepareSave(processor, output, extension);
  return EncodeImageData(output.Bitmap(), extension, output.IO()).size();
}

}  // namespace

TPreviewRun ProcessPreview(TProcessor& processor, const std::string& source, TVectorView& loaded,
                           const std::string& previewFile) {
  const std::string extension = ToLowerAscii(OutputExtension(processor.SaveFormat, source));
  TPreviewRun run;
  run.Writable = IsSupportedExt(extension);
  if (TakesLosslessRoad(processor, source, previewFile)) {
    const bool written = ProcessTo(processor, source, previewFile).Written;
    TIOParams io;
    run.Shown = LoadKnownImageFile(written ? previewFile : source, io);
    run.Width = run.Shown.Width();
    run.Height = run.Shown.Height();
    if (run.Writable && TakesLosslessRoad(processor, source, "output" + extension)) {
      run.Bytes = std::filesystem::file_size(written ? previewFile : source);
      return run;
    }
    // The output takes the full road (another format): its figures come from that road.
    ApplyRecipe(processor, loaded);
    if (run.Writable) run.Bytes = EncodedBytes(processor, loaded, extension);
    return run;
  }

  ApplyRecipe(processor, loaded);
  // The JPEG preview file holds the output's bytes already when the output is JPEG too.
  const bool jpegOutput = IsJpegExtension(extension);
  if (run.Writable && !jpegOutput) run.Bytes = EncodedBytes(processor, loaded, extension);
  PrepareSave(processor, loaded, ToLowerAscii(ExtractExtension(previewFile)));
  SaveImageFile(loaded.Bitmap(), previewFile, loaded.IO());
  run.Width = loaded.Bitmap().Width();
  run.Height = loaded.Bitmap().Height();
  if (run.Writable && jpegOutput) run.Bytes = std::filesystem::file_size(previewFile);
  TIOParams io;
  run.Shown = LoadKnownImageFile(previewFile, io);
  return run;
}

}  // namespace tw
