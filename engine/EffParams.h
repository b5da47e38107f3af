#pragma once
// TEffParams: the ordered name/value text pairs that carry every parameter of an image
// procedure and every save option of a processor. The set holds only text; callers read
// it back as text, integer or boolean with a default of their choice.
//
// - Names match without regard to ASCII letter case; a pair keeps the spelling of its
//   name as first set. Pairs stay in the order of first insertion and are never removed.
// - Booleans are "True"/"False", integers decimal text (colours too), free text as set.
// - Nothing fails: a missing name or an unparsable text gives the caller's default.
//
// Sets hold a handful of pairs, so lookups scan. Not locked: a batch worker only reads
// the sets of a processor nobody else writes.
#include <string>
#include <string_view>
#include <vector>

namespace tw {

struct TEffParam {
  std::string Name;
  std::string Value;

  bool operator==(const TEffParam&) const = default;
};

class TEffParams {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  // The pair at index, 0 <= index < Count(), in insertion order.
  TEffParam GetItem(int index) const { return items_.at(static_cast<std::size_t>(index)); }

  std::string GetStr(std::string_view name, std::string_view defaultValue) const;
  // A whole decimal number with an optional minus sign, within the int range; anything
  // else (12.5, letters, an empty value) gives the default.
  int GetInt(std::string_view name, int defaultValue) const;
  // True exactly when the text found equals "True" in any letter case; a missing name
  // gives the default.
  bool GetBool(std::string_view name, bool defaultValue) const;

  // Replaces the value of the pair with that name, or appends a new pair.
  void SetStr(std::string_view name, std::string_view value);
  void SetInt(std::string_view name, int value);
  void SetBool(std::string_view name, bool value);

  bool operator==(const TEffParams&) const = default;

 private:
  const TEffParam* Find(std::string_view name) const;

  std::vector<TEffParam> items_;
};

}  // namespace tw
