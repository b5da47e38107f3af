/*
 * Saves and loads TProcessor presets and checks both the exact file layout and the processor that
 * comes back. Cases prepare a preset with SavePreset or raw bytes, then look at it through
 * TIniFile, which shows sections and keys, or through LoadPreset and a comparison of whole
 * processors. Loading merges into the processor it is called on, so the starting state matters as
 * much as the file; FullProcessor supplies one with few defaults left. The last cases cover file
 * errors and SetPresetValue, which must agree with loading the same line.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/CommaText.h"
#include "engine/Processor.h"
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "tests/support/ParamName.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TTempDir;
using test::WriteFileBytes;
using Names = std::vector<std::string>;

// A processor with something in every field the preset stores.
TProcessor FullProcessor() {
  TProcessor processor;
  processor.Description = "Web pictures ";
  processor.SaveFormat = 5;
  processor.OutFolder = "<SrcFolder>web\\small";
  processor.RenFilename = "img_/N";
  processor.Rename = true;
  processor.AskOverwrite = false;
  processor.KeepDateTime = false;
  processor.OutputAction = OutputRename;
  // The setter also enables Rotate and writes the pairs Rotate and Angle in that order, so Angle
  // is at index 1.
  processor.SetRotate(270);
  processor.SetResize(800, 600, true, false);
  processor.Procs.SetParamStr("Text", "Text", EncodeCommaText({"Hello World", "2nd"}));
  // The quotes belong to the value. Reading strips a pair that encloses the whole value, so the
  // writer has to guard these for them to come back.
  processor.Procs.SetParamStr("Text", "Caption", "\"quoted as a whole\"");
  processor.Procs.Items[3].Enabled = true;
  // Reverses the default order: item 0 gets 9 and item 9 gets 0. No whole number i equals 9 - i,
  // so a priority lost in the file shows up in a comparison.
  for (int i = 0; i < 10; ++i) processor.Procs.Items[i].Priority = 9 - i;
  processor.JPEGSettings.SetInt("Quality", 85);
  processor.JPEGSettings.SetBool("Progressive", true);
  processor.PNGSettings.SetInt("Compression", 9);
  processor.TIFSettings.SetStr("Compression", "LZW");
  processor.JP2KSettings.SetStr("Rate", "0");
  processor.BMPSettings.SetStr("Bits", "24");
  processor.PCXSettings.SetStr("Bits", "8");
  processor.GIFSettings.SetStr("Colors", "256");
  return processor;
}

TEST(PresetFile, NewProcessorWritesGeneralAndImageProcOnly) {
  TTempDir dir;
  TProcessor().SavePreset(dir / "a.bps");
  // Compares raw bytes, which fixes line ends, key order and the 0/1 form of flags. Without
  // parameters or format settings there is no PRM_ or settings section. A new key in General or
  // ImageProc must be added here.
  EXPECT_EQ(ReadFileBytes(dir / "a.bps"),
            "[General]\r\nDescription=\r\nSaveFormat=0\r\nOutFolder=<SrcFolder>\r\n"
            "RenFilename=\r\nRename=0\r\nAskOverwrite=1\r\nKeepDateTime=1\r\nOutputAction=0\r\n"
            "DeleteSources=0\r\nAutoOrient=1\r\nStripGPS=0\r\nDateSource=0\r\n[ImageProc]"
            "\r\nRotate=0\r\nRotateidx=0\r\nBC=0\r\nBCidx=1\r\nColor=0\r\n"
            "Coloridx=2\r\nText=0\r\nTextidx=3\r\nWaterMark=0\r\nWaterMarkidx=4\r\nResize=0\r\n"
            "Resizeidx=5\r\nCanvas=0\r\nCanvasidx=6\r\nCrop=0\r\nCropidx=7\r\nShadow=0\r\n"
            "Shadowidx=8\r\nFilter=0\r\nFilteridx=9\r\n");
  TProcessor loaded;
  loaded.LoadPreset(dir / "a.bps");
  EXPECT_EQ(loaded, TProcessor());
}

TEST(PresetFile, SectionsFollowTheWritingOrder) {
  TTempDir dir;
  TProcessor processor = FullProcessor();
  processor.Procs.SetParamStr("Crop", "Width", "10");
  processor.SavePreset(dir / "a.bps");
  TIniFile ini(dir / "a.bps");
  // PRM_ sections come in table order, not running order: Rotate has priority 9 and Crop 2 here,
  // yet Rotate is written first. BC and Color have no parameters and get no section.
  EXPECT_EQ(ini.ReadSections(),
            (Names{"General", "ImageProc", "PRM_Rotate", "PRM_Text", "PRM_Resize", "PRM_Crop",
                   "JPEGSettings", "JP2KSettings", "TIFSettings", "BMPSettings", "PNGSettings",
                   "PCXSettings", "GIFSettings"}));
  EXPECT_EQ(ini.ReadSection("PRM_Resize"),
            (Names{"Width", "Height", "KeepRatio", "AutoCrop", "Filter"}));
  EXPECT_EQ(ini.ReadSection("General"),
            (Names{"Description", "SaveFormat", "OutFolder", "RenFilename", "Rename",
                   "AskOverwrite", "KeepDateTime", "OutputAction", "DeleteSources", "AutoOrient",
                   "StripGPS", "DateSource"}));
}

TEST(PresetFile, RotateSetterIsStoredWithTheBooleanForms) {
  TTempDir dir;
  TProcessor processor;
  // SetRotate also turns AskOverwrite off, which is why the check below finds 0 where a new
  // processor would write 1.
  processor.SetRotate(90);
  processor.SavePreset(dir / "a.bps");
  TIniFile ini(dir / "a.bps");
  EXPECT_EQ(ini.ReadSection("PRM_Rotate"), (Names{"Rotate", "Angle"}));
  // Flags have two forms in one file: parameters hold the word True or False, while General and
  // ImageProc hold 1 or 0.
  EXPECT_EQ(ini.ReadString("PRM_Rotate", "Rotate", ""), "True");
  EXPECT_EQ(ini.ReadString("PRM_Rotate", "Angle", ""), "90");
  EXPECT_EQ(ini.ReadString("General", "AskOverwrite", ""), "0");
  EXPECT_EQ(ini.ReadString("ImageProc", "Rotate", ""), "1");
}

TEST(PresetFile, EverySettingSurvivesARoundTrip) {
  TTempDir dir;
  TProcessor saved = FullProcessor();
  saved.SavePreset(dir / "a.bps");
  TProcessor loaded;
  loaded.LoadPreset(dir / "a.bps");
  EXPECT_EQ(loaded, saved);
  // Blanks and quotes that reading would drop are kept by the writer.
  EXPECT_EQ(loaded.Description, "Web pictures ");
  EXPECT_EQ(DecodeCommaText(loaded.Procs.GetParamStr("Text", "Text", "")),
            (Names{"Hello World", "2nd"}));
  EXPECT_EQ(DecodeCommaText(loaded.Procs.GetParamStr("Text", "Caption", "")),
            Names{"quoted as a whole"});
}

TEST(PresetFile, SavingOverAFileKeepsWhatTheProcessorDoesNotWrite) {
  TTempDir dir;
  fs::path file = dir / "a.bps";
  WriteFileBytes(file,
                 "; my preset\n[PRM_Crop]\nExtra = kept\n[General]\nSaveFormat=3\nOwn=1\n"
                 "[Unknown]\nx=y\n");
  TProcessor processor;
  processor.SavePreset(file);
  TIniFile ini(file);
  EXPECT_EQ(ini.ReadString("PRM_Crop", "Extra", ""), "kept");
  EXPECT_EQ(ini.ReadString("General", "SaveFormat", ""), "0");
  EXPECT_EQ(ini.ReadString("General", "Own", ""), "1");
  EXPECT_EQ(ini.ReadString("Unknown", "x", ""), "y");
  // The comment is 11 characters long, so 13 covers it and its line end, which the save turned
  // from a bare line feed into CR LF.
  EXPECT_EQ(ReadFileBytes(file).substr(0, 13), "; my preset\r\n");
  TProcessor loaded;
  loaded.LoadPreset(file);
  // A kept pair is not inert: the next load makes it a parameter of Crop, found here without
  // regard to letter case.
  EXPECT_EQ(loaded.Procs.GetParamStr("Crop", "extra", ""), "kept");
}

TEST(PresetFile, LoadingMergesIntoTheProcessor) {
  TTempDir dir;
  fs::path file = dir / "a.bps";
  WriteFileBytes(file,
                 "[ImageProc]\nRotate=1\nBCidx=7\n"
                 "[PRM_Rotate]\nangle=180\nHFlip=True\n"
                 "[JPEGSettings]\nQuality=50\n");
  TProcessor processor = FullProcessor();
  processor.Procs.Items[2].Enabled = true;
  processor.LoadPreset(file);

  TProcessor expected = FullProcessor();
  expected.Description = "";  // the one General key that does not keep its value
  // An absent enable key in ImageProc means disabled, whereas an absent priority key keeps the
  // value. Text and Resize are therefore switched off but stay at priorities 6 and 4.
  for (TImageProc& proc : expected.Procs.Items) proc.Enabled = false;
  expected.Procs.Items[0].Enabled = true;
  expected.Procs.Items[1].Priority = 7;
  expected.Procs.SetParamStr("Rotate", "Angle", "180");
  expected.Procs.SetParamStr("Rotate", "HFlip", "True");
  expected.JPEGSettings.SetStr("Quality", "50");
  EXPECT_EQ(processor, expected);
  EXPECT_EQ(processor.Procs.Items[0].Params.GetItem(1).Name, "Angle");  // spelling kept
}

TEST(PresetFile, MissingFileChangesNothing) {
  TTempDir dir;
  TProcessor processor = FullProcessor();
  // A missing file is not an error, and not the same as an empty one: even Description, which an
  // existing file without that key would clear, stays.
  processor.LoadPreset(dir / "none.bps");
  processor.LoadPreset(dir / "no folder" / "none.bps");
  EXPECT_EQ(processor, FullProcessor());
  EXPECT_FALSE(fs::exists(dir / "none.bps"));
}

struct TGeneralCase {
  const char* what;
  std::string lines;  // lines of section General
  int saveFormat;
  std::optional<bool> rename;  // none: keeps the value it had
  std::uint8_t outputAction;
};

class PresetFileGeneral : public testing::TestWithParam<TGeneralCase> {};

TEST_P(PresetFileGeneral, ReadsValuesValidForTheirType) {
  TTempDir dir;
  WriteFileBytes(dir / "a.bps", "[General]\r\n" + GetParam().lines);
  // Runs with both starting values, because a single one could not tell a kept value from one that
  // was reset to a fixed default.
  for (bool renameBefore : {false, true}) {
    TProcessor processor;
    processor.SaveFormat = 2;
    processor.Rename = renameBefore;
    processor.OutputAction = OutputRename;
    processor.LoadPreset(dir / "a.bps");
    EXPECT_EQ(processor.SaveFormat, GetParam().saveFormat) << GetParam().what;
    EXPECT_EQ(processor.Rename, GetParam().rename.value_or(renameBefore)) << GetParam().what;
    EXPECT_EQ(processor.OutputAction, GetParam().outputAction) << GetParam().what;
  }
}

// Integers are read in decimal or with 0x; a text that is no integer or does not fit the field
// leaves the old value. SaveFormat is not checked against the known formats, so 99 and -1 pass.
// OutputAction is a byte: 255 is taken, while -1 is refused and not wrapped round to 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetFileGeneral,
    testing::Values(
        TGeneralCase{"plain", "SaveFormat=4\r\nRename=1\r\nOutputAction=0\r\n", 4, true, 0},
        TGeneralCase{"nothing there", "", 2, std::nullopt, 1},
        TGeneralCase{"other integers are true", "Rename=-3\r\n", 2, true, 1},
        TGeneralCase{"hexadecimal", "SaveFormat=0x3\r\nRename=0x0\r\n", 3, false, 1},
        TGeneralCase{"SaveFormat above every output code is taken over", "SaveFormat=99\r\n", 99,
                     std::nullopt, 1},
        TGeneralCase{"negative SaveFormat is taken over", "SaveFormat=-1\r\n", -1, std::nullopt, 1},
        TGeneralCase{"words are not booleans", "Rename=True\r\n", 2, std::nullopt, 1},
        TGeneralCase{"fractions are not integers", "SaveFormat=12.5\r\nRename=1.0\r\n", 2,
                     std::nullopt, 1},
        TGeneralCase{"empty values", "SaveFormat=\r\nRename=\r\nOutputAction=\r\n", 2, std::nullopt,
                     1},
        TGeneralCase{"too large", "SaveFormat=99999999999999999999\r\nOutputAction=257\r\n", 2,
                     std::nullopt, 1},
        TGeneralCase{"negative OutputAction", "OutputAction=-1\r\n", 2, std::nullopt, 1},
        TGeneralCase{"largest OutputAction", "OutputAction=255\r\n", 2, std::nullopt, 255}),
    test::NameByWhat());

TEST(PresetFile, MissingImageProcKeysDisableButKeepPriority) {
  TTempDir dir;
  WriteFileBytes(dir / "a.bps", "[ImageProc]\r\nRotate=1\r\nText=abc\r\nTextidx=x\r\n");
  TProcessor processor;
  for (TImageProc& proc : processor.Procs.Items) proc.Enabled = true;
  // Differs from the table default 3, so a fall back to that default could not pass for a kept
  // value.
  processor.Procs.Items[3].Priority = 0;
  processor.LoadPreset(dir / "a.bps");
  EXPECT_TRUE(processor.Procs.Items[0].Enabled);
  EXPECT_FALSE(processor.Procs.Items[3].Enabled);  // "abc" is no integer: default false
  EXPECT_EQ(processor.Procs.Items[3].Priority, 0);
  for (int i = 1; i < 10; ++i) {
    EXPECT_FALSE(processor.Procs.Items[i].Enabled) << i;
    if (i != 3) {
      EXPECT_EQ(processor.Procs.Items[i].Priority, i);
    }
  }
}

TEST(PresetFile, HandWrittenQuotedTextLosesItsQuotes) {
  // An older writer stored one caption line with a blank as "a b"; reading drops the
  // enclosing quotes, so the blank then separates two lines.
  TTempDir dir;
  WriteFileBytes(dir / "a.bps", "[PRM_Text]\r\nText=\"Hello World\"\r\n");
  TProcessor processor;
  processor.LoadPreset(dir / "a.bps");
  std::string text = processor.Procs.GetParamStr("Text", "Text", "");
  EXPECT_EQ(text, "Hello World");
  EXPECT_EQ(DecodeCommaText(text), (Names{"Hello", "World"}));
}

TEST(PresetFile, JunkLoadsWhatItCan) {
  TTempDir dir;
  std::string binary;
  for (int b = 0; b < 256; ++b) binary += static_cast<char>(b);
  // Beyond the raw bytes, this holds a line without an equals sign, a repeated key, lines of a
  // mebibyte, a second General heading in capitals and a last line with no line end.
  std::string file = binary + "\n[General]\nno equals here\nSaveFormat=3\nSaveFormat=4\n" +
                     std::string(1 << 20, 'z') + "\n[GENERAL]\nRenFilename=second\n" +
                     "[PRM_Crop]\n" + binary + "\nWidth=" + std::string(1 << 20, '7') +
                     "\nHeight=10\n[ImageProc]\nCrop=1\nCropidx=3";
  WriteFileBytes(dir / "a.bps", file);
  TProcessor processor;
  processor.LoadPreset(dir / "a.bps");
  // Of the two SaveFormat lines the first one counts.
  EXPECT_EQ(processor.SaveFormat, 3);
  // RenFilename stands under the second heading, [GENERAL], and the value there is not picked up.
  EXPECT_EQ(processor.RenFilename, "");
  EXPECT_TRUE(processor.Procs.Items[7].Enabled);
  EXPECT_EQ(processor.Procs.Items[7].Priority, 3);
  EXPECT_EQ(processor.Procs.GetParamInt("Crop", "Height", 0), 10);
  // The digits do not fit an integer, so the caller's default comes back, while the text itself is
  // kept whole.
  EXPECT_EQ(processor.Procs.GetParamInt("Crop", "Width", -1), -1);
  EXPECT_EQ(processor.Procs.GetParamStr("Crop", "Width", "").size(), 1u << 20);
  // Saving it again keeps the junk and what was loaded.
  processor.SavePreset(dir / "a.bps");
  TProcessor reloaded;
  reloaded.LoadPreset(dir / "a.bps");
  EXPECT_EQ(reloaded, processor);
}

// --- File-system errors ----------------------------------------------------------------------

TEST(PresetFile, SaveErrorsReachTheCaller) {
  TTempDir dir;
  WriteFileBytes(dir / "plain file", "x");
  fs::create_directory(dir / "folder.bps");
  // The parent folder is missing, the parent is a file, or the target itself is a folder.
  // SavePreset does not create the missing folder.
  for (const fs::path& path :
       {dir / "missing" / "a.bps", dir / "plain file" / "a.bps", dir / "folder.bps"})
    EXPECT_THROW(FullProcessor().SavePreset(path), TError) << path;
  EXPECT_EQ(ReadFileBytes(dir / "plain file"), "x");
}

TEST(PresetFile, FailedSaveLeavesTheOldPresetIntact) {
  TTempDir dir;
  fs::create_directory(dir / "sub");
  TProcessor().SavePreset(dir / "sub" / "a.bps");
  const std::string before = ReadFileBytes(dir / "sub" / "a.bps");
  // A value the file cannot hold fails the save after half the keys were written.
  TProcessor processor = FullProcessor();
  // GIFSettings is the last section written, and a line break cannot be stored in a one-line
  // value, so the failure comes after the other sections were handled.
  processor.GIFSettings.SetStr("Comment", "two\nlines");
  EXPECT_THROW(processor.SavePreset(dir / "sub" / "a.bps"), TError);
  EXPECT_EQ(ReadFileBytes(dir / "sub" / "a.bps"), before);
  // One entry means that the failed save left no partial or temporary file beside the preset.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "sub"), fs::directory_iterator()), 1);
}

TEST(PresetFile, UnreadablePresetIsAnErrorNotAnEmptyRecipe) {
  TTempDir dir;
  // Something exists at this path but cannot be read as a file, unlike a missing preset, where
  // loading returns quietly.
  fs::create_directory(dir / "folder.bps");
  TProcessor processor = FullProcessor();
  EXPECT_THROW(processor.LoadPreset(dir / "folder.bps"), TError);
  EXPECT_EQ(processor, FullProcessor());
}

// The command line's --set gives what loading the same line from a preset file gives.
struct TSetValueCase {
  std::string what, section, key, value;
};

class PresetFileSetValue : public testing::TestWithParam<TSetValueCase> {};

TEST_P(PresetFileSetValue, GivesWhatLoadingTheSameLineGives) {
  const TSetValueCase& c = GetParam();
  TTempDir dir;
  FullProcessor().SavePreset(dir / "a.bps");
  // Changes one line in an otherwise complete preset. The temporary TIniFile is gone at the end of
  // the statement, before LoadPreset opens the file.
  TIniFile(dir / "a.bps").WriteString(c.section, c.key, c.value);
  TProcessor loaded = FullProcessor();
  loaded.LoadPreset(dir / "a.bps");
  TProcessor set = FullProcessor();
  set.SetPresetValue(c.section, c.key, c.value);
  EXPECT_EQ(set, loaded);
  // Guards the table: a case that repeats a value FullProcessor already has would satisfy the
  // check above without setting anything.
  EXPECT_NE(set, FullProcessor());
}

// Values must differ from FullProcessor's: SaveFormat goes from 5 to 3 or 4, Rotateidx from 9 to
// 4, Width from 800 to 640. Section and key names may differ in letter case, as general and width
// show.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetFileSetValue,
    testing::Values(TSetValueCase{"save_format", "General", "SaveFormat", "3"},
                    TSetValueCase{"hexadecimal", "general", "saveformat", "0x4"},
                    TSetValueCase{"flag", "General", "Rename", "0"},
                    TSetValueCase{"text", "General", "Description", "New"},
                    TSetValueCase{"byte", "General", "OutputAction", "0"},
                    TSetValueCase{"enable", "ImageProc", "Crop", "1"},
                    TSetValueCase{"disable", "ImageProc", "Rotate", "0"},
                    TSetValueCase{"priority", "ImageProc", "Rotateidx", "4"},
                    TSetValueCase{"existing_pair", "PRM_Resize", "width", "640"},
                    TSetValueCase{"new_pair", "PRM_Crop", "Width", "10"},
                    TSetValueCase{"position", "PRM_Text", "Position", "Top Left"},
                    TSetValueCase{"option", "JPEGSettings", "Quality", "95"},
                    TSetValueCase{"option_flag", "GIFSettings", "Interlaced", "True"},
                    TSetValueCase{"option_keyword", "TIFSettings", "Compression", "JPEG"}),
    test::NameByWhat());

// Stricter than loading, which keeps a foreign key and skips a bad value without complaint. Here a
// misspelt section or key, a fraction for a width, or a word where General wants an integer
// throws.
TEST(PresetFile, SetValueRefusedChangesNothing) {
  TProcessor processor = FullProcessor();
  EXPECT_THROW(processor.SetPresetValue("PRM_Rsize", "Width", "1"), TError);
  EXPECT_THROW(processor.SetPresetValue("PRM_Resize", "Widht", "1"), TError);
  EXPECT_THROW(processor.SetPresetValue("PRM_Resize", "Width", "1.5"), TError);
  EXPECT_THROW(processor.SetPresetValue("General", "Rename", "True"), TError);
  EXPECT_THROW(processor.SetPresetValue("JP2KSettings", "Rate", "1"), TError);
  EXPECT_EQ(processor, FullProcessor());
}

}  // namespace
}  // namespace tw
