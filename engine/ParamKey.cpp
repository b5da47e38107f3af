/*
 * Reads, writes and checks effect parameters by the description a TParamKey carries: name, type,
 * defaults, range and choices. The Read methods fall back on a default, mostly chosen by the
 * reader, and the Write methods store what they are given without testing it against range or
 * choices. That test belongs to TParamSection: Key finds the description, Checked tests a text
 * against it and returns the form to store, and Accepts words the permitted values for the error
 * message.
 */
#include "engine/ParamKey.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "engine/CommaText.h"
#include "platform/Error.h"

namespace tw {

namespace {

// A whole number as TEffParams::GetInt accepts it, or as an initialisation file's integer
// (also 0x hexadecimal) when ini is set.
std::optional<long long> WholeNumber(std::string_view text, bool ini) {
  bool negative = ini && text.starts_with('-');
  std::string_view hex = text.substr(negative ? 1 : 0);
  int base = 10;
  std::string_view digits = text;
  // from_chars knows no 0x prefix, so it is cut off first: "-0x1F" leaves "1F", read as 31 and
  // returned as -31.
  if (ini && (hex.starts_with("0x") || hex.starts_with("0X"))) {
    base = 16;
    digits = hex.substr(2);
  } else {
    // A decimal minus is still in digits and from_chars applies it; with the flag left set, "-5"
    // would be negated twice and come out as 5.
    negative = false;
  }
  long long value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // from_chars would take the inner minus of "0x-5", so it is refused here. Requiring the whole
  // text to be used up refuses "12px"; leading spaces and a plus sign fail in from_chars itself.
  if (digits.empty() || (base == 16 && digits.front() == '-') || error != std::errc() ||
      end != digits.data() + digits.size())
    return std::nullopt;
  return negative ? -value : value;
}

std::string Trimmed(std::string_view text) {
  // Only trailing spaces go; a text of nothing but spaces becomes empty.
  std::size_t end = text.find_last_not_of(' ');
  return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

std::string RangeText(const TParamRange& range) {
  // A default-constructed range stands for no limits, so an end equal to its own is left out of
  // the wording: a Min of 1 alone gives "at least 1".
  const TParamRange open;
  if (range.Min == open.Min && range.Max == open.Max) return "a whole number";
  if (range.Max == open.Max) return "a whole number of at least " + std::to_string(range.Min);
  if (range.Min == open.Min) return "a whole number of at most " + std::to_string(range.Max);
  return "a whole number from " + std::to_string(range.Min) + " to " + std::to_string(range.Max);
}

std::string ChoicesText(std::span<const TParamChoice> choices) {
  std::string text = "one of ";
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (i) text += ", ";
    text += choices[i].Value;
    std::string caption = Trimmed(choices[i].Caption);
    // The caption is added only where it says more than the value: "0" with caption "None "
    // becomes "0 = None".
    if (caption != choices[i].Value) text += " = " + caption;
  }
  return text;
}

}  // namespace

std::string TParamKey::ReadText(const TEffParams& params, TReader reader) const {
  return params.GetStr(Name, Default(reader));
}

int TParamKey::ReadInt(const TEffParams& params, TReader reader) const {
  return params.GetInt(Name, DefaultInt(reader));
}

bool TParamKey::ReadBool(const TEffParams& params, TReader reader) const {
  // The key's own rule counts only for the effect; other readers use the GetBool rule, so the same
  // stored text can read differently for them.
  TBoolRule rule = reader == TReader::Effect ? BoolRule : TBoolRule::GetBool;
  return IsTrue(params.GetStr(Name, Default(reader)), rule);
}

bool TParamKey::ReadBoolBy(TBoolRule rule, const TEffParams& params) const {
  return IsTrue(params.GetStr(Name, EffectDefault), rule);
}

std::vector<std::string> TParamKey::ReadLines(const TEffParams& params, TReader reader) const {
  return DecodeCommaText(ReadText(params, reader));
}

void TParamKey::WriteText(TEffParams& params, std::string_view value) const {
  params.SetStr(Name, value);
}

void TParamKey::WriteInt(TEffParams& params, int value) const {
  params.SetInt(Name, value);
}

void TParamKey::WriteBool(TEffParams& params, bool value) const {
  params.SetBool(Name, value);
}

void TParamKey::WriteLines(TEffParams& params, const std::vector<std::string>& lines) const {
  params.SetStr(Name, EncodeCommaText(lines));
}

int TParamKey::ChoiceIndex(std::string_view value) const {
  // Values are compared with letter case significant, unlike key names in Find.
  auto found = std::ranges::find(Choices, value, &TParamChoice::Value);
  return found == Choices.end() ? -1 : static_cast<int>(found - Choices.begin());
}

const TParamKey* TParamSection::Find(std::string_view key) const {
  auto found = std::ranges::find_if(
      Keys, [&](const TParamKey* k) { return EqualsIgnoreCase(k->Name, key); });
  return found == Keys.end() ? nullptr : *found;
}

const TParamKey& TParamSection::Key(std::string_view key) const {
  if (const TParamKey* found = Find(key)) return *found;
  std::string names;
  for (const TParamKey* k : Keys) names += (names.empty() ? "" : ", ") + std::string(k->Name);
  throw TError("unknown key " + std::string(key) + " in " + std::string(Name) + " (keys: " + names +
               ")");
}

std::string TParamSection::Accepts(const TParamKey& key) const {
  const bool ini = Form == TSectionForm::IniValues;
  switch (key.Type) {
    case TParamType::Bool:
      return ini ? "1 or 0" : "True or False";
    case TParamType::Color:
      return "a colour value from 0 to 16777215";
    case TParamType::Int:
      // Open choices do not restrict the number, so the range is worded instead, in step with the
      // test in Checked.
      return !key.Choices.empty() && !key.OpenChoices ? ChoicesText(key.Choices)
                                                      : RangeText(key.AcceptedRange());
    case TParamType::Text:
    case TParamType::CommaText:
      return key.Choices.empty() ? "any text" : ChoicesText(key.Choices);
  }
  return "";
}

std::string TParamSection::Checked(const TParamKey& key, std::string_view value) const {
  const bool ini = Form == TSectionForm::IniValues;
  std::optional<std::string> stored;
  switch (key.Type) {
    case TParamType::Bool:
      // Outside the ini form any letter case is accepted but one spelling is stored: "TRUE"
      // becomes "True", which matters where an effect tests for exactly "True".
      if (ini && (value == "1" || value == "0"))
        stored = std::string(value);
      else if (!ini && (EqualsIgnoreCase(value, "True") || EqualsIgnoreCase(value, "False")))
        stored = EqualsIgnoreCase(value, "True") ? "True" : "False";
      break;
    case TParamType::Int:
    case TParamType::Color: {
      std::optional<long long> number = WholeNumber(value, ini);
      const TParamRange range = key.Type == TParamType::Color ? ColorRange : key.AcceptedRange();
      // The choice is looked up by the number's plain decimal text, so "007" matches a choice "7",
      // and in the ini form "0x10" matches "16". A listed number must still lie within the range.
      bool listed = key.Choices.empty() || key.OpenChoices ||
                    (number && key.ChoiceIndex(std::to_string(*number)) >= 0);
      if (number && range.Contains(*number) && listed) stored = std::to_string(*number);
      break;
    }
    case TParamType::Text:
    case TParamType::CommaText:
      // Text is stored unchanged; comma text is not decoded here, so its inner form goes untested.
      if (key.Choices.empty() || key.ChoiceIndex(value) >= 0) stored = std::string(value);
      break;
  }
  // This tests whether a value was accepted, not whether it is empty: an empty text for a key
  // without choices passes.
  if (!stored)
    throw TError("invalid value " + std::string(value) + " for " + std::string(Name) + "." +
                 std::string(key.Name) + " (" + Accepts(key) + ")");
  return *stored;
}

}  // namespace tw
