#pragma once
// The processor: the recipe a box applies to every dropped file. Ten image procedures
// (ImageProcs.h), each switched on or off with its parameters and its place in the
// running order, plus the output settings and one save-option set per output format.
// A processor owns everything it holds by value.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EffParams.h"
#include "engine/ImageProcs.h"
#include "engine/ParamTable.h"

namespace tw {

// One row of the output format table; TProcessor::SaveFormat indexes it.
struct TOutFormat {
  int Code;
  std::string Ext;  // with its dot; empty for code 0: keep the source's extension
  std::string Caption;
};

// Code 0 "Use Original Format", then the formats the format table offers for output, by
// their codes (1 JPEG, 2 GIF, 3 BMP, 4 TIFF, 5 PNG, 6 PCX, 7 WebP,
// 8 AVIF), captioned "JPEG (*.jpg)".
extern const std::vector<TOutFormat> OutFormats;

// The OutputAction values.
inline constexpr std::uint8_t OutputCopy = 0;  // the source stays
// The source is deleted once the result is written under another path.
inline constexpr std::uint8_t OutputRename = 1;

// The DateSource values: which date the rename tokens and KeepDateTime use.
inline constexpr int DateSourceFile = 0;     // the source file's time
inline constexpr int DateSourceCapture = 1;  // EXIF DateTimeOriginal, else the file's time

// The answers to "File ... already exists. Do you want to replace it?".
enum class TOverwriteAnswer { Yes, No, NoToAll, YesToAll };

// The overwrite question as the GUI or the command line asks it. Without a callback an
// existing destination is kept. Callbacks take no part in comparing processors.
struct TOverwriteQuestion {
  std::function<TOverwriteAnswer(const std::string& question)> Ask;
  bool operator==(const TOverwriteQuestion&) const { return true; }
};

// What ProcessTo or ProcessFile did: whether it wrote the destination, whether the
// destination existed and the overwrite question kept it, and the destination's final
// path (after the size tokens of a new name are filled in). A failed file has neither.
struct TProcessResult {
  bool Written = false;
  bool Kept = false;
  std::string Destination;
};

class TProcessor {
 public:
  TImageProcs Procs;
  std::string Description;
  int SaveFormat =
      GeneralKeys::SaveFormat.DefaultInt();  // row of OutFormats; a preset may hold any value
  std::string OutFolder{GeneralKeys::OutFolder.EffectDefault};
  std::string RenFilename;
  bool Rename = GeneralKeys::Rename.DefaultBool();
  bool AskOverwrite = GeneralKeys::AskOverwrite.DefaultBool();
  bool KeepDateTime = GeneralKeys::KeepDateTime.DefaultBool();
  std::uint8_t OutputAction = OutputCopy;
  // Originals removed by OutputRename go to the trash unless this is set.
  bool DeleteSources = GeneralKeys::DeleteSources.DefaultBool();
  // A result in the source's own format keeps what the file was (KeepLoadedOptions:
  // compression, JPEG quality and sampling, palette depth, transparency) instead of
  // taking the option sets. Set for the quick operations, which rewrite files in place;
  // not part of presets.
  bool KeepFileOptions = false;
  bool AutoOrient = GeneralKeys::AutoOrient.DefaultBool();
  bool StripGPS = GeneralKeys::StripGPS.DefaultBool();
  int DateSource = GeneralKeys::DateSource.DefaultInt();  // DateSourceFile or DateSourceCapture
  TEffParams JPEGSettings;
  TEffParams JP2KSettings;
  TEffParams GIFSettings;
  TEffParams TIFSettings;
  TEffParams PNGSettings;
  TEffParams BMPSettings;
  TEffParams PCXSettings;
  TEffParams WEBPSettings;
  TEffParams AVIFSettings;
  std::vector<std::string> Errors;  // one line per failed file, in processing order
  bool StopAll = false;             // set by No to All: the batch skips the rest
  bool TrashMissingTold = false;    // the batch said once that an original had to be deleted

  // The save-option set a format table row names ("JPEGSettings"), or null.
  const TEffParams* SaveOptions(std::string_view section) const;

  // Preset files. LoadPreset merges the file into this processor and does nothing when
  // no file exists; SavePreset writes every setting (keys already in the file and not
  // written stay) and throws TError when the file system refuses.
  void LoadPreset(const std::filesystem::path& path);
  void SavePreset(const std::filesystem::path& path) const;
  // Sets one value as section and key of a preset file would hold it, checked against
  // the parameter table first (the command line's --set). Throws TError naming the
  // section or key and what is valid, and then changes nothing.
  void SetPresetValue(std::string_view section, std::string_view key, std::string_view value);

  // One-procedure setters of the built-in boxes: each enables one procedure and writes
  // its parameters. Angles are clockwise (270 turns left).
  void SetRotate(int angle);
  void SetFlip(bool horizontal, bool vertical);
  void SetAutoLevel();
  void SetAutoContrast();
  void SetBC(int brightness, int contrast);
  void SetHSL(int hue, int saturation, int lightness);
  void SetRGB(int red, int green, int blue);
  void SetResize(int width, int height, bool keepRatio, bool autoCrop);

  TOverwriteQuestion OverwriteQuestion;

  // The per-file pipeline with this recipe (Pipeline.h).
  TProcessResult ProcessFile(const std::string& source);
  TProcessResult ProcessTo(const std::string& source, const std::string& destination,
                           std::size_t fileNameStart = std::string::npos);

  bool operator==(const TProcessor&) const = default;

 private:
  // Switches the procedure on and returns its parameters.
  TEffParams& Enable(std::string_view proc);
};

}  // namespace tw
