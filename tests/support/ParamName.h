#pragma once
// Readable names for the cases of parameterised tests, so that CTest lists
// "Cases/Suite.Test/3_duplicate_key_first_wins" instead of the bytes of the parameter.
// The index keeps names unique; the text is reduced to what GoogleTest accepts.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace tw::test {

inline std::string ParamName(std::size_t index, std::string_view text) {
  // A name of digits only would be taken for an index and replaced by the bytes again.
  std::string name = std::to_string(index) + (text.empty() ? "_empty" : "_");
  for (char c : text.substr(0, 40)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// Names each case by its `what` field.
struct NameByWhat {
  template <class T>
  std::string operator()(const testing::TestParamInfo<T>& info) const {
    return ParamName(info.index, info.param.what);
  }
};

}  // namespace tw::test
