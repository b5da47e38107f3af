// Preset files: a processor in INI form. Section General holds the output settings,
// ImageProc the on/off state and priority of each procedure, "PRM_" + name each
// procedure's parameters and one section per save-option set its options.
#include <algorithm>
#include <filesystem>
#include <limits>
#include <type_traits>
#include <variant>

#include "engine/ParamTable.h"
#include "engine/Processor.h"
#include "platform/IniFile.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

std::string ParamSectionName(const TImageProc& proc) {
  return std::string(ParamSectionPrefix) + proc.Name;
}
// The priority sits in the same section as the on/off value, whose key is the bare procedure name,
// so the suffix keeps the two keys apart.
std::string PriorityKey(const TImageProc& proc) {
  return proc.Name + std::string(PrioritySuffix);
}

// The processor field behind a key of section General.
using TGeneralField = std::variant<std::string TProcessor::*, int TProcessor::*, bool TProcessor::*,
                                   std::uint8_t TProcessor::*>;

// Ties a key to its processor field. The member pointer's type picks the conversion, so writing,
// reading and setting share one table and a new setting needs only a new row.
struct TGeneralSetting {
  // Must refer to the key object itself, not a copy: SetPresetValue recognises a setting by this
  // address.
  const TParamKey& Key;
  TGeneralField Field;
  bool EmptyWhenMissing = false;  // otherwise a missing key keeps the current value
};

// In the order they are written and read.
const std::array<TGeneralSetting, GeneralKeys::All.size()> GeneralSettings{{
    {GeneralKeys::Description, &TProcessor::Description, true},
    {GeneralKeys::SaveFormat, &TProcessor::SaveFormat},
    {GeneralKeys::OutFolder, &TProcessor::OutFolder},
    {GeneralKeys::RenFilename, &TProcessor::RenFilename},
    {GeneralKeys::Rename, &TProcessor::Rename},
    {GeneralKeys::AskOverwrite, &TProcessor::AskOverwrite},
    {GeneralKeys::KeepDateTime, &TProcessor::KeepDateTime},
    {GeneralKeys::OutputAction, &TProcessor::OutputAction},
    {GeneralKeys::DeleteSources, &TProcessor::DeleteSources},
    {GeneralKeys::AutoOrient, &TProcessor::AutoOrient},
    {GeneralKeys::StripGPS, &TProcessor::StripGPS},
    {GeneralKeys::DateSource, &TProcessor::DateSource},
}};

// Pairs a section name with the member holding its options, so saving, loading, SaveOptions and
// SetPresetValue all go through the same list.
struct TOptionSet {
  std::string_view Section;
  TEffParams TProcessor::*Set;
};

// In the order they are written.
constexpr std::array<TOptionSet, 9> OptionSets{{
    {JpegOptions.Name, &TProcessor::JPEGSettings},
    {Jp2kOptionsName, &TProcessor::JP2KSettings},
    {TiffOptions.Name, &TProcessor::TIFSettings},
    {BmpOptions.Name, &TProcessor::BMPSettings},
    {PngOptions.Name, &TProcessor::PNGSettings},
    {PcxOptions.Name, &TProcessor::PCXSettings},
    {GifOptions.Name, &TProcessor::GIFSettings},
    {WebpOptions.Name, &TProcessor::WEBPSettings},
    {AvifOptions.Name, &TProcessor::AVIFSettings},
}};

void WriteGeneral(TIniFile& ini, const TProcessor& processor, const TGeneralSetting& setting) {
  const std::string_view section = GeneralSection.Name, key = setting.Key.Name;
  std::visit(
      [&](auto field) {
        const auto& value = processor.*field;
        using TValue = std::remove_cvref_t<decltype(value)>;
        // The branch is chosen at compile time for each field type. bool needs its own test ahead
        // of the last branch, which takes both int and the byte field, widened to int.
        if constexpr (std::is_same_v<TValue, std::string>)
          ini.WriteString(section, key, value);
        else if constexpr (std::is_same_v<TValue, bool>)
          ini.WriteBool(section, key, value);
        else
          ini.WriteInteger(section, key, value);
      },
      setting.Field);
}

// Values not valid for the field's type keep the current value; so does a number that
// does not fit the OutputAction byte.
void ReadGeneral(const TIniFile& ini, TProcessor& processor, const TGeneralSetting& setting) {
  const std::string_view section = GeneralSection.Name, key = setting.Key.Name;
  std::visit(
      [&](auto field) {
        auto& value = processor.*field;
        using TValue = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<TValue, std::string>) {
          // The current value serves as the fallback, except for the description: a preset without
          // one clears it, so the text of a preset loaded earlier doesn't stay behind.
          value = ini.ReadString(section, key, setting.EmptyWhenMissing ? "" : value);
        } else if constexpr (std::is_same_v<TValue, bool>) {
          value = ini.ReadBool(section, key, value);
        } else if constexpr (std::is_same_v<TValue, int>) {
          value = ini.ReadInteger(section, key, value);
        } else {
          // Read as an int first, so that the range is checked before narrowing: a direct cast
          // would turn 256 into 0 and -1 into 255. Here both leave the field as it was.
          int number = ini.ReadInteger(section, key, value);
          if (number >= 0 && number <= std::numeric_limits<TValue>::max())
            value = static_cast<TValue>(number);
        }
      },
      setting.Field);
}

