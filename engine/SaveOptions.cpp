/*
 * Turns a processor's stored save options into the parameters one save uses. ApplySaveOptions
 * first resets depth, sampling and alpha to a common base, then looks the extension up in the
 * format table; the section named there selects both the option set to read and the function that
 * copies it. The base must come first because the format rules overwrite parts of it. Whether
 * metadata is kept does not depend on the output format.
 */
#include "engine/SaveOptions.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "engine/ParamTable.h"
#include "imageio/ImageFormats.h"
#include "imageio/ImageLoader.h"
#include "imageops/Color.h"

namespace tw {

namespace {

// The compression of each TIFSettings keyword, in the order of the key's choices.
constexpr std::array<TTiffCompression, TiffOptionKeys::CompressionChoices.size()> TiffCompressions{
    TTiffCompression::None, TTiffCompression::Jpeg, TTiffCompression::Lzw,
    TTiffCompression::CcittHuffman, TTiffCompression::PackBits};

// The sampling factors have no key here, so a JPEG save keeps the defaults ApplySaveOptions has
// just put in.
void ApplyJpeg(TIOParams& io, const TEffParams& set) {
  namespace key = JpegOptionKeys;
  io.JpegQuality = key::Quality.ReadInt(set);
  io.JpegProgressive = key::Progressive.ReadBool(set);
  io.JpegOptimizeHuffman = key::Huffman.ReadBool(set);
  io.JpegSmoothing = key::Smooth.ReadInt(set);
}

// A keyword other than the listed ones (matched exactly) keeps the loaded compression.
void ApplyTiff(TIOParams& io, const TEffParams& set) {
  namespace key = TiffOptionKeys;
  int keyword = key::Compression.ChoiceIndex(key::Compression.ReadText(set));
  // A negative index means the keyword is not listed, so it is tested before it reaches the array.
  if (keyword >= 0) io.TiffCompression = TiffCompressions[keyword];
  io.TiffJpegQuality = key::JPEGQuality.ReadInt(set);
  io.WriteAlpha = key::KeepTransparency.ReadBool(set);
}

void ApplyGif(TIOParams& io, const TEffParams& set) {
  io.GifInterlaced = GifOptionKeys::Interlaced.ReadBool(set);
  // Replaces the base's three samples by one palette index per pixel; the bits then limit the
  // colours, so 8 allows 256 and 4 allows 16.
  io.SamplesPerPixel = 1;
  io.BitsPerSample = GifOptionKeys::ColorBit.ReadInt(set);
}

// BMP and PCX: 24 gives 3 x 8, 8 gives 1 x 8, 4 gives 1 x 4, 1 gives 1 x 1.
void ApplyPaletteFormat(TIOParams& io, const TEffParams& set, int& compression) {
  // The result goes to the caller's field because BMP and PCX have separate ones in io, while both
  // read the same keys.
  compression = PaletteOptionKeys::Compression.ReadInt(set);
  const int colorBit = PaletteOptionKeys::ColorBit.ReadInt(set);
  // The sample count has to be set first, since the next line divides by it: 24 / 3 gives 8, while
  // 4 / 1 stays 4.
  io.SamplesPerPixel = colorBit > 8 ? 3 : 1;
  io.BitsPerSample = colorBit / io.SamplesPerPixel;
}

void ApplyBmp(TIOParams& io, const TEffParams& set) {
  ApplyPaletteFormat(io, set, io.BmpCompression);
}

void ApplyPcx(TIOParams& io, const TEffParams& set) {
  ApplyPaletteFormat(io, set, io.PcxCompression);
}

void ApplyPng(TIOParams& io, const TEffParams& set) {
  namespace key = PngOptionKeys;
  io.PngCompression = key::Compression.ReadInt(set);
  io.PngFilter = key::Filter.ReadInt(set);
  io.PngInterlaced = key::Interlaced.ReadBool(set);
  const TRGBTriple background = ColorToRGBTriple(key::BckCol.ReadInt(set));
  io.PngBackground = TRgb8{background.r, background.g, background.b};
  io.WriteAlpha = key::KeepTransparency.ReadBool(set);
}

void ApplyWebp(TIOParams& io, const TEffParams& set) {
  namespace key = WebpOptionKeys;
  io.WebpQuality = key::Quality.ReadInt(set);
  io.WebpLossless = key::Lossless.ReadBool(set);
  io.WebpMethod = key::Method.ReadInt(set);
  io.WriteAlpha = key::KeepTransparency.ReadBool(set);
}

// A subsampling other than the listed ones writes 4:2:0.
void ApplyAvif(TIOParams& io, const TEffParams& set) {
  namespace key = AvifOptionKeys;
  io.AvifQuality = key::Quality.ReadInt(set);
  io.AvifSpeed = key::Speed.ReadInt(set);
  io.AvifSubsampling = key::Subsampling.ReadInt(set) == 444 ? 444 : 420;
  io.WriteAlpha = key::KeepTransparency.ReadBool(set);
}

// The option rules of the writable formats, by the section the format table names.
struct TOptionRule {
  std::string_view Section;
  void (*Apply)(TIOParams& io, const TEffParams& set);
};

// Rows are found by section name, so their order is free. A writable format without a row here
// would get only the base settings.
constexpr std::array<TOptionRule, 8> OptionRules{{
    {JpegOptions.Name, ApplyJpeg},
    {TiffOptions.Name, ApplyTiff},
    {GifOptions.Name, ApplyGif},
    {BmpOptions.Name, ApplyBmp},
    {PcxOptions.Name, ApplyPcx},
    {PngOptions.Name, ApplyPng},
    {WebpOptions.Name, ApplyWebp},
    {AvifOptions.Name, ApplyAvif},
}};

}  // namespace

bool KeepsMetadata(const TProcessor& processor) {
  const TEffParams* jpeg = processor.SaveOptions(JpegOptions.Name);
  return jpeg ? JpegOptionKeys::KeepEXIF.ReadBool(*jpeg) : JpegOptionKeys::KeepEXIF.DefaultBool();
}

void ApplyMetadataRules(const TProcessor& processor, TIOParams& io) {
  io.KeepMetadata = KeepsMetadata(processor);
  io.StripGps = processor.StripGPS;
}

bool IsSupportedExt(std::string_view extension) {
  return SaveTypeForExtension(extension) != TFileType::None;
}

void ApplySaveOptions(const TProcessor& processor, TIOParams& io, std::string_view extension) {
  // io may still describe the loaded file, so these fields are overwritten before a rule runs; a
  // source with 1 bit per sample would otherwise pass that depth on to a JPEG save, whose rule
  // sets none.
  io.BitsPerSample = 8;
  io.SamplesPerPixel = 3;
  const TIOParams defaults;
  io.JpegSamplingH = defaults.JpegSamplingH;
  io.JpegSamplingV = defaults.JpegSamplingV;
  io.WriteAlpha = false;
  // The JPEG options' KeepEXIF is the one metadata switch, for every output format.
  const TEffParams* jpeg = processor.SaveOptions(JpegOptions.Name);
  io.KeepMetadata =
      jpeg ? JpegOptionKeys::KeepEXIF.ReadBool(*jpeg) : JpegOptionKeys::KeepEXIF.DefaultBool();
  const TImageFormat* format = FindFormatByExtension(extension);
  // An unknown or unwritable extension stops here, with the base and the metadata switch already
  // set.
  if (!format || !format->Write) return;
  auto rule = std::ranges::find(OptionRules, format->OptionsSection, &TOptionRule::Section);
  const TEffParams* set = processor.SaveOptions(format->OptionsSection);
  if (rule != OptionRules.end() && set) rule->Apply(io, *set);
}

}  // namespace tw
