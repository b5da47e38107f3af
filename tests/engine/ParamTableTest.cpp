/*
 * Checks the parameter table, which declares the preset sections, their keys, defaults, ranges and
 * choice lists. Some tests walk the declarations themselves, others read and write a TEffParams
 * through the key objects, and a parameterised group sends text through section lookup, key lookup
 * and Checked to compare the stored form or the error message. Two readers run through the tests:
 * Effect, the one used when none is named, and Editor, whose defaults and flag rule can differ.
 * The expected messages spell out section, key and choice lists in full, so changing the table
 * means changing the texts here too.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <set>

#include "engine/ParamTable.h"
#include "engine/Processor.h"
#include "platform/Error.h"
#include "tests/support/ParamName.h"

namespace tw {
namespace {

// Copies the names into std::string so that the whole list can be compared, order included, with
// one vector.
std::vector<std::string> SectionNames() {
  std::vector<std::string> names;
  for (const TParamSection& s : ParamSections()) names.emplace_back(s.Name);
  return names;
}

// True only if the whole text is one int. std::from_chars takes no leading blank, plus sign or 0x
// prefix and stops at the first character it can't use, so "-1" passes while "0x10" ends after the
// 0 and fails the end check. A number too large for int fails through the error code.
bool IsDecimal(std::string_view text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

TEST(ParamTable, SectionsFollowThePresetWritingOrder) {
  EXPECT_EQ(SectionNames(),
            (std::vector<std::string>{
                "General",     "ImageProc",     "PRM_Rotate",   "PRM_BC",       "PRM_Color",
                "PRM_Text",    "PRM_WaterMark", "PRM_Resize",   "PRM_Canvas",   "PRM_Crop",
                "PRM_Shadow",  "PRM_Filter",    "JPEGSettings", "TIFSettings",  "BMPSettings",
                "PNGSettings", "PCXSettings",   "GIFSettings",  "WEBPSettings", "AVIFSettings"}));
  const TParamSection& imageProc = ImageProcSection();
  // An assertion, not an expectation, because the lines below index Keys[15] and must not run on a
  // shorter list.
  ASSERT_EQ(imageProc.Keys.size(), 20u);
  EXPECT_EQ(imageProc.Keys[15]->Name, "Cropidx");
  EXPECT_EQ(imageProc.Keys[15]->DefaultInt(), 7);
  EXPECT_TRUE(imageProc.Keys[15]->Range == (TParamRange{0, 9}));
  // Compares addresses: the short name and the differently cased full name must lead to the same
  // table entry, not to equal copies.
  EXPECT_EQ(&ProcedureSection("Resize"), FindParamSection("prm_resize"));
  // FindParamSection answers a misspelt name with null, while ParamSection throws for the same
  // name in the unknown_section case below.
  EXPECT_EQ(FindParamSection("PRM_Rsize"), nullptr);
}

// Every declaration is well formed: names unique within a section, defaults in the form
// the section stores and inside the key's range or list.
TEST(ParamTable, EveryDefaultIsAValueItsKeyAccepts) {
  for (const TParamSection& section : ParamSections()) {
    std::set<std::string> names;
    for (const TParamKey* key : section.Keys) {
      SCOPED_TRACE(std::string(section.Name) + "." + std::string(key->Name));
      // Names are compared in lower case because lookup ignores case ("keepratio" finds
      // KeepRatio), so two keys differing only in case would clash.
      EXPECT_TRUE(names.insert(ToLowerAscii(key->Name)).second) << "key declared twice";
      // A key can hold a different default for each reader, so both have to pass the same checks.
      for (TReader reader : {TReader::Effect, TReader::Editor}) {
        std::string_view value = key->Default(reader);
        switch (key->Type) {
          case TParamType::Bool:
            // Flags are stored as 1 or 0 in IniValues sections and as True or False in the others,
            // where an empty default is accepted as well.
            if (section.Form == TSectionForm::IniValues) {
              EXPECT_TRUE(value == "1" || value == "0") << value;
            } else {
              EXPECT_TRUE(value == "True" || value == "False" || value.empty()) << value;
            }
            break;
          case TParamType::Int:
          case TParamType::Color: {
            // Stops the test here if the default is no number, before DefaultInt is asked to
            // convert it.
            ASSERT_TRUE(IsDecimal(value)) << value;
            // Colours share one range. Other numbers are held to what their reader allows:
            // AcceptedRange for the effect, EditorRange for the editor.
            const TParamRange& range = key->Type == TParamType::Color ? ColorRange
                                       : reader == TReader::Effect    ? key->AcceptedRange()
                                                                      : key->EditorRange;
            EXPECT_TRUE(range.Contains(key->DefaultInt(reader))) << value;
            break;
          }
          case TParamType::Text:
          case TParamType::CommaText:
            break;
        }
        // The editor always shows one of its list's values.
        if (reader == TReader::Editor && !key->Choices.empty()) {
          // A negative index means the value is not in the key's list, which would leave the
          // editor with nothing to select.
          EXPECT_GE(key->ChoiceIndex(value), 0) << value;
        }
      }
    }
  }
}

TEST(ParamTable, EditorAndEffectDefaultsDiffer) {
  // Nothing is stored, so the reads below fall through to the default of the reader they name.
  TEffParams empty;
  EXPECT_EQ(ResizeKeys::Width.ReadInt(empty), 0);
  EXPECT_EQ(ResizeKeys::Width.ReadInt(empty, TReader::Editor), 1024);
  EXPECT_EQ(ResizeKeys::Filter.ReadInt(empty, TReader::Editor), 5);
  // A preset that lacks KeepRatio runs with it off although the editor starts with it on. Making
  // the two defaults equal would change what such presets do.
  EXPECT_FALSE(ResizeKeys::KeepRatio.ReadBool(empty));
  EXPECT_TRUE(ResizeKeys::KeepRatio.ReadBool(empty, TReader::Editor));
  EXPECT_EQ(WaterMarkKeys::Position.ReadText(empty, TReader::Editor), "Center");
  // The position in the list matches the stored number: entry 11 is the "11 = Bicubic" of the
  // filter_twelve message below.
  EXPECT_EQ(ResizeKeys::Filter.Choices[11].Caption, "Bicubic");
  EXPECT_EQ(PositionChoices.size(), 9u);
  EXPECT_EQ(FilterKeys::BumpCol.ReadInt(empty, TReader::Editor), 16777215);
  EXPECT_EQ(JpegOptionKeys::Quality.ReadInt(empty), 80);
}

TEST(ParamTable, FlagsAreReadByTheKeysOwnRule) {
  TEffParams params;
  // Neither value is spelt "True", so the outcome depends on the rule each key carries.
  params.SetStr("HFlip", "true");
  params.SetStr("KeepRatio", "TRUE");
  // The effect wants "True" exactly; the editor and the lossless road read GetBool.
  EXPECT_FALSE(RotateKeys::HFlip.ReadBool(params));
  EXPECT_TRUE(RotateKeys::HFlip.ReadBool(params, TReader::Editor));
  // ReadBoolBy takes the rule from the caller in place of the key's own, so the same stored "true"
  // that the effect refuses above now counts as set.
  EXPECT_TRUE(RotateKeys::HFlip.ReadBoolBy(TBoolRule::GetBool, params));
  EXPECT_TRUE(ResizeKeys::KeepRatio.ReadBool(params));
  // Writing replaces the stored "true" with the exact "True" that the effect's rule needs. The
  // entry is still the first one, so the key is updated in place, not added a second time.
  RotateKeys::HFlip.WriteBool(params, true);
  EXPECT_TRUE(RotateKeys::HFlip.ReadBool(params));
  EXPECT_EQ(params.GetItem(0), (TEffParam{"HFlip", "True"}));
}

TEST(ParamTable, CommaTextKeysReadAndWriteLines) {
  TEffParams params;
  // An item with a space has to be quoted when stored; otherwise reading it back as comma text
  // would split "Hello World" into two lines.
  TextKeys::Text.WriteLines(params, {"Hello World", "Second"});
  EXPECT_EQ(params.GetStr("Text", ""), "\"Hello World\",Second");
  EXPECT_EQ(TextKeys::Text.ReadLines(params), (std::vector<std::string>{"Hello World", "Second"}));
}

// One value offered to Checked, with the section and key names as a caller might type them.
struct TCheckCase {
  std::string what;
  std::string section, key, value;
  std::string expected;  // the stored form, or the error message
};

class ParamTableChecked : public testing::TestWithParam<TCheckCase> {};

TEST_P(ParamTableChecked, StoresTheKeysFormOrNamesWhatItAccepts) {
  const TCheckCase& c = GetParam();
  std::string result;
  // Section lookup, key lookup and value check can each throw a TError, so all three stand inside
  // the try. The message lands in the same string as a successful result, and one comparison
  // serves both kinds of case.
  try {
    const TParamSection& section = ParamSection(c.section);
    result = section.Checked(section.Key(c.key), c.value);
  } catch (const TError& e) {
    result = e.what();
  }
  EXPECT_EQ(result, c.expected);
}

// Accepted values come back in the form the section stores: "tRuE" becomes "True", and "0x3"
// becomes "3" in ImageProc, while PRM_Resize refuses "0x10". Limits are probed from both sides
// where that matters, such as filter 11 against 12, or colour 16777215 against 16777216. Choice
// texts, unlike names and flags, must match in case, so "top left" is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamTableChecked,
    testing::Values(
        TCheckCase{"bool_any_case", "PRM_Resize", "keepratio", "tRuE", "True"},
        TCheckCase{"exact_true_key_written_exactly", "PRM_Rotate", "Rotate", "true", "True"},
        TCheckCase{"bool_false", "JPEGSettings", "Progressive", "FALSE", "False"},
        TCheckCase{"bool_not_a_word", "PRM_Resize", "KeepRatio", "1",
                   "invalid value 1 for PRM_Resize.KeepRatio (True or False)"},
        TCheckCase{"ini_bool", "General", "Rename", "1", "1"},
        TCheckCase{"ini_bool_word", "General", "AskOverwrite", "True",
                   "invalid value True for General.AskOverwrite (1 or 0)"},
        TCheckCase{"ini_enable", "ImageProc", "crop", "0", "0"},
        TCheckCase{"ini_priority_hex", "ImageProc", "Cropidx", "0x3", "3"},
        TCheckCase{"ini_priority_range", "ImageProc", "Cropidx", "10",
                   "invalid value 10 for ImageProc.Cropidx (a whole number from 0 to 9)"},
        TCheckCase{"hex_only_in_ini", "PRM_Resize", "Width", "0x10",
                   "invalid value 0x10 for PRM_Resize.Width (a whole number of at least -1)"},
        TCheckCase{"int_not_a_number", "PRM_Resize", "Width", "abc",
                   "invalid value abc for PRM_Resize.Width (a whole number of at least -1)"},
        TCheckCase{"int_fraction", "PRM_Crop", "X1", "2.5",
                   "invalid value 2.5 for PRM_Crop.X1 (a whole number)"},
        TCheckCase{"derived_side", "PRM_Resize", "Height", "-1", "-1"},
        TCheckCase{"quality_zero", "JPEGSettings", "Quality", "0",
                   "invalid value 0 for JPEGSettings.Quality (a whole number from 1 to 100)"},
        TCheckCase{"quality_top", "JPEGSettings", "Quality", "100", "100"},
        TCheckCase{"filter_listed", "PRM_Resize", "Filter", "11", "11"},
        TCheckCase{"filter_twelve", "PRM_Resize", "Filter", "12",
                   "invalid value 12 for PRM_Resize.Filter (one of 0 = None, 1 = Triangle, "
                   "2 = Hermite, 3 = Bell, 4 = BSpline, 5 = Lanczos3, 6 = Mitchell, 7 = Nearest, "
                   "8 = Linear, 9 = FastLinear, 10 = Bilinear, 11 = Bicubic)"},
        TCheckCase{"colour_bits_list", "BMPSettings", "ColorBit", "16",
                   "invalid value 16 for BMPSettings.ColorBit (one of 1 = B/W, 4 = 16, 8 = 256, "
                   "24 = 16M)"},
        TCheckCase{"position_exact_case", "PRM_Text", "Position", "top left",
                   "invalid value top left for PRM_Text.Position (one of Center, Top Left, "
                   "Top Center, Top Right, Left, Right, Bottom Left, Bottom Center, "
                   "Bottom Right)"},
        TCheckCase{"position", "PRM_WaterMark", "Position", "Bottom Right", "Bottom Right"},
        TCheckCase{"tiff_keyword", "TIFSettings", "Compression", "LZW", "LZW"},
        TCheckCase{"colour", "PRM_Canvas", "Color", "16777215", "16777215"},
        TCheckCase{"colour_too_big", "PRM_Shadow", "BckCol", "16777216",
                   "invalid value 16777216 for PRM_Shadow.BckCol (a colour value from 0 to "
                   "16777215)"},
        TCheckCase{"any_angle", "PRM_Rotate", "Angle", "45", "45"},
        TCheckCase{"free_text", "PRM_Text", "Text", "\"a b\",c", "\"a b\",c"},
        TCheckCase{"unknown_key", "PRM_Resize", "Widht", "10",
                   "unknown key Widht in PRM_Resize (keys: Width, Height, KeepRatio, AutoCrop, "
                   "Filter, FastDecode)"},
        TCheckCase{"unknown_section", "PRM_Rsize", "Width", "10",
                   "unknown section PRM_Rsize (sections: General, ImageProc, PRM_Rotate, PRM_BC, "
                   "PRM_Color, PRM_Text, PRM_WaterMark, PRM_Resize, PRM_Canvas, PRM_Crop, "
                   "PRM_Shadow, PRM_Filter, JPEGSettings, TIFSettings, BMPSettings, PNGSettings, "
                   "PCXSettings, GIFSettings, WEBPSettings, AVIFSettings)"}),
    test::NameByWhat());

// Every output format the format table offers is a SaveFormat value, and nothing above.
TEST(ParamTable, SaveFormatAcceptsTheOfferedOutputFormats) {
  const TParamSection& general = ParamSection("General");
  const TParamKey& key = general.Key("SaveFormat");
  // Codes are compared after a round trip through text, so an accepted code must also come back
  // unchanged.
  for (const TOutFormat& format : OutFormats)
    EXPECT_EQ(general.Checked(key, std::to_string(format.Code)), std::to_string(format.Code));
  // Takes the last table entry as the highest code. A format appended with a lower code would make
  // the limit expected here wrong.
  const std::string highest = std::to_string(OutFormats.back().Code);
  const std::string above = std::to_string(OutFormats.back().Code + 1);
  try {
    general.Checked(key, above);
    // Without this the test would pass when nothing is thrown, because the comparison sits in the
    // catch block.
    ADD_FAILURE() << "SaveFormat " << above << " was accepted";
  } catch (const TError& e) {
    EXPECT_EQ(std::string(e.what()), "invalid value " + above +
                                         " for General.SaveFormat (a whole number from 0 to " +
                                         highest + ")");
  }
}

}  // namespace
}  // namespace tw
