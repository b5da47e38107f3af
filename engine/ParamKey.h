#pragma once
// One declared key of a parameter set or of a preset-file section (the declarations
// themselves are in ParamTable.h): its name, type, the default the effect uses when the
// key is missing, the default the editor shows, and the values it accepts.
//
// - Values are the texts TEffParams holds: booleans "True"/"False", integers and colours
//   in decimal, free text as set. In the General and ImageProc sections of a preset file
//   booleans are "1"/"0" and integers may also be written with the 0x prefix.
// - Flags are read by the key's own rule: most with GetBool ("True" in any letter case),
//   the Rotate procedure's with the exact text "True". The editor reads every flag with
//   GetBool, as its pages do.
// - Key names match without regard to ASCII letter case; values are written under the
//   declared spelling when the set does not hold the key yet.
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EffParams.h"
#include "platform/AsciiCase.h"

namespace tw {

enum class TParamType {
  Int,        // decimal whole number
  Bool,       // a flag
  Text,       // free text, stored exactly as set
  Color,      // colour value, red in the lowest byte, top byte zero, written in decimal
  CommaText,  // lines of text held in one text in comma form (CommaText.h)
};

// How a flag that is present is read.
enum class TBoolRule {
  GetBool,      // true when the text equals "True" in any letter case
  ExactlyTrue,  // true only for "True" with that letter case
  IniNumber,    // "1"/"0": any integer other than 0 is true (General, ImageProc)
};

// Whose default applies when a key is missing.
enum class TReader { Effect, Editor };

// One value of a list: the text stored and the caption the editor's list shows.
struct TParamChoice {
  std::string_view Value;
  std::string_view Caption;
};

// Inclusive limits of a whole number; a side at the int limit is open.
struct TParamRange {
  int Min = std::numeric_limits<int>::min();
  int Max = std::numeric_limits<int>::max();

  constexpr bool Contains(long long value) const { return value >= Min && value <= Max; }
  constexpr bool operator==(const TParamRange&) const = default;
};

// The colour values a key of type Color accepts: RGB with a zero top byte.
inline constexpr TParamRange ColorRange{0, 0xFFFFFF};

namespace detail {
// Decimal text to int at compile time, for the defaults of the table (which are checked
// by the tests to be well formed).
constexpr int DecimalValue(std::string_view text) {
  bool negative = !text.empty() && text.front() == '-';
  int value = 0;
  for (char c : text.substr(negative ? 1 : 0)) value = value * 10 + (c - '0');
  return negative ? -value : value;
}
}  // namespace detail

struct TParamKey {
  std::string_view Name = {};
  TParamType Type = TParamType::Int;
  // The texts a missing key stands for: what the effect (or the pipeline, the saver)
  // uses, and what the editor's control shows. Empty for a flag means false.
  std::string_view EffectDefault = {};
  std::string_view EditorDefault = {};
  TBoolRule BoolRule = TBoolRule::GetBool;  // Bool only
  // Int: the values accepted from outside (the command line). Color: ColorRange.
  TParamRange Range = {};
  // Int: when set, the accepted values follow another table and are known only at run
  // time; this stands for Range.
  TParamRange (*RangeFromTable)() = nullptr;
  // Int: what the editor's control offers when it differs from Range.
  TParamRange EditorRange = Range;
  // When not empty, the values accepted (Int or Text), in the editor's list order ...
  std::span<const TParamChoice> Choices = {};
  // ... unless the choices only suggest: the editor offers them, Range decides.
  bool OpenChoices = false;
  // What the key does, in a line: the preset reference and the editor's tooltips show it.
  std::string_view Help = {};

  constexpr std::string_view Default(TReader reader = TReader::Effect) const {
    return reader == TReader::Effect ? EffectDefault : EditorDefault;
  }
  constexpr int DefaultInt(TReader reader = TReader::Effect) const {
    return detail::DecimalValue(Default(reader));
  }
  constexpr bool DefaultBool(TReader reader = TReader::Effect) const {
    return IsTrue(Default(reader), reader == TReader::Effect ? BoolRule : TBoolRule::GetBool);
  }
  TParamRange AcceptedRange() const { return RangeFromTable ? RangeFromTable() : Range; }
  // Whether a flag's text counts as true under rule.
  static constexpr bool IsTrue(std::string_view text, TBoolRule rule) {
    switch (rule) {
      case TBoolRule::GetBool:
        return EqualsIgnoreCase(text, "True");
      case TBoolRule::ExactlyTrue:
        return text == "True";
      case TBoolRule::IniNumber:
        return !text.empty() && text != "0";
    }
    return false;
  }

  // Reads from a parameter or option set, with the reader's default. Effects read flags
  // by BoolRule, the editor with GetBool.
  std::string ReadText(const TEffParams& params, TReader reader = TReader::Effect) const;
  int ReadInt(const TEffParams& params, TReader reader = TReader::Effect) const;
  bool ReadBool(const TEffParams& params, TReader reader = TReader::Effect) const;
  // A flag read by another rule than the key's, with the effect default: the lossless
  // JPEG road reads the Rotate flags with GetBool.
  bool ReadBoolBy(TBoolRule rule, const TEffParams& params) const;
  std::vector<std::string> ReadLines(const TEffParams& params,
                                     TReader reader = TReader::Effect) const;

  void WriteText(TEffParams& params, std::string_view value) const;
  void WriteInt(TEffParams& params, int value) const;
  void WriteBool(TEffParams& params, bool value) const;  // "True"/"False"
  void WriteLines(TEffParams& params, const std::vector<std::string>& lines) const;

  // The index of value in Choices, or -1.
  int ChoiceIndex(std::string_view value) const;
};

// How a section writes its values.
enum class TSectionForm {
  ParamText,  // TEffParams texts: procedure sections "PRM_" + name and option sets
  IniValues,  // "1"/"0" flags, integers also as 0x: General and ImageProc
};

struct TParamSection {
  std::string_view Name = {};  // as in preset files: "General", "PRM_Resize", "JPEGSettings"
  TSectionForm Form = TSectionForm::ParamText;
  std::span<const TParamKey* const> Keys = {};  // in the order the section is written

  // The key of that name ignoring letter case, or null.
  const TParamKey* Find(std::string_view key) const;
  // The same, or TError "unknown key K in SECTION (keys: A, B, ...)".
  const TParamKey& Key(std::string_view key) const;
  // A value given as text from outside, checked against the key and turned into the
  // form this section stores: flags "True"/"False" in any letter case (ParamText) or
  // "1"/"0" (IniValues), whole numbers within the key's range (IniValues also 0x), one
  // of the key's choices, a colour value; text as given. Otherwise TError
  // "invalid value V for SECTION.KEY (what the key accepts)".
  std::string Checked(const TParamKey& key, std::string_view value) const;
  // What the key accepts, as the error messages say it: "True or False", "a whole number
  // from 1 to 100", "one of 0 = None, 1 = Sub, 2 = Paeth", ...
  std::string Accepts(const TParamKey& key) const;
};

}  // namespace tw
