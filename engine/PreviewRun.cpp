#include "engine/PreviewRun.h"

#include <filesystem>
#include <future>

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

// The bytes of a result, given by its pixels, parameters and background, encoded in the
// output format and prepared for saving as the batch prepares it.
std::uintmax_t EncodedBytes(const TProcessor& processor, TImageBitmap bitmap, TIOParams io,
                            TColor background, const std::string& extension) {
  TVectorView output;
  output.Background = background;
  output.Bitmap() = std::move(bitmap);
  output.IO() = std::move(io);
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
    if (run.Writable)
      run.Bytes = EncodedBytes(processor, std::move(loaded.Bitmap()), std::move(loaded.IO()),
                               loaded.Background, extension);
    return run;
  }

  ApplyRecipe(processor, loaded);
  // The JPEG preview file holds the output's bytes already when the output is JPEG too;
  // another format is encoded in memory beside the preview file's encoding. The task
  // ends before the processor goes, also when the preview file cannot be written.
  const bool jpegOutput = IsJpegExtension(extension);
  std::future<std::uintmax_t> outputBytes;
  if (run.Writable && !jpegOutput)
    outputBytes = std::async(
        std::launch::async, [&processor, &extension, bitmap = loaded.Bitmap(), io = loaded.IO(),
                             background = loaded.Background]() mutable {
          return EncodedBytes(processor, std::move(bitmap), std::move(io), background, extension);
        });
  PrepareSave(processor, loaded, ToLowerAscii(ExtractExtension(previewFile)));
  SaveImageFile(loaded.Bitmap(), previewFile, loaded.IO());
  run.Width = loaded.Bitmap().Width();
  run.Height = loaded.Bitmap().Height();
  TIOParams io;
  run.Shown = LoadKnownImageFile(previewFile, io);
  if (outputBytes.valid()) run.Bytes = outputBytes.get();
  if (run.Writable && jpegOutput) run.Bytes = std::filesystem::file_size(previewFile);
  return run;
}

}  // namespace tw
