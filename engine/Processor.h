#pragma once
// The processor: the recipe a box applies to every dropped file. Ten image procedures,
// each switched on or off with its parameters and its place in the running order, plus
// the output settings and one save-option set per output format.
//
// Procedure names and captions are compared exactly, letter case significant; parameter
// keys ignore letter case (TEffParams). A processor owns everything it holds by value.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EffParams.h"
#include "engine/ImageEffect.h"
#include "engine/ParamTable.h"

namespace tw {

inline constexpr int EffectCount = 10;

// One row of the fixed effects table.
struct TEffect {
  std::string_view Name;     // keys the effect procedure, the preset sections, all access
  std::string_view Caption;  // the name users see
  int Priority;              // default place in the running order
  EffectProc Proc;           // the effect procedure
  std::span<const TParamKey* const> Params;  // the procedure's keys (ParamTable.h)
};

// Rotate, BC, Color, Text, WaterMark, Resize, Canvas, Crop, Shadow, Filter, in this order
// with default priorities 0 to 9.
extern const std::array<TEffect, EffectCount> Effects;

// The table row of the procedure with that name (matched exactly); throws TError
// "Unknown image procedure: " + name for any other name.
std::size_t ProcedureIndex(std::string_view name);

// One row of the output format table; TProcessor::SaveFormat indexes it.
struct TOutFormat {
  int Code;
  std::string Ext;  // with its dot; empty for code 0: keep the source's extension
  std::string Caption;
};

// Code 0 "Use Original Format", then the formats the format table offers for output, by
// their codes (1 JPEG, 2 GIF, 3 BMP, 4 TIFF, 5 PNG, 6 PCX), captioned "JPEG (*.jpg)".
extern const std::vector<TOutFormat> OutFormats;

// One image procedure slot.
struct TImageProc {
  std::string Name;
  std::string Caption;
  TEffParams Params;
  bool Enabled = false;
  int Priority = 0;  // 0 runs first; values outside 0..9 never run

  // Runs the effect procedure on view when Enabled; nothing otherwise.
  void Apply(TVectorView& view) const;

  bool operator==(const TImageProc&) const = default;
};

using TArrImageProc = std::array<TImageProc, EffectCount>;

// The ten procedures, in table order. Parameter access by procedure name throws TError
// for a name that is not one of the ten (a programming error).
class TImageProcs {
 public:
  TImageProcs();

  TArrImageProc Items;
  int Count() const { return EffectCount; }

  TImageProc* FindByName(std::string_view name);
  const TImageProc* FindByName(std::string_view name) const;
  TImageProc* FindByCaption(std::string_view caption);
  const TImageProc* FindByCaption(std::string_view caption) const;

  std::string GetParamStr(std::string_view proc, std::string_view key,
                          std::string_view defaultValue) const;
  int GetParamInt(std::string_view proc, std::string_view key, int defaultValue) const;
  bool GetParamBool(std::string_view proc, std::string_view key, bool defaultValue) const;
  void SetParamStr(std::string_view proc, std::string_view key, std::string_view value);
  void SetParamBool(std::string_view proc, std::string_view key, bool value);
  // General number text with up to 15 significant digits: 5.0 is "5", 270.0 "270".
  void SetParamFloat(std::string_view proc, std::string_view key, double value);

  bool operator==(const TImageProcs&) const = default;

 private:
  TImageProc& Proc(std::string_view name);
  const TImageProc& Proc(std::string_view name) const;
};

// The enabled procedures in the order they run: by ascending Priority from 0 to 9, table
// order within one Priority; a Priority outside 0..9 never runs.
std::vector<const TImageProc*> RunningOrder(const TImageProcs& procs);

// The OutputAction values.
inline constexpr std::uint8_t OutputCopy = 0;  // the source stays
// The source is deleted once the result is written under another path.
inline constexpr std::uint8_t OutputRename = 1;

// The answers to "File ... already exists. Do you want to replace it?".
enum class TOverwriteAnswer { Yes, No, NoToAll, YesToAll };

// The overwrite question as the GUI or the command line asks it. Without a callback an
// existing destination is kept. Callbacks take no part in comparing processors.
struct TOverwriteQuestion {
  std::function<TOverwriteAnswer(const std::string& question)> Ask;
  bool operator==(const TOverwriteQuestion&) const { return true; }
};

// What ProcessTo did: whether it wrote the destination, and the destination's final
// path (after the size tokens of a new name are filled in).
struct TProcessResult {
  bool Written = false;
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
  TEffParams JPEGSettings;
  TEffParams JP2KSettings;
  TEffParams GIFSettings;
  TEffParams TIFSettings;
  TEffParams PNGSettings;
  TEffParams BMPSettings;
  TEffParams PCXSettings;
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

  // Processes one source file into its destination by the output settings; every
  // failure becomes one line of Errors, nothing is thrown.
  void ProcessFile(const std::string& source);
  // Loads source, runs the enabled procedures and writes destination (or transforms a
  // JPEG losslessly). Throws TError on failure; a source or an existing destination is
  // never damaged by a failed write. With Rename on, "/W" and "/H" in the file-name part
  // of destination (from fileNameStart; by default after its last "/") become the
  // result's size.
  TProcessResult ProcessTo(const std::string& source, const std::string& destination,
                           std::size_t fileNameStart = std::string::npos);

  bool operator==(const TProcessor&) const = default;

 private:
  // Removes the source of a moved file: to the trash, or deleted when DeleteSources is set
  // or its volume has no trash (said once per batch in Errors).
  void RemoveSource(const std::string& source);
  // Switches the procedure on and returns its parameters.
  TEffParams& Enable(std::string_view proc);
  // False when the destination exists and the overwrite question says keep it.
  bool MayReplace(const std::string& target);
};

}  // namespace tw