// A General value already checked against its key: "1"/"0" or a decimal number or text.
void SetGeneral(TProcessor& processor, const TGeneralSetting& setting, const std::string& stored) {
  // Relies on the caller's check: the cast to the byte field has no range test of its own, and
  // std::stoi throws on text that doesn't start with a number.
  std::visit(
      [&](auto field) {
        auto& value = processor.*field;
        using TValue = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<TValue, std::string>)
          value = stored;
        else if constexpr (std::is_same_v<TValue, bool>)
          value = stored == "1";
        else
          value = static_cast<TValue>(std::stoi(stored));
      },
      setting.Field);
}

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

// The section name must match exactly, case included; any other gives nullptr. The pointer leads
// into this processor, so it sees later changes to the options and must not outlive the processor.
const TEffParams* TProcessor::SaveOptions(std::string_view section) const {
  auto found = std::ranges::find(OptionSets, section, &TOptionSet::Section);
  return found == OptionSets.end() ? nullptr : &(this->*found->Set);
}

void TProcessor::SavePreset(const fs::path& path) const {
  TIniFile ini(path);
  // One file write for the whole preset: it lands completely or not at all.
  ini.WriteBatch([&] {
    for (const TGeneralSetting& setting : GeneralSettings) WriteGeneral(ini, *this, setting);
    // Procedures that are off are written too, with their priority and parameters, so switching
    // one on after a reload brings its settings back.
    for (const TImageProc& proc : Procs.Items) {
      ini.WriteBool(ImageProcName, proc.Name, proc.Enabled);
      ini.WriteInteger(ImageProcName, PriorityKey(proc), proc.Priority);
      WriteParams(ini, ParamSectionName(proc), proc.Params);
    }
    for (const TOptionSet& set : OptionSets) WriteParams(ini, set.Section, this->*set.Set);
  });
}

// Loads on top of what the processor already holds. Apart from the description and the on/off
// states, whatever the file lacks keeps its present value, so the result can depend on an earlier
// preset; start from a fresh processor to avoid that.
void TProcessor::LoadPreset(const fs::path& path) {
  // With an error code, exists reports failure as false instead of throwing, so a missing or
  // unreachable file leaves the processor untouched.
  std::error_code error;
  if (!fs::exists(path, error)) return;
  TIniFile ini(path);
  for (const TGeneralSetting& setting : GeneralSettings) ReadGeneral(ini, *this, setting);
  for (TImageProc& proc : Procs.Items) {
    // A missing key switches the procedure off rather than keeping its state, so one the preset
    // doesn't mention won't run. Its priority and parameters do stay.
    proc.Enabled = ini.ReadBool(ImageProcName, proc.Name, false);
    proc.Priority = ini.ReadInteger(ImageProcName, PriorityKey(proc), proc.Priority);
    ReadParams(ini, ParamSectionName(proc), proc.Params);
  }
  for (const TOptionSet& set : OptionSets) ReadParams(ini, set.Section, this->*set.Set);
}

// Sets a single value by section and key name. The text is checked and brought to its stored form
// before any field is touched; then the owner is sought among the general settings, the procedures
// and the option sets, and the first match ends the search.
void TProcessor::SetPresetValue(std::string_view sectionName, std::string_view keyName,
                                std::string_view value) {
  const TParamSection& section = ParamSection(sectionName);
  const TParamKey& key = section.Key(keyName);
  const std::string stored = section.Checked(key, value);
  // Comparing addresses rather than names means that a key of the same name in another section
  // can't match here.
  for (const TGeneralSetting& setting : GeneralSettings)
    if (&setting.Key == &key) return SetGeneral(*this, setting, stored);
  for (TImageProc& proc : Procs.Items) {
    // The section test comes first because a procedure's own section could hold a key that
    // resembles a procedure name. The cast to void lets the assignment and the return share one
    // statement.
    if (&section == &ImageProcSection() && EqualsIgnoreCase(key.Name, proc.Name))
      return void(proc.Enabled = stored == "1");
    if (&section == &ImageProcSection() && EqualsIgnoreCase(key.Name, PriorityKey(proc)))
      return void(proc.Priority = std::stoi(stored));
    // Compares section objects by address, so this depends on both lookups handing out the same
    // object for a procedure.
    if (&section == &ProcedureSection(proc.Name)) return key.WriteText(proc.Params, stored);
  }
  // Option sets are matched by section name, since their table stores names and not section
  // objects.
  for (const TOptionSet& set : OptionSets)
    if (set.Section == section.Name) return key.WriteText(this->*set.Set, stored);
}

}  // namespace tw
