/*
 * Checks the processor in memory, without image or preset files: its fixed tables, the defaults of
 * a new one, lookup of procedures and parameters, the one-procedure setters, and the order in
 * which enabled procedures run. Small helpers flatten parameters, enabled procedures and running
 * order into vectors, so a single comparison covers content, order and count. Cases address
 * procedures by their position in Items, which is the table order checked first, so a new or moved
 * table entry shifts those numbers.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/Processor.h"
#include "platform/Error.h"
#include "tests/support/ParamName.h"

namespace tw {
namespace {

using Names = std::vector<std::string>;

// Copies the parameters in stored order, so comparing two lists also checks the position of the
// pairs and finds duplicates or extras.
std::vector<TEffParam> Pairs(const TEffParams& params) {
  std::vector<TEffParam> pairs;
  for (int i = 0; i < params.Count(); ++i) pairs.push_back(params.GetItem(i));
  return pairs;
}

Names EnabledNames(const TProcessor& processor) {
  Names names;
  for (const TImageProc& proc : processor.Procs.Items)
    if (proc.Enabled) names.push_back(proc.Name);
  return names;
}

Names Order(const TImageProcs& procs) {
  Names names;
  for (const TImageProc* proc : RunningOrder(procs)) names.push_back(proc->Name);
  return names;
}

// Table order. The position of a name here is its index in Items: Text is 3, WaterMark 4, Resize 5
// and Crop 7 in the tests below.
const Names AllNames{"Rotate", "BC",     "Color", "Text",   "WaterMark",
                     "Resize", "Canvas", "Crop",  "Shadow", "Filter"};

TEST(Processor, TablesHoldTheTenProceduresAndSevenFormats) {
  const Names captions{"Rotate&Flip", "Brightness&Contrast", "Adjust Color",  "Text",
                       "Watermark",   "Resize Image",        "Resize Canvas", "Crop",
                       "Shadow",      "Filter&Effects"};
  for (int i = 0; i < EffectCount; ++i) {
    EXPECT_EQ(Effects[i].Name, AllNames[i]);
    EXPECT_EQ(Effects[i].Caption, captions[i]);
    // The default priority is the table position, which makes new procedures run in table order
    // once they are enabled.
    EXPECT_EQ(Effects[i].Priority, i);
  }
  const Names exts{"", ".jpg", ".gif", ".bmp", ".tif", ".png", ".pcx"};
  const Names formatCaptions{"Use Original Format", "JPEG (*.jpg)", "GIF (*.gif)", "BMP (*.bmp)",
                             "TIFF (*.tif)",        "PNG (*.png)",  "PCX (*.pcx)"};
  for (int i = 0; i < 7; ++i) {
    // A format's code is also its index: 0 keeps the original format and has no extension, 5 is
    // PNG.
    EXPECT_EQ(OutFormats[i].Code, i);
    EXPECT_EQ(OutFormats[i].Ext, exts[i]);
    EXPECT_EQ(OutFormats[i].Caption, formatCaptions[i]);
  }
}

TEST(Processor, NewProcessorHasTheDefaults) {
  TProcessor processor;
  ASSERT_EQ(processor.Procs.Count(), 10);
  for (int i = 0; i < 10; ++i) {
    const TImageProc& proc = processor.Procs.Items[i];
    EXPECT_EQ(proc.Name, Effects[i].Name);
    EXPECT_EQ(proc.Caption, Effects[i].Caption);
    EXPECT_EQ(proc.Priority, i);
    EXPECT_FALSE(proc.Enabled);
    EXPECT_EQ(proc.Params.Count(), 0);
  }
  EXPECT_EQ(processor.Description, "");
  EXPECT_EQ(processor.SaveFormat, 0);
  EXPECT_EQ(processor.OutFolder, "<SrcFolder>");
  EXPECT_EQ(processor.RenFilename, "");
  EXPECT_FALSE(processor.Rename);
  EXPECT_TRUE(processor.AskOverwrite);
  EXPECT_TRUE(processor.KeepDateTime);
  EXPECT_EQ(processor.OutputAction, OutputCopy);
  for (const TEffParams* set :
       {&processor.JPEGSettings, &processor.JP2KSettings, &processor.GIFSettings,
        &processor.TIFSettings, &processor.PNGSettings, &processor.BMPSettings,
        &processor.PCXSettings})
    EXPECT_EQ(set->Count(), 0);
  EXPECT_TRUE(processor.Errors.empty());
  EXPECT_FALSE(processor.StopAll);
}

// Lookup needs the whole text in the right letter case and returns a pointer into Items, or
// nullptr. WaterMark and Watermark differ in one letter's case, and Rotate is a name but just the
// start of a caption.
TEST(Processor, ProceduresAreFoundByExactNameOrCaption) {
  TImageProcs procs;
  ASSERT_NE(procs.FindByName("WaterMark"), nullptr);
  EXPECT_EQ(procs.FindByName("WaterMark"), &procs.Items[4]);
  EXPECT_EQ(procs.FindByName("watermark"), nullptr);
  EXPECT_EQ(procs.FindByName("Watermark"), nullptr);  // that is the caption
  EXPECT_EQ(procs.FindByCaption("Watermark"), &procs.Items[4]);
  EXPECT_EQ(procs.FindByCaption("Rotate&Flip"), &procs.Items[0]);
  EXPECT_EQ(procs.FindByCaption("rotate&flip"), nullptr);
  EXPECT_EQ(procs.FindByCaption("Rotate"), nullptr);
}

TEST(Processor, ParameterAccessGoesToTheNamedProcedure) {
  TImageProcs procs;
  procs.SetParamStr("Text", "Font", "DejaVu Sans");
  procs.SetParamBool("Crop", "Center", true);
  // Parameter names ignore letter case, unlike procedure names: what was written as Font is found
  // as font and FONT.
  EXPECT_EQ(procs.Items[3].Params.GetStr("font", ""), "DejaVu Sans");
  EXPECT_EQ(procs.GetParamStr("Text", "FONT", ""), "DejaVu Sans");
  EXPECT_TRUE(procs.GetParamBool("Crop", "center", false));
  EXPECT_EQ(procs.GetParamInt("Crop", "Width", 640), 640);
  // Reading Width above returned the default 640 without storing it, so Center is still the sole
  // parameter.
  EXPECT_EQ(procs.Items[7].Params.Count(), 1);
  // Font was set for Text. Parameters are kept per procedure, so Shadow answers with the default.
  EXPECT_EQ(procs.GetParamStr("Shadow", "Font", "none"), "none");
}

// A wrong procedure name throws on reading as well as writing, whereas a missing parameter of a
// known procedure yields the default.
TEST(Processor, UnknownProcedureNameIsAnError) {
  TImageProcs procs;
  EXPECT_THROW(procs.SetParamStr("rotate", "Angle", "90"), TError);
  EXPECT_THROW(procs.GetParamInt("Nothing", "Angle", 0), TError);
  EXPECT_EQ(procs, TImageProcs());
}

struct TFloatCase {
  double value;
  std::string text;
};

class ProcessorSetParamFloat : public testing::TestWithParam<TFloatCase> {};

TEST_P(ProcessorSetParamFloat, WritesGeneralNumberText) {
  TImageProcs procs;
  procs.SetParamFloat("Resize", "Width", GetParam().value);
  EXPECT_EQ(procs.GetParamStr("Resize", "Width", ""), GetParam().text);
}

// These values come out with up to 15 significant digits and no trailing zeros or exponent: 1/3
// gives fifteen threes, and 666666.666666667 has six digits before the point and nine after. Whole
// numbers lose the decimal point, so 5.0 becomes 5.
INSTANTIATE_TEST_SUITE_P(Cases, ProcessorSetParamFloat,
                         testing::Values(TFloatCase{5.0, "5"}, TFloatCase{270.0, "270"},
                                         TFloatCase{0, "0"}, TFloatCase{-35, "-35"},
                                         TFloatCase{16777215, "16777215"}, TFloatCase{0.5, "0.5"},
                                         TFloatCase{-2.25, "-2.25"},
                                         TFloatCase{1.0 / 3, "0.333333333333333"},
                                         TFloatCase{123456789012345, "123456789012345"},
                                         TFloatCase{2.0 / 3 * 1e6, "666666.666666667"}),
                         [](const auto& info) {
                           // GoogleTest wants just letters, digits and underscores in a test name,
                           // so texts such as -2.25 cannot be used directly.
                           return test::ParamName(info.index, info.param.text);
                         });

// --- One-procedure setters -----------------------------------------------------------------

struct TSetterCase {
  const char* what;
  std::function<void(TProcessor&)> set;
  std::string proc;
  std::vector<TEffParam> pairs;
  // A new processor starts with true, so false here means that the setter switched the question
  // off.
  bool askOverwrite;
};

class ProcessorSetter : public testing::TestWithParam<TSetterCase> {};

TEST_P(ProcessorSetter, EnablesOneProcedureAndWritesItsParameters) {
  TProcessor processor;
  GetParam().set(processor);
  EXPECT_EQ(EnabledNames(processor), Names{GetParam().proc});
  // The lookup result is used directly, so proc has to be an exact table name, not a caption.
  EXPECT_EQ(Pairs(processor.Procs.FindByName(GetParam().proc)->Params), GetParam().pairs);
  EXPECT_EQ(processor.AskOverwrite, GetParam().askOverwrite);
  for (const TImageProc& proc : processor.Procs.Items)
    if (proc.Name != GetParam().proc) {
      EXPECT_EQ(proc.Params.Count(), 0) << proc.Name;
    }
}

// Setters that share a procedure write different pairs: SetRotate and SetFlip both go to Rotate,
// SetBC and the two automatic ones to BC. SetResize adds Filter 5 on its own. Rotating, flipping
// and the automatic corrections turn AskOverwrite off; the setters that take amounts or a size
// leave it true.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessorSetter,
    testing::Values(TSetterCase{"rotate",
                                [](TProcessor& p) { p.SetRotate(90); },
                                "Rotate",
                                {{"Rotate", "True"}, {"Angle", "90"}},
                                false},
                    TSetterCase{"rotate left",
                                [](TProcessor& p) { p.SetRotate(270); },
                                "Rotate",
                                {{"Rotate", "True"}, {"Angle", "270"}},
                                false},
                    TSetterCase{"flip",
                                [](TProcessor& p) { p.SetFlip(true, false); },
                                "Rotate",
                                {{"HFlip", "True"}, {"VFlip", "False"}},
                                false},
                    TSetterCase{"auto level",
                                [](TProcessor& p) { p.SetAutoLevel(); },
                                "BC",
                                {{"AutoLevel", "True"}},
                                false},
                    TSetterCase{"auto contrast",
                                [](TProcessor& p) { p.SetAutoContrast(); },
                                "BC",
                                {{"AutoContrast", "True"}},
                                false},
                    TSetterCase{"brightness",
                                [](TProcessor& p) { p.SetBC(-20, 35); },
                                "BC",
                                {{"Brightness", "-20"}, {"Contrast", "35"}},
                                true},
                    TSetterCase{"hsl",
                                [](TProcessor& p) { p.SetHSL(10, -5, 0); },
                                "Color",
                                {{"Hue", "10"}, {"Saturation", "-5"}, {"Lightness", "0"}},
                                true},
                    TSetterCase{"rgb",
                                [](TProcessor& p) { p.SetRGB(1, 2, 3); },
                                "Color",
                                {{"Red", "1"}, {"Green", "2"}, {"Blue", "3"}},
                                true},
                    TSetterCase{"resize",
                                [](TProcessor& p) { p.SetResize(800, 600, true, false); },
                                "Resize",
                                {{"Width", "800"},
                                 {"Height", "600"},
                                 {"KeepRatio", "True"},
                                 {"AutoCrop", "False"},
                                 {"Filter", "5"}},
                                true}),
    test::NameByWhat());

TEST(Processor, SettersUpdateALoadedProcessorInPlace) {
  TProcessor processor;
  // SetResize finds this pair despite the lower-case name and changes its value to 5, but keeps
  // its place and spelling.
  processor.Procs.SetParamStr("Resize", "filter", "0");
  processor.Procs.SetParamStr("Resize", "Extra", "x");
  processor.SetResize(1024, 768, false, true);
  // The second call must overwrite, not append: Width goes from 1024 to 640 and KeepRatio from
  // False to True, and the list stays at six pairs. Extra, which SetResize does not write, is left
  // alone.
  processor.SetResize(640, 480, true, true);
  EXPECT_EQ(Pairs(processor.Procs.Items[5].Params), (std::vector<TEffParam>{{"filter", "5"},
                                                                            {"Extra", "x"},
                                                                            {"Width", "640"},
                                                                            {"Height", "480"},
                                                                            {"KeepRatio", "True"},
                                                                            {"AutoCrop", "True"}}));
}

// --- Running order ---------------------------------------------------------------------------

TEST(Processor, RunningOrderSkipsDisabledProcedures) {
  TImageProcs procs;
  EXPECT_EQ(Order(procs), Names{});
  for (TImageProc& proc : procs.Items) proc.Enabled = true;
  EXPECT_EQ(Order(procs), AllNames);
  procs.Items[2].Enabled = false;
  EXPECT_EQ(Order(procs), (Names{"Rotate", "BC", "Text", "WaterMark", "Resize", "Canvas", "Crop",
                                 "Shadow", "Filter"}));
}

struct TOrderCase {
  const char* what;
  std::array<int, 10> priorities;  // in table order; all procedures enabled
  Names order;
};

class ProcessorRunningOrder : public testing::TestWithParam<TOrderCase> {};

TEST_P(ProcessorRunningOrder, SortsByPriorityThenTableOrder) {
  TImageProcs procs;
  for (int i = 0; i < 10; ++i) {
    // Enabled is set for all ten, so a procedure missing from the result was dropped because of
    // its priority.
    procs.Items[i].Enabled = true;
    procs.Items[i].Priority = GetParam().priorities[i];
  }
  EXPECT_EQ(Order(procs), GetParam().order) << GetParam().what;
}

// Equal priorities fall back to table order: with Canvas at 6 and Resize and Crop at 7, Canvas
// runs first, then Resize, then Crop. A priority outside 0 to 9 drops an enabled procedure; in the
// last case 0, 2, 4, 5 and 7 remain, giving Filter, Color, WaterMark, Resize, Crop. The smallest
// int is written as a subtraction because 2147483648 alone does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessorRunningOrder,
    testing::Values(TOrderCase{"reversed",
                               {9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
                               {"Filter", "Shadow", "Crop", "Canvas", "Resize", "WaterMark", "Text",
                                "Color", "BC", "Rotate"}},
                    TOrderCase{"Resize and Crop share a priority",
                               {0, 1, 2, 3, 4, 7, 6, 7, 8, 9},
                               {"Rotate", "BC", "Color", "Text", "WaterMark", "Canvas", "Resize",
                                "Crop", "Shadow", "Filter"}},
                    TOrderCase{"all the same",
                               {3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
                               {"Rotate", "BC", "Color", "Text", "WaterMark", "Resize", "Canvas",
                                "Crop", "Shadow", "Filter"}},
                    TOrderCase{"outside 0..9 never runs",
                               {-1, 10, 2, 1000, 4, 5, -2147483647 - 1, 7, 2147483647, 0},
                               {"Filter", "Color", "WaterMark", "Resize", "Crop"}}),
    test::NameByWhat());

}  // namespace
}  // namespace tw
