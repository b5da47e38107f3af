/*
 * Stores every value as text and converts on the way in and out. All reads and writes go through
 * Find, so they share one rule for matching names.
 */
#include "engine/EffParams.h"

#include <algorithm>
#include <charconv>

#include "platform/AsciiCase.h"

namespace tw {

namespace {
constexpr std::string_view TrueText = "True";
constexpr std::string_view FalseText = "False";
}  // namespace

// SetStr never adds a second pair for a name, so the first match is the only one.
const TEffParam* TEffParams::Find(std::string_view name) const {
  // The pointer returned leads into items_ and is valid only until a pair is appended, which may
  // move the vector's storage.
  auto found = std::find_if(items_.begin(), items_.end(),
                            [&](const TEffParam& p) { return EqualsIgnoreCase(p.Name, name); });
  return found == items_.end() ? nullptr : &*found;
}

std::string TEffParams::GetStr(std::string_view name, std::string_view defaultValue) const {
  const TEffParam* found = Find(name);
  return std::string(found ? std::string_view(found->Value) : defaultValue);
}

int TEffParams::GetInt(std::string_view name, int defaultValue) const {
  std::string text = GetStr(name, "");
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must use up the whole text: for "12.5" parsing stops at the dot, so the default is
  // returned. A number beyond the int range sets error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return defaultValue;
  return value;
}

bool TEffParams::GetBool(std::string_view name, bool defaultValue) const {
  // A stored text such as "yes" gives false even when defaultValue is true; the default covers
  // only a missing name.
  return EqualsIgnoreCase(GetStr(name, defaultValue ? TrueText : FalseText), TrueText);
}

void TEffParams::SetStr(std::string_view name, std::string_view value) {
  if (auto* found = const_cast<TEffParam*>(Find(name))) {
    found->Value = value;
  } else {
    items_.push_back({std::string(name), std::string(value)});
  }
}

void TEffParams::SetInt(std::string_view name, int value) {
  SetStr(name, std::to_string(value));
}

void TEffParams::SetBool(std::string_view name, bool value) {
  SetStr(name, value ? TrueText : FalseText);
}

}  // namespace tw
