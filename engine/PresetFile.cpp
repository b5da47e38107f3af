// Preset files: a processor in INI form. Section General holds the output settings,
// ImageProc the on/off state and priority of each procedure, "PRM_" + name each
// procedure's parameters and one section per save-option set its options.
#include <filesystem>
#include <limits>

#include "engine/Processor.h"
#include "platform/IniFile.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view General = "General";
constexpr std::string_view ImageProc = "ImageProc";

std::string ParamSection(const TImageProc& proc) {
  return "PRM_" + proc.Name;
}
std::string PriorityKey(const TImageProc& proc) {
  return proc.Name + "idx";
}

struct TOptionSet {
  std::string_view Section;
  TEffParams TProcessor::*Set;
};

// In the order they are written.
constexpr std::array<TOptionSet, 7> OptionSets{{
    {"JPEGSettings", &TProcessor::JPEGSettings},
    {"JP2KSettings", &TProcessor::JP2KSettings},
    {"TIFSettings", &TProcessor::TIFSettings},
    {"BMPSettings", &TProcessor::BMPSettings},
    {"PNGSettings", &TProcessor::PNGSettings},
    {"PCXSettings", &TProcessor::PCXSettings},
    {"GIFSettings", &TProcessor::GIFSettings},
}};

void WriteParams(TIniFile& ini, std::string_view section, const TEffParams& params) {
  for (int i = 0; i < params.Count(); ++i) {
    TEffParam pair = params.GetItem(i);
    ini.WriteString(section, pair.Name, pair.Value);
  }
}

// Merges: pairs of the section update or extend the set, other pairs stay.
void ReadParams(const TIniFile& ini, std::string_view section, TEffParams& params) {
  for (const std::string& key : ini.ReadSection(section))
    params.SetStr(key, ini.ReadString(section, key, ""));
}

}  // namespace

void TProcessor::SavePreset(const fs::path& path) const {
  TIniFile ini(path);
  // One file write for the whole preset: it lands completely or not at all.
  ini.WriteBatch([&] {
    ini.WriteString(General, "Description", Description);
    ini.WriteInteger(General, "SaveFormat", SaveFormat);
    ini.WriteString(General, "OutFolder", OutFolder);
    ini.WriteString(General, "RenFilename", RenFilename);
    ini.WriteBool(General, "Rename", Rename);
    ini.WriteBool(General, "AskOverwrite", AskOverwrite);
    ini.WriteBool(General, "KeepDateTime", KeepDateTime);
    ini.WriteInteger(General, "OutputAction", OutputAction);
    for (const TImageProc& proc : Procs.Items) {
      ini.WriteBool(ImageProc, proc.Name, proc.Enabled);
      ini.WriteInteger(ImageProc, PriorityKey(proc), proc.Priority);
      WriteParams(ini, ParamSection(proc), proc.Params);
    }
    for (const TOptionSet& set : OptionSets) WriteParams(ini, set.Section, this->*set.Set);
  });
}

void TProcessor::LoadPreset(const fs::path& path) {
  std::error_code error;
  if (!fs::exists(path, error)) return;
  TIniFile ini(path);
  Description = ini.ReadString(General, "Description", "");
  SaveFormat = ini.ReadInteger(General, "SaveFormat", SaveFormat);
  OutFolder = ini.ReadString(General, "OutFolder", OutFolder);
  RenFilename = ini.ReadString(General, "RenFilename", RenFilename);
  Rename = ini.ReadBool(General, "Rename", Rename);
  AskOverwrite = ini.ReadBool(General, "AskOverwrite", AskOverwrite);
  KeepDateTime = ini.ReadBool(General, "KeepDateTime", KeepDateTime);
  // A number that does not fit the byte is not valid for it and keeps the current value.
  int action = ini.ReadInteger(General, "OutputAction", OutputAction);
  if (action >= 0 && action <= std::numeric_limits<std::uint8_t>::max())
    OutputAction = static_cast<std::uint8_t>(action);
  for (TImageProc& proc : Procs.Items) {
    proc.Enabled = ini.ReadBool(ImageProc, proc.Name, false);
    proc.Priority = ini.ReadInteger(ImageProc, PriorityKey(proc), proc.Priority);
    ReadParams(ini, ParamSection(proc), proc.Params);
  }
  for (const TOptionSet& set : OptionSets) ReadParams(ini, set.Section, this->*set.Set);
}

}  // namespace tw
