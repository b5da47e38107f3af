/*
 * Builds the table of output formats once at start-up and fills in recipes for one-step
 * operations. The table gathers the format rows that carry a save code and adds an entry that
 * keeps the source's format. Each setter switches on its procedure through Enable and writes keys
 * into the parameters that come back, leaving the other procedures alone. The per-file calls hand
 * the processor to the pipeline's free functions.
 */
#include "engine/Processor.h"

#include <algorithm>

#include "engine/ParamTable.h"
#include "engine/Pipeline.h"
#include "imageio/ImageFormats.h"

namespace tw {

namespace {

std::vector<TOutFormat> OfferedOutFormats() {
  std::vector<TOutFormat> formats{{0, "", "Use Original Format"}};
  for (const TImageFormat& format : ImageFormats) {
    if (format.SaveFormatCode == 0) continue;
    std::string ext(format.WrittenExtension());
    formats.push_back({format.SaveFormatCode, ext, std::string(format.Name) + " (*" + ext + ")"});
  }
  // SaveFormat selects a row by position, so the order matters: with codes 0 to 8 and no gaps,
  // code 5 lands in row 5.
  std::ranges::sort(formats, {}, &TOutFormat::Code);
  return formats;
}

}  // namespace

// The format table is constant-initialised, so it is complete before this runs.
const std::vector<TOutFormat> OutFormats = OfferedOutFormats();

TProcessResult TProcessor::ProcessFile(const std::string& source) {
  // The qualifier is needed: inside the class the plain name finds this one-argument member, which
  // hides the free function.
  return tw::ProcessFile(*this, source);
}

TProcessResult TProcessor::ProcessTo(const std::string& source, const std::string& destination,
                                     std::size_t fileNameStart) {
  return tw::ProcessTo(*this, source, destination, fileNameStart);
}

TEffParams& TProcessor::Enable(std::string_view proc) {
  // proc must be a name FindByName knows, as the result is dereferenced at once.
  TImageProc& enabled = *Procs.FindByName(proc);
  enabled.Enabled = true;
  return enabled.Params;
}

void TProcessor::SetRotate(int angle) {
  TEffParams& params = Enable("Rotate");
  RotateKeys::Rotate.WriteBool(params, true);
  RotateKeys::Angle.WriteInt(params, angle);
  AskOverwrite = false;
}

void TProcessor::SetFlip(bool horizontal, bool vertical) {
  // Turning and mirroring share one procedure, so SetFlip after SetRotate adds to the turn instead
  // of replacing it.
  TEffParams& params = Enable("Rotate");
  RotateKeys::HFlip.WriteBool(params, horizontal);
  RotateKeys::VFlip.WriteBool(params, vertical);
  AskOverwrite = false;
}

void TProcessor::SetAutoLevel() {
  BCKeys::AutoLevel.WriteBool(Enable("BC"), true);
  AskOverwrite = false;
}

void TProcessor::SetAutoContrast() {
  BCKeys::AutoContrast.WriteBool(Enable("BC"), true);
  AskOverwrite = false;
}

void TProcessor::SetBC(int brightness, int contrast) {
  TEffParams& params = Enable("BC");
  BCKeys::Brightness.WriteInt(params, brightness);
  BCKeys::Contrast.WriteInt(params, contrast);
}

void TProcessor::SetHSL(int hue, int saturation, int lightness) {
  TEffParams& params = Enable("Color");
  ColorKeys::Hue.WriteInt(params, hue);
  ColorKeys::Saturation.WriteInt(params, saturation);
  ColorKeys::Lightness.WriteInt(params, lightness);
}

void TProcessor::SetRGB(int red, int green, int blue) {
  TEffParams& params = Enable("Color");
  ColorKeys::Red.WriteInt(params, red);
  ColorKeys::Green.WriteInt(params, green);
  ColorKeys::Blue.WriteInt(params, blue);
}

void TProcessor::SetResize(int width, int height, bool keepRatio, bool autoCrop) {
  TEffParams& params = Enable("Resize");
  ResizeKeys::Width.WriteInt(params, width);
  ResizeKeys::Height.WriteInt(params, height);
  ResizeKeys::KeepRatio.WriteBool(params, keepRatio);
  ResizeKeys::AutoCrop.WriteBool(params, autoCrop);
  ResizeKeys::Filter.WriteInt(params, ResizeKeys::SetterFilter);
}

}  // namespace tw
