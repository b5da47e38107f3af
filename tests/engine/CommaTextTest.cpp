/*
 * Checks that a list of strings encodes to one exact comma-separated text and decodes back
 * unchanged, then which looser texts the decoder accepts.
 */
#include <gtest/gtest.h>

#include "engine/CommaText.h"
#include "tests/support/ParamName.h"

namespace tw {
namespace {

using Lines = std::vector<std::string>;

struct TCommaCase {
  Lines lines;
  std::string text;
};

class CommaTextRoundTrip : public testing::TestWithParam<TCommaCase> {};

TEST_P(CommaTextRoundTrip, EncodesAndDecodes) {
  EXPECT_EQ(EncodeCommaText(GetParam().lines), GetParam().text);
  EXPECT_EQ(DecodeCommaText(GetParam().text), GetParam().lines);
}

// An empty list gives empty text, while a list of one empty string gives a pair of quotes, so the
// two stay distinct. Between commas an empty item needs no quotes.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommaTextRoundTrip,
    testing::Values(TCommaCase{{}, ""}, TCommaCase{{""}, "\"\""}, TCommaCase{{"one"}, "one"},
                    TCommaCase{{"a", "b"}, "a,b"}, TCommaCase{{"Hello World"}, "\"Hello World\""},
                    TCommaCase{{"say \"hi\""}, "\"say \"\"hi\"\"\""},
                    TCommaCase{{"a,b", "c"}, "\"a,b\",c"},
                    TCommaCase{{"tab\there"}, "\"tab\there\""}, TCommaCase{{"x", "", "y"}, "x,,y"}),
    [](const auto& info) { return test::ParamName(info.index, info.param.text); });

TEST(CommaText, DecodingRules) {
  // Leading blanks skipped, blanks separate unquoted items, trailing comma adds a line.
  EXPECT_EQ(DecodeCommaText("  a b"), (Lines{"a", "b"}));
  EXPECT_EQ(DecodeCommaText("a, b"), (Lines{"a", "b"}));
  EXPECT_EQ(DecodeCommaText("a,"), (Lines{"a", ""}));
  // A missing closing quote ends at the end of the text.
  EXPECT_EQ(DecodeCommaText("\"open"), (Lines{"open"}));
  // A closing quote ends the item even without a comma.
  EXPECT_EQ(DecodeCommaText("\"ab\"cd"), (Lines{"ab", "cd"}));
  EXPECT_EQ(DecodeCommaText("   "), Lines{});
}

}  // namespace
}  // namespace tw
