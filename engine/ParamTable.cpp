/*
 * Builds at run time the part of the parameter table that follows the effect and format tables,
 * and answers lookups by section name. The first call puts the sections into one list, which later
 * calls share; the texts and keys made for it live beside it. The order General, ImageProc,
 * procedures, option sets matters, because two of the accessors go by position.
 */
#include "engine/ParamTable.h"

#include <algorithm>
#include <deque>
#include <string>

#include "engine/ImageProcs.h"
#include "imageio/ImageFormats.h"
#include "platform/Error.h"

namespace tw {

// Takes the largest SaveFormatCode in the format table as the upper limit. The table must not be
// empty, since the maximum of an empty range is undefined.
TParamRange GeneralKeys::SaveFormatCodes() {
  return {0, std::ranges::max(ImageFormats, {}, &TImageFormat::SaveFormatCode).SaveFormatCode};
}

namespace {

// The sections whose names or keys are made from the procedure names, built once. The
// deques keep the texts and keys in place while the sections point at them.
struct TBuiltSections {
  std::deque<std::string> Texts;
  std::deque<TParamKey> ImageProcKeys;
  std::vector<const TParamKey*> ImageProcKeyList;
  std::vector<TParamSection> All;

  // The returned view points into the stored string, which a deque's emplace_back leaves where it
  // is, short strings included.
  std::string_view Keep(std::string text) { return Texts.emplace_back(std::move(text)); }

  TBuiltSections() {
    for (const TEffect& effect : Effects) {
      ImageProcKeys.push_back({.Name = effect.Name,
                               .Type = TParamType::Bool,
                               .EffectDefault = "0",
                               .EditorDefault = "0",
                               .BoolRule = TBoolRule::IniNumber,
                               .Help = Keep("1 runs " + std::string(effect.Caption))});
      std::string_view priority = Keep(std::to_string(effect.Priority));
      ImageProcKeys.push_back({.Name = Keep(std::string(effect.Name) + std::string(PrioritySuffix)),
                               .EffectDefault = priority,
                               .EditorDefault = priority,
                               .Range = {0, EffectCount - 1},
                               .Help = "its place in the running order, 0 first"});
    }
    // Pointers are taken once the keys are complete, and the list is filled before All takes a
    // span of it, because a growing vector would leave that span dangling.
    for (const TParamKey& key : ImageProcKeys) ImageProcKeyList.push_back(&key);
    All.push_back(GeneralSection);
    All.push_back({ImageProcName, TSectionForm::IniValues, ImageProcKeyList});
    for (const TEffect& effect : Effects)
      All.push_back({Keep(std::string(ParamSectionPrefix) + std::string(effect.Name)),
                     TSectionForm::ParamText, effect.Params});
    for (const TParamSection& options : {JpegOptions, TiffOptions, BmpOptions, PngOptions,
                                         PcxOptions, GifOptions, WebpOptions, AvifOptions})
      All.push_back(options);
  }
};

// Returned by reference: the spans and views in a copy would still point into this one object.
const TBuiltSections& Built() {
  static const TBuiltSections sections;
  return sections;
}

}  // namespace

std::span<const TParamSection> ParamSections() {
  return Built().All;
}

const TParamSection* FindParamSection(std::string_view name) {
  auto sections = ParamSections();
  auto found = std::ranges::find_if(
      sections, [&](const TParamSection& s) { return EqualsIgnoreCase(s.Name, name); });
  return found == sections.end() ? nullptr : &*found;
}

const TParamSection& ParamSection(std::string_view name) {
  if (const TParamSection* found = FindParamSection(name)) return *found;
  std::string names;
  for (const TParamSection& s : ParamSections())
    names += (names.empty() ? "" : ", ") + std::string(s.Name);
  throw TError("unknown section " + std::string(name) + " (sections: " + names + ")");
}

// Procedure index 3, for example, is element 2 + 3 = 5.
const TParamSection& ProcedureSection(std::string_view procedure) {
  // General and ImageProc come first.
  return ParamSections()[2 + ProcedureIndex(procedure)];
}

const TParamSection& ImageProcSection() {
  return ParamSections()[1];
}

}  // namespace tw
