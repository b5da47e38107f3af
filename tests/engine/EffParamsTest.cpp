/*
 * Pins down how effect parameters are stored as text under names and read back as strings, numbers
 * or flags. Every setter ends in the same text store, so a number or flag can be read again with
 * GetStr. The typed getters parse that text on reading. The tables separate a missing name, which
 * gives the caller's default, from a present but unsuitable value, which GetInt and GetBool treat
 * differently.
 */
#include <gtest/gtest.h>

#include "engine/EffParams.h"
#include "tests/support/ParamName.h"

namespace tw {
namespace {

// Copies the entries in index order, so one comparison covers names, values, order and count.
std::vector<TEffParam> Pairs(const TEffParams& params) {
  std::vector<TEffParam> pairs;
  for (int i = 0; i < params.Count(); ++i) pairs.push_back(params.GetItem(i));
  return pairs;
}

TEST(EffParams, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  TEffParams params;
  EXPECT_EQ(params.Count(), 0);
  params.SetInt("Angle", 90);
  // Another spelling finds the same entry: the value changes, the name stays "Angle" and the count
  // stays 1.
  params.SetInt("ANGLE", 180);
  EXPECT_EQ(Pairs(params), (std::vector<TEffParam>{{"Angle", "180"}}));
  EXPECT_EQ(params.GetStr("angle", ""), "180");
  EXPECT_EQ(params.GetStr("Angl", "none"), "none");
}

TEST(EffParams, EnumerationKeepsTheOrderOfFirstInsertion) {
  TEffParams params;
  params.SetStr("Width", "800");
  params.SetBool("KeepRatio", true);
  params.SetStr("Height", "600");
  // Overwriting must not move an entry to the end, so Width stays first with its new value.
  params.SetStr("width", "1024");
  params.SetBool("keepratio", false);
  EXPECT_EQ(Pairs(params),
            (std::vector<TEffParam>{{"Width", "1024"}, {"KeepRatio", "False"}, {"Height", "600"}}));
}

TEST(EffParams, FreeTextIsStoredExactly) {
  TEffParams params;
  // Outer blanks, quotes, a comma, a byte above 127 and a control byte must all survive, so the
  // store may not trim, quote or convert.
  const std::string text = " \"Hello, World\",\xE4\x01 ";
  params.SetStr("Text", text);
  params.SetStr("Empty", "");
  EXPECT_EQ(params.GetStr("TEXT", ""), text);
  // A stored empty string counts as present, so the default is not used.
  EXPECT_EQ(params.GetStr("Empty", "default"), "");
  params.SetInt("Color", 16777215);
  params.SetInt("Contrast", -35);
  EXPECT_EQ(params.GetStr("Color", ""), "16777215");
  EXPECT_EQ(params.GetStr("Contrast", ""), "-35");
}

struct TIntCase {
  const char* text;  // nullptr: the name is missing
  int expected;      // -1 is the default passed in
};

class EffParamsGetInt : public testing::TestWithParam<TIntCase> {};

TEST_P(EffParamsGetInt, AcceptsOnlyWholeDecimalNumbers) {
  TEffParams params;
  // The name is stored as "Width" and read as "width", so each row also passes through the
  // case-blind lookup.
  if (GetParam().text) params.SetStr("Width", GetParam().text);
  EXPECT_EQ(params.GetInt("width", -1), GetParam().expected)
      << (GetParam().text ? GetParam().text : "(missing)");
}

// Text that is not entirely a number in int range gives the default, not a partial or wrapped
// value: "12a" is not 12, and 2147483648, one past the maximum, is -1 here. The minimum is written
// as a subtraction because 2147483648 does not fit an int literal.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffParamsGetInt,
    testing::Values(TIntCase{"800", 800}, TIntCase{"-7", -7}, TIntCase{"0", 0},
                    TIntCase{"2147483647", 2147483647}, TIntCase{"-2147483648", -2147483647 - 1},
                    TIntCase{nullptr, -1}, TIntCase{"800.0", -1}, TIntCase{"12.5", -1},
                    TIntCase{"", -1}, TIntCase{"abc", -1}, TIntCase{"12a", -1},
                    TIntCase{"99999999999999999999", -1}, TIntCase{"2147483648", -1},
                    TIntCase{"+5", -1}, TIntCase{" 5", -1}, TIntCase{"5 ", -1},
                    TIntCase{"0x10", -1}, TIntCase{"True", -1}),
    [](const auto& info) {
      return test::ParamName(info.index, info.param.text ? info.param.text : "missing");
    });

// Reading with both defaults tells the cases apart: a missing name follows the default, while a
// present value gives the same answer twice.
struct TBoolCase {
  const char* text;  // nullptr: the name is missing
  bool withDefaultFalse;
  bool withDefaultTrue;
};

class EffParamsGetBool : public testing::TestWithParam<TBoolCase> {};

TEST_P(EffParamsGetBool, IsTrueExactlyForTheWordTrue) {
  TEffParams params;
  if (GetParam().text) params.SetStr("Rotate", GetParam().text);
  EXPECT_EQ(params.GetBool("ROTATE", false), GetParam().withDefaultFalse);
  EXPECT_EQ(params.GetBool("ROTATE", true), GetParam().withDefaultTrue);
}

// Unlike GetInt, a present but unknown word never falls back to the default: "yes" is false even
// when the default is true. Case is ignored, blanks are not.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffParamsGetBool,
    testing::Values(TBoolCase{nullptr, false, true}, TBoolCase{"True", true, true},
                    TBoolCase{"TRUE", true, true}, TBoolCase{"true", true, true},
                    TBoolCase{"False", false, false}, TBoolCase{"1", false, false},
                    TBoolCase{"yes", false, false}, TBoolCase{"", false, false},
                    TBoolCase{" True", false, false}),
    [](const auto& info) {
      return test::ParamName(info.index, info.param.text ? info.param.text : "missing");
    });

TEST(EffParams, SetBoolWritesTrueAndFalse) {
  TEffParams params;
  params.SetBool("A", true);
  params.SetBool("B", false);
  EXPECT_EQ(params.GetStr("A", ""), "True");
  EXPECT_EQ(params.GetStr("B", ""), "False");
}

}  // namespace
}  // namespace tw
