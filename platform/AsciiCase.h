#pragma once
// Name comparison without regard to ASCII letter case, the rule for INI section and key
// names and for parameter names. Bytes outside A-Z/a-z compare exactly, so names in any
// 8-bit encoding pass through untouched.
#include <algorithm>
#include <string>
#include <string_view>

namespace tw {

constexpr char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

constexpr bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

inline std::string ToLowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

}  // namespace tw
