/*
 * Holds the parameter keys known at compile time, grouped by procedure or option set, with arrays
 * named All that list their addresses in the order of writing. Section constants join such an
 * array to a preset-file name and value form, and ParamSections adds the sections made from
 * procedure names at run time. Members left out of a declaration keep their TParamKey defaults:
 * Type Int, BoolRule GetBool, an open Range, and EditorRange equal to Range. A new key needs a
 * declaration and a place in All, whose stated size must match: too large a size leaves null
 * pointers at its end.
 */
#pragma once
// The parameter table: every key that a processor's parameter sets, its save-option sets
// and the General and ImageProc sections of its preset file hold, declared once. Effects,
// the one-procedure setters, the pipeline, the saver, preset files, the command line and
// the editor pages reach keys only through these declarations (ParamKey.h says what a
// declaration holds).
//
// Procedure keys are listed in the order the editor page writes them (but for Resize,
// whose page writes Filter after Height); ranges are what the editor and the boxes offer
// unless the effect gives more values a meaning (a resize side of -1, any rotation angle). Ranges
// bound what the command line accepts; the effects themselves test no ranges.
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "engine/ParamKey.h"

namespace tw {

// The marker at the start of OutFolder that stands for the source file's folder.
inline constexpr std::string_view SrcFolderToken = "<SrcFolder>";

namespace detail {
using T = TParamType;
// Both ends are accepted, so -100 and 100 pass and 101 does not. Keys that use it without an
// EditorRange offer the same span in the editor.
inline constexpr TParamRange Percent{-100, 100};
// Bounds the shifts of WaterMark, Shadow and Text. The Crop shifts do not use it and stay open.
inline constexpr TParamRange Offset{-2000, 2000};
// Keys named Opacity must write detail::Opacity for their Range: inside its own initialiser the
// plain name already means the key being declared, not these limits.
inline constexpr TParamRange Opacity{0, 100};
}  // namespace detail

// The nine placement names of the Text and WaterMark procedures, in the editor's order.
inline constexpr std::array<TParamChoice, 9> PositionChoices{{
    {"Center", "Center"},
    {"Top Left", "Top Left"},
    {"Top Center", "Top Center"},
    {"Top Right", "Top Right"},
    {"Left", "Left"},
    {"Right", "Right"},
    {"Bottom Left", "Bottom Left"},
    {"Bottom Center", "Bottom Center"},
    {"Bottom Right", "Bottom Right"},
}};

// ---- procedure Rotate ("Rotate&Flip")
namespace RotateKeys {
using namespace detail;
// The stored value is the clockwise angle, so the left turn by 90 degrees is kept as 360 - 90 =
// 270. The list only suggests, because Angle sets OpenChoices; 45 is accepted too.
inline constexpr std::array<TParamChoice, 4> AngleChoices{{
    {"0", "No Rotate"},
    {"90", "Rotate Right (90°)"},
    {"270", "Rotate Left (-90°)"},
    {"180", "Rotate 180°"},
}};
// The effect compares the text exactly, so "true" in small letters does not mirror, although the
// editor, reading with GetBool, shows the flag as set. WriteBool stores "True" or "False". The
// empty effect default is false under either rule.
inline constexpr TParamKey HFlip{.Name = "HFlip",
                                 .Type = T::Bool,
                                 .EffectDefault = "",
                                 .EditorDefault = "False",
                                 .BoolRule = TBoolRule::ExactlyTrue,
                                 .Help = "True mirrors left to right"};
// Independent of HFlip, and both may be set: mirroring in both directions amounts to a half turn.
// It is read by the same exact rule, so the letter case of a stored text matters here as well.
inline constexpr TParamKey VFlip{.Name = "VFlip",
                                 .Type = T::Bool,
                                 .EffectDefault = "",
                                 .EditorDefault = "False",
                                 .BoolRule = TBoolRule::ExactlyTrue,
                                 .Help = "True mirrors top to bottom"};
// Written by the editor as true exactly when a turn is chosen.
inline constexpr TParamKey Rotate{.Name = "Rotate",
                                  .Type = T::Bool,
                                  .EffectDefault = "",
                                  .EditorDefault = "False",
                                  .BoolRule = TBoolRule::ExactlyTrue,
                                  .Help = "True turns the picture by Angle"};
// Clockwise degrees; the lossless JPEG road turns 90, 180 and 270.
inline constexpr TParamKey Angle{
    .Name = "Angle",
    .EffectDefault = "0",
    .EditorDefault = "0",
    .Choices = AngleChoices,
    .OpenChoices = true,
    .Help =
        "clockwise degrees; 90, 180 and 270 turn JPEG files losslessly, other angles turn freely"};
// Rotate comes before Angle and is a switch of its own: a set that holds Angle 90 but no Rotate
// reads the flag as false, so writing an angle alone asks for no turn.
inline constexpr std::array<const TParamKey*, 4> All{&HFlip, &VFlip, &Rotate, &Angle};
}  // namespace RotateKeys

// ---- procedure Resize ("Resize Image")
namespace ResizeKeys {
using namespace detail;
// The resample filter codes 0 to 11.
inline constexpr std::array<TParamChoice, 12> FilterChoices{{
    {"0", "None"},
    {"1", "Triangle"},
    {"2", "Hermite"},
    {"3", "Bell"},
    {"4", "BSpline"},
    {"5", "Lanczos3"},
    {"6", "Mitchell"},
    {"7", "Nearest"},
    {"8", "Linear"},
    {"9", "FastLinear"},
    {"10", "Bilinear"},
    {"11", "Bicubic"},
}};
// 0 keeps that side, -1 derives it from the other side.
inline constexpr TParamKey Width{
    .Name = "Width",
    .EffectDefault = "0",
    .EditorDefault = "1024",
    .Range = {-1, TParamRange{}.Max},
    .EditorRange = {0, 10000},
    .Help = "target width in pixels; 0 keeps the width, -1 derives it from Height"};
// A missing key means 0 to the effect, while the editor shows 768; Width has the same split with
// 1024. The value -1 lies inside Range but outside EditorRange, so it can be given on the command
// line and not picked in the editor's control. TParamRange{}.Max is the largest int, which leaves
// the upper side open.
inline constexpr TParamKey Height{
    .Name = "Height",
    .EffectDefault = "0",
    .EditorDefault = "768",
    .Range = {-1, TParamRange{}.Max},
    .EditorRange = {0, 10000},
    .Help = "target height in pixels; 0 keeps the height, -1 derives it from Width"};
// The two defaults are opposite. A set without this key stretches for the effect, yet the editor
// shows the box ticked, so code that builds a set by hand should write the key and not count on
// what the page shows.
inline constexpr TParamKey KeepRatio{
    .Name = "KeepRatio",
    .Type = T::Bool,
    .EffectDefault = "False",
    .EditorDefault = "True",
    .Help =
        "True keeps the proportions: the picture fits inside Width x Height (without it, Width "
        "alone stretches the picture)"};
// Has a meaning only together with KeepRatio, whose effect default is False. A set that turns this
// on must therefore also hold KeepRatio as True. For a box of 1024 x 768 the result is then
// exactly that size, where KeepRatio alone may leave one side shorter.
inline constexpr TParamKey AutoCrop{
    .Name = "AutoCrop",
    .Type = T::Bool,
    .EffectDefault = "False",
    .EditorDefault = "False",
    .Help = "with KeepRatio: fill Width x Height exactly and cut off the overflow, centred"};
// Choices decides what is accepted, since OpenChoices is not set; Range repeats the same limits,
// codes 0 to 11, and has to be kept in step when a filter is added. A missing key gives the effect
// code 0, while the editor starts at 5.
inline constexpr TParamKey Filter{
    .Name = "Filter",
    .EffectDefault = "0",
    .EditorDefault = "5",
    .Range = {0, 11},
    .Choices = FilterChoices,
    .Help = "resampling filter; Lanczos3 (5) is sharp, None (0) the resampler's own choice"};
// The scaled decode depends on the running order, so the priority keys of section ImageProc can
// switch it off without any change here. For a result 1000 pixels wide the decoder may go down to
// 2000 pixels and no lower, which leaves the resampler at least a factor of two to work with.
inline constexpr TParamKey FastDecode{
    .Name = "FastDecode",
    .Type = T::Bool,
    .EffectDefault = "False",
    .EditorDefault = "False",
    .Help =
        "True decodes a JPEG source at a reduced scale, down to twice the result, when "
        "Resize runs first: not bit-exact, about 2x faster on large shrinks"};
// The filter the one-procedure setter writes: Lanczos3.
inline constexpr int SetterFilter = 5;
// KeepRatio and AutoCrop stand before Filter here, which is the difference from the editor page's
// own order. The order affects how a section is written; lookups go by name.
inline constexpr std::array<const TParamKey*, 6> All{&Width,    &Height, &KeepRatio,
                                                     &AutoCrop, &Filter, &FastDecode};
}  // namespace ResizeKeys

// ---- procedure BC ("Brightness&Contrast")
namespace BCKeys {
using namespace detail;
// Zero is the neutral value and both defaults are 0, so a missing key and an untouched control
// mean the same. The number may be negative, which darkens.
inline constexpr TParamKey Brightness{.Name = "Brightness",
                                      .EffectDefault = "0",
                                      .EditorDefault = "0",
                                      .Range = Percent,
                                      .Help = "brightness added, in percent"};
// Signed like Brightness: a negative value lowers the contrast and 0 leaves it. Range limits what
// is accepted from outside, not what a set can hold, so a value put in by WriteInt is not checked
// against it.
inline constexpr TParamKey Contrast{.Name = "Contrast",
                                    .EffectDefault = "0",
                                    .EditorDefault = "0",
                                    .Range = Percent,
                                    .Help = "contrast change, in percent"};
// One common stretch keeps the relation between the channels. If red spans 50 to 200 and green 20
// to 120, the common span is 20 to 200, and neither channel need reach both ends by itself.
inline constexpr TParamKey AutoContrast{.Name = "AutoContrast",
                                        .Type = T::Bool,
                                        .EffectDefault = "False",
                                        .EditorDefault = "False",
                                        .Help = "stretch all channels together to the full range"};
// Stretching the channels separately can shift the colour balance, which AutoContrast avoids. With
// red at 50 to 200 and green at 20 to 120, each is spread by its own factor, 255 / 150 = 1.7 and
// 255 / 100 = 2.55.
inline constexpr TParamKey AutoLevel{.Name = "AutoLevel",
                                     .Type = T::Bool,
                                     .EffectDefault = "False",
                                     .EditorDefault = "False",
                                     .Help = "stretch each colour channel on its own"};
inline constexpr std::array<const TParamKey*, 4> All{&Brightness, &Contrast, &AutoContrast,
                                                     &AutoLevel};
}  // namespace BCKeys

// ---- procedure Color ("Adjust Color")
namespace ColorKeys {
using namespace detail;
// The three channel offsets are separate keys with a default of 0, so a set that names only Red
// moves that channel and leaves green and blue without an offset.
inline constexpr TParamKey Red{.Name = "Red",
                               .EffectDefault = "0",
                               .EditorDefault = "0",
                               .Range = Percent,
                               .Help = "offset added to the red channel, in percent"};
// A negative offset takes green away, which pushes the picture towards magenta, the complement of
// green.
inline constexpr TParamKey Green{.Name = "Green",
                                 .EffectDefault = "0",
                                 .EditorDefault = "0",
                                 .Range = Percent,
                                 .Help = "offset added to the green channel, in percent"};
// A negative offset takes blue away, which pushes the picture towards yellow. As with the other
// channels, a missing key reads as 0 and adds nothing.
inline constexpr TParamKey Blue{.Name = "Blue",
                                .EffectDefault = "0",
                                .EditorDefault = "0",
                                .Range = Percent,
                                .Help = "offset added to the blue channel, in percent"};
// Ten times the gamma value; 0 means none.
inline constexpr TParamKey Gamma{.Name = "Gamma",
                                 .EffectDefault = "0",
                                 .EditorDefault = "10",
                                 .Range = {0, 100},
                                 .EditorRange = {1, 100},
                                 .Help = "ten times the gamma value (10 = 1.0); 0 applies none"};
// Counted in degrees although it borrows the Percent limits. The accepted span is thus -100 to 100
// degrees, less than a half turn in either direction.
inline constexpr TParamKey Hue{.Name = "Hue",
                               .EffectDefault = "0",
                               .EditorDefault = "0",
                               .Range = Percent,
                               .Help = "hue rotation in degrees"};
// The scale is signed around 0, which is also both defaults: positive values strengthen the
// colours, negative ones weaken them.
inline constexpr TParamKey Saturation{.Name = "Saturation",
                                      .EffectDefault = "0",
                                      .EditorDefault = "0",
                                      .Range = Percent,
                                      .Help = "saturation change, in percent"};
// Belongs to the Color procedure and is stored apart from Brightness in BC. A recipe may hold
// both, and each then acts when its own procedure runs.
inline constexpr TParamKey Lightness{.Name = "Lightness",
                                     .EffectDefault = "0",
                                     .EditorDefault = "0",
                                     .Range = Percent,
                                     .Help = "lightness push, in percent"};
// Only Gamma has two different defaults here, and both leave the picture as it is: 0 applies none,
// and the editor's 10 stands for 10 / 10 = 1.0, the identity curve. An empty set is therefore
// neutral for both readers.
inline constexpr std::array<const TParamKey*, 7> All{&Red, &Green,      &Blue,     &Gamma,
                                                     &Hue, &Saturation, &Lightness};
}  // namespace ColorKeys

// ---- procedure Filter ("Filter&Effects")
namespace FilterKeys {
using namespace detail;
// Ten times the blur radius shown to the user.
inline constexpr TParamKey Blur{.Name = "Blur",
                                .EffectDefault = "0",
                                .EditorDefault = "0",
                                .Range = {0, 100},
                                .Help = "ten times the blur radius (15 = 1.5); 0 blurs nothing"};
// The range has no negative half, so this key cannot ask for softening; that is what Blur is for.
// The limits equal Blur's, but the tenfold scale belongs to Blur.
inline constexpr TParamKey Sharpen{.Name = "Sharpen",
                                   .EffectDefault = "0",
                                   .EditorDefault = "0",
                                   .Range = {0, 100},
                                   .Help = "sharpening amount; 0 sharpens nothing"};
// Read by the GetBool rule, since BoolRule is left out: "TRUE" counts as set, but "1" does not.
// The 1 and 0 notation works only for keys declared with IniNumber.
inline constexpr TParamKey Grayscale{.Name = "Grayscale",
                                     .Type = T::Bool,
                                     .EffectDefault = "False",
                                     .EditorDefault = "False",
                                     .Help = "convert to gray"};
// Swaps light and dark as well as hue: in an 8-bit channel, inversion turns v into 255 - v, so 200
// becomes 55. Applying it twice gives back the original values.
inline constexpr TParamKey Negative{.Name = "Negative",
                                    .Type = T::Bool,
                                    .EffectDefault = "False",
                                    .EditorDefault = "False",
                                    .Help = "invert the colours"};
// Takes its light colour from BumpCol. Turning on this flag alone leaves that colour at the effect
// default, black, and not at the white the editor shows.
inline constexpr TParamKey BumpMap{.Name = "BumpMap",
                                   .Type = T::Bool,
                                   .EffectDefault = "False",
                                   .EditorDefault = "False",
                                   .Help = "bump mapping"};
// The number is red + 256 * green + 65536 * blue. The editor's 16777215 is 255 in each channel,
// white; the effect's 0 is black; 255 alone is pure red. Range stays open here, because ColorRange
// states the limits for keys of type Color.
inline constexpr TParamKey BumpCol{.Name = "BumpCol",
                                   .Type = T::Color,
                                   .EffectDefault = "0",
                                   .EditorDefault = "16777215",
                                   .Help = "light colour of the bump mapping"};
inline constexpr TParamKey Emboss{.Name = "Emboss",
                                  .Type = T::Bool,
                                  .EffectDefault = "False",
                                  .EditorDefault = "False",
                                  .Help = "emboss"};
// Needs MosaicSize beside it, as the flag carries no block size of its own and the effect default
// of that key is 0.
inline constexpr TParamKey Mosaic{.Name = "Mosaic",
                                  .Type = T::Bool,
                                  .EffectDefault = "False",
                                  .EditorDefault = "False",
                                  .Help = "mosaic of MosaicSize blocks"};
// When the key is missing the effect reads 0, not the 5 the editor shows. A setter that turns on
// Mosaic should write this key too. At 5, each block covers 5 x 5 = 25 pixels.
inline constexpr TParamKey MosaicSize{.Name = "MosaicSize",
                                      .EffectDefault = "0",
                                      .EditorDefault = "5",
                                      .Range = {0, 50},
                                      .Help = "block size of the mosaic in pixels"};
// Each switch stands directly before its setting, BumpMap before BumpCol and Mosaic before
// MosaicSize. Sections are written in this order.
inline constexpr std::array<const TParamKey*, 9> All{
    &Blur, &Sharpen, &Grayscale, &Negative, &BumpMap, &BumpCol, &Emboss, &Mosaic, &MosaicSize};
}  // namespace FilterKeys

// ---- procedure Crop
namespace CropKeys {
using namespace detail;
// True: cut the margins X1, Y1, X2, Y2; false: keep a centred Width x Height.
inline constexpr TParamKey Relative{
    .Name = "Relative",
    .Type = T::Bool,
    .EffectDefault = "False",
    .EditorDefault = "False",
    .Help = "True cuts the margins X1, Y1, X2, Y2; False keeps a centred Width x Height"};
// X1, Y1, X2 and Y2 are amounts to remove, not coordinates. In a picture 800 pixels wide, X1 = 100
// and X2 = 50 leave 800 - 100 - 50 = 650 columns. No Range is given, so the declaration itself
// does not keep the margins smaller than the picture.
inline constexpr TParamKey X1{.Name = "X1",
                              .EffectDefault = "0",
                              .EditorDefault = "0",
                              .Help = "margin cut from the left edge (Relative)"};
// Works with Y2 on the height as X1 does with X2 on the width. The four margins need not be equal,
// and a missing one cuts nothing from its side.
inline constexpr TParamKey Y1{.Name = "Y1",
                              .EffectDefault = "0",
                              .EditorDefault = "0",
                              .Help = "margin cut from the top edge (Relative)"};
// Counted inwards from the right edge: in a picture 800 pixels wide, 50 puts the cut at column
// 750. Treating it as the x coordinate of a corner would give a different rectangle.
inline constexpr TParamKey X2{.Name = "X2",
                              .EffectDefault = "0",
                              .EditorDefault = "0",
                              .Help = "margin cut from the right edge (Relative)"};
// Counted upwards from the bottom edge. In a picture 600 pixels high, Y1 = 20 and Y2 = 30 leave
// 550 rows.
inline constexpr TParamKey Y2{.Name = "Y2",
                              .EffectDefault = "0",
                              .EditorDefault = "0",
                              .Help = "margin cut from the bottom edge (Relative)"};
// Belongs to the mode a missing Relative selects, since that flag defaults to False. A set with
// only the margins filled in is therefore still read as a centred rectangle, with Width 0.
inline constexpr TParamKey Width{.Name = "Width",
                                 .EffectDefault = "0",
                                 .EditorDefault = "0",
                                 .Help = "width of the kept rectangle (not Relative)"};
// Together with Width this is the size of what remains, the opposite of the margins, which give
// what goes. A missing key reads as 0 for both readers.
inline constexpr TParamKey Height{.Name = "Height",
                                  .EffectDefault = "0",
                                  .EditorDefault = "0",
                                  .Help = "height of the kept rectangle (not Relative)"};
// Counted from the centred place. Keeping 600 of 800 columns leaves 100 on each side; a shift of
// 40 moves the rectangle to columns 140 to 740. Negative values move it left, and no limit ties
// the shift to the free margin.
inline constexpr TParamKey XOffset{
    .Name = "XOffset",
    .EffectDefault = "0",
    .EditorDefault = "0",
    .Help = "shift of the kept rectangle from the centre, to the right"};
// Positive is down, as image rows count from the top; a negative value moves the kept rectangle
// up. It applies in the same mode as XOffset, with Relative off.
inline constexpr TParamKey YOffset{
    .Name = "YOffset",
    .EffectDefault = "0",
    .EditorDefault = "0",
    .Help = "shift of the kept rectangle from the centre, downwards"};
// The mode flag comes first, then the margins used when it is True, then the size and shifts used
// when it is False. The keys of the unused mode may stay in the set.
inline constexpr std::array<const TParamKey*, 9> All{&Relative, &X1,     &Y1,      &X2,     &Y2,
                                                     &Width,    &Height, &XOffset, &YOffset};
}  // namespace CropKeys

// ---- procedure Canvas ("Resize Canvas")
namespace CanvasKeys {
using namespace detail;
// "Percent" exactly makes Width and Height percentages; any other text means pixels.
inline constexpr std::array<TParamChoice, 2> UnitChoices{{
    {"Pixel", "Pixel"},
    {"Percent", "Percent"},
}};
// The defaults are opposite, so a set without this key means something else to the effect than the
// page shows. For a picture 800 pixels wide and Width 100 in pixels, True gives 900 and False
// gives 100.
inline constexpr TParamKey Relative{.Name = "Relative",
                                    .Type = T::Bool,
                                    .EffectDefault = "False",
                                    .EditorDefault = "True",
                                    .Help = "True adds Width and Height to the current size"};
// The number cannot be read alone: Relative decides between a size and an amount, and Unit between
// pixels and percent. The editor's starting state, Relative with 0 in both directions, adds
// nothing.
inline constexpr TParamKey Width{.Name = "Width",
                                 .EffectDefault = "0",
                                 .EditorDefault = "0",
                                 .Help = "new canvas width, or the amount added (Relative)"};
// Reads Relative and Unit in the same way as Width, so one direction cannot be in pixels while the
// other is in percent. Negative numbers are accepted, as no Range is given.
inline constexpr TParamKey Height{.Name = "Height",
                                  .EffectDefault = "0",
                                  .EditorDefault = "0",
                                  .Help = "new canvas height, or the amount added (Relative)"};
// A missing key gives the effect an empty text, which counts as pixels just as "Pixel" does. From
// outside only the two listed texts are accepted, since OpenChoices is not set.
inline constexpr TParamKey Unit{
    .Name = "Unit",
    .Type = T::Text,
    .EffectDefault = "",
    .EditorDefault = "Pixel",
    .Choices = UnitChoices,
    .Help = "Percent (exactly) counts Width and Height in percent; anything else in pixels"};
// Must stay identical to the second value in UnitChoices. If the two drifted apart, picking
// Percent in the editor would store a text that counts as pixels.
inline constexpr std::string_view PercentUnit = "Percent";
// A missing key means 0, black, for the effect, while the editor shows 16777215, white. Write the
// colour whenever the canvas may grow.
inline constexpr TParamKey Color{.Name = "Color",
                                 .Type = T::Color,
                                 .EffectDefault = "0",
                                 .EditorDefault = "16777215",
                                 .Help = "colour of the added area"};
inline constexpr std::array<const TParamKey*, 5> All{&Relative, &Width, &Height, &Unit, &Color};
}  // namespace CanvasKeys

// ---- procedure WaterMark ("Watermark")
namespace WaterMarkKeys {
using namespace detail;
// Both defaults are empty, so no picture is named until the key is set. As a Text key without
// Choices it takes any text, and the declaration says nothing about whether the file exists.
inline constexpr TParamKey ImageFile{.Name = "ImageFile",
                                     .Type = T::Text,
                                     .EffectDefault = "",
                                     .EditorDefault = "",
                                     .Help = "the watermark picture's file"};
// Belongs to the watermark alone and is separate from the Shadow procedure, which has its own
// section, PRM_Shadow, and its own keys.
inline constexpr TParamKey Shadow{.Name = "Shadow",
                                  .Type = T::Bool,
                                  .EffectDefault = "False",
                                  .EditorDefault = "False",
                                  .Help = "soft shadow under the watermark"};
// Must be written for the watermark to appear: a set with only ImageFile reads 0 here, although
// the editor shows 100. The limits need the detail:: prefix because this key has the same name.
inline constexpr TParamKey Opacity{
    .Name = "Opacity",
    .EffectDefault = "0",
    .EditorDefault = "100",
    .Range = detail::Opacity,
    .Help = "watermark opacity in percent; 0 (the default when missing) shows nothing"};
// Zero means the exact place named by Position. At the right edge a negative shift moves the
// watermark into the picture, while at the left edge a positive one does.
inline constexpr TParamKey XOffset{.Name = "XOffset",
                                   .EffectDefault = "0",
                                   .EditorDefault = "0",
                                   .Range = Offset,
                                   .Help = "shift from Position, to the right"};
// The sign works the same way for every Position, so at the bottom a negative number moves the
// watermark up into the picture and at the top a positive one moves it down.
inline constexpr TParamKey YOffset{.Name = "YOffset",
                                   .EffectDefault = "0",
                                   .EditorDefault = "0",
                                   .Range = Offset,
                                   .Help = "shift from Position, downwards"};
// Stored as the English name, not as a list index, so the order of PositionChoices may change
// without altering saved files, while changing a Value would. A missing key gives the effect an
// empty text, which is none of the nine names.
inline constexpr TParamKey Position{.Name = "Position",
                                    .Type = T::Text,
                                    .EffectDefault = "",
                                    .EditorDefault = "Center",
                                    .Choices = PositionChoices,
                                    .Help = "where the watermark stands"};
inline constexpr std::array<const TParamKey*, 6> All{&ImageFile, &Shadow,  &Opacity,
                                                     &XOffset,   &YOffset, &Position};
}  // namespace WaterMarkKeys

// ---- procedure Shadow
namespace ShadowKeys {
using namespace detail;
// An empty set does not describe the shadow the page shows: the radius and both offsets read as 0
// for the effect, where the editor starts with 2 for each.
inline constexpr TParamKey Radius{.Name = "Radius",
                                  .EffectDefault = "0",
                                  .EditorDefault = "2",
                                  .Range = {0, 20},
                                  .Help = "blur radius of the shadow in pixels"};
// Negative values throw the shadow to the left. With 0 in both directions it lies straight behind
// the picture.
inline constexpr TParamKey XOffset{.Name = "XOffset",
                                   .EffectDefault = "0",
                                   .EditorDefault = "2",
                                   .Range = Offset,
                                   .Help = "shadow displacement to the right"};
// Negative values throw the shadow upwards. The editor's start of 2 right and 2 down corresponds
// to light from the top left.
inline constexpr TParamKey YOffset{.Name = "YOffset",
                                   .EffectDefault = "0",
                                   .EditorDefault = "2",
                                   .Range = Offset,
                                   .Help = "shadow displacement downwards"};
// Missing means black for the effect, while the editor shows white. Since the default of ShadowCol
// is black too, a set that lacks both keys has a black shadow on a black background.
inline constexpr TParamKey BckCol{.Name = "BckCol",
                                  .Type = T::Color,
                                  .EffectDefault = "0",
                                  .EditorDefault = "16777215",
                                  .Help = "background colour under and around the shadow"};
// Black for both readers, so unlike BckCol it can be left out without the effect and the editor
// disagreeing.
inline constexpr TParamKey ShadowCol{.Name = "ShadowCol",
                                     .Type = T::Color,
                                     .EffectDefault = "0",
                                     .EditorDefault = "0",
                                     .Help = "shadow colour"};
inline constexpr std::array<const TParamKey*, 5> All{&Radius, &XOffset, &YOffset, &BckCol,
                                                     &ShadowCol};
}  // namespace ShadowKeys

// ---- procedure Text
namespace TextKeys {
using namespace detail;
// Line alignment inside the box.
inline constexpr std::array<TParamChoice, 3> AlignmentChoices{{
    {"0", "Left"},
    {"1", "Right"},
    {"2", "Center"},
}};
// Moves the whole box, not the lines in it; Alignment places those. The limits are the same -2000
// to 2000 that WaterMark uses.
inline constexpr TParamKey XOffset{.Name = "XOffset",
                                   .EffectDefault = "0",
                                   .EditorDefault = "0",
                                   .Range = Offset,
                                   .Help = "shift of the text box from Position, to the right"};
// Added to the place that Position names. For a bottom placement a negative number lifts the box
// into the picture.
inline constexpr TParamKey YOffset{.Name = "YOffset",
                                   .EffectDefault = "0",
                                   .EditorDefault = "0",
                                   .Range = Offset,
                                   .Help = "shift of the text box from Position, downwards"};
// Use ReadLines and WriteLines for this key, since the stored text is encoded. The two lines Hello
// and New York, NY are stored as Hello,"New York, NY"; writing the second line raw would split it
// into several items.
inline constexpr TParamKey Text{
    .Name = "Text",
    .Type = T::CommaText,
    .EffectDefault = "",
    .EditorDefault = "",
    .Help = "the caption, one item per line in comma text: a line with blanks or commas is quoted"};
// The codes do not run from left to right: 1 is Right and 2 is Center. A missing key aligns left,
// while the editor starts centred.
inline constexpr TParamKey Alignment{.Name = "Alignment",
                                     .EffectDefault = "0",
                                     .EditorDefault = "2",
                                     .Range = {0, 2},
                                     .Choices = AlignmentChoices,
                                     .Help = "line alignment inside the box"};
// At most the first 31 characters are used.
inline constexpr TParamKey FontName{.Name = "FontName",
                                    .Type = T::Text,
                                    .EffectDefault = "",
                                    .EditorDefault = "Tahoma",
                                    .Help = "font family (at most 31 characters are used)"};
// The limit is also written out in the Help text of FontName, so both have to change together. A
// longer name is not refused by the declaration, only used in part.
inline constexpr std::size_t FontNameLength = 31;
// Uses the same number layout as the other colours, red in the lowest byte: 255 is red and
// 16711680, which is 255 * 65536, is blue. Both readers take a missing key as black.
inline constexpr TParamKey FontColor{.Name = "FontColor",
                                     .Type = T::Color,
                                     .EffectDefault = "0",
                                     .EditorDefault = "0",
                                     .Help = "text colour"};
// The font height: negative is the character height in pixels, positive the cell height.
inline constexpr TParamKey FontSize{
    .Name = "FontSize",
    .EffectDefault = "0",
    .EditorDefault = "16",
    .Help = "font height: negative is the character height in pixels, positive the cell height"};
// A set that holds only Text draws nothing, because this key and Width both read as 0 when
// missing. Code that builds a caption must write them along with the text.
inline constexpr TParamKey Opacity{
    .Name = "Opacity",
    .EffectDefault = "0",
    .EditorDefault = "100",
    .Range = detail::Opacity,
    .Help = "text opacity in percent; 0 (the default when missing) shows nothing"};
// The defaults differ: the effect draws no shadow when the key is missing, while the editor shows
// the box ticked. It is not connected to the Shadow procedure.
inline constexpr TParamKey Shadow{.Name = "Shadow",
                                  .Type = T::Bool,
                                  .EffectDefault = "False",
                                  .EditorDefault = "True",
                                  .Help = "soft shadow under the text"};
// Stored by the editor; the text is always drawn antialiased.
inline constexpr TParamKey AntiAlias{
    .Name = "AntiAlias",
    .Type = T::Bool,
    .EffectDefault = "True",
    .EditorDefault = "True",
    .Help = "stored by the editor; text is always drawn antialiased"};
// Places the box as a whole, after which XOffset and YOffset shift it. The effect default is an
// empty text and not Center, so write the key when the caption should be centred.
inline constexpr TParamKey Position{.Name = "Position",
                                    .Type = T::Text,
                                    .EffectDefault = "",
                                    .EditorDefault = "Center",
                                    .Choices = PositionChoices,
                                    .Help = "where the text box stands"};
// Top and Left are the sample object's place in the editor; the effect places by Position.
inline constexpr TParamKey Top{
    .Name = "Top",
    .EffectDefault = "0",
    .EditorDefault = "0",
    .Help = "stored by the editor (its sample's place); the caption is placed by Position"};
// Changing it does not move the caption in the result; use Position and XOffset for that. It is
// listed in All so that the value survives in the preset.
inline constexpr TParamKey Left{
    .Name = "Left",
    .EffectDefault = "0",
    .EditorDefault = "0",
    .Help = "stored by the editor (its sample's place); the caption is placed by Position"};
// The size of the text box in pixels.
inline constexpr TParamKey Width{
    .Name = "Width",
    .EffectDefault = "0",
    .EditorDefault = "300",
    .Range = {0, TParamRange{}.Max},
    .Help = "width of the text box in pixels; 0 (the default when missing) shows nothing"};
// A missing key gives a box of height 0, where the editor shows 30, so the key has to be written
// together with Width. For several lines the height must cover them all. Negative sizes are
// refused from outside, and the upper side is open.
inline constexpr TParamKey Height{
    .Name = "Height",
    .EffectDefault = "0",
    .EditorDefault = "30",
    .Range = {0, TParamRange{}.Max},
    .Help = "height of the text box in pixels; lines below it are cut"};
// AntiAlias, Top and Left are listed although they do not alter the drawing, because a key absent
// from this array would not be part of a section made from it.
inline constexpr std::array<const TParamKey*, 15> All{
    &XOffset, &YOffset,   &Text,     &Alignment, &FontName, &FontColor, &FontSize, &Opacity,
    &Shadow,  &AntiAlias, &Position, &Top,       &Left,     &Width,     &Height};
}  // namespace TextKeys

// ---- save options, one set per output format
namespace JpegOptionKeys {
using namespace detail;
// Starts at 1, so 0 is refused here, whereas the WebP and AVIF qualities accept it. The scales
// belong to their encoders, and the same number does not promise the same picture across formats.
inline constexpr TParamKey Quality{.Name = "Quality",
                                   .EffectDefault = "80",
                                   .EditorDefault = "80",
                                   .Range = {1, 100},
                                   .Help = "JPEG quality"};
// Changes the order in which the picture data is stored, so that a viewer can show a coarse
// version first. It is independent of Quality.
inline constexpr TParamKey Progressive{.Name = "Progressive",
                                       .Type = T::Bool,
                                       .EffectDefault = "False",
                                       .EditorDefault = "False",
                                       .Help = "write a progressive JPEG"};
// Fits the code tables to the picture, which takes an extra pass over the data but usually makes
// the file smaller. Huffman coding is lossless, so the decoded pixels do not change.
inline constexpr TParamKey Huffman{.Name = "Huffman",
                                   .Type = T::Bool,
                                   .EffectDefault = "False",
                                   .EditorDefault = "False",
                                   .Help = "optimise the Huffman tables"};
// Governs the metadata (EXIF, XMP, IPTC) of every output format.
inline constexpr TParamKey KeepEXIF{.Name = "KeepEXIF",
                                    .Type = T::Bool,
                                    .EffectDefault = "True",
                                    .EditorDefault = "True",
                                    .Help =
                                        "keep the photo's metadata (EXIF, XMP, IPTC, comment) "
                                        "in every output format; the colour profile always "
                                        "stays"};
// At 0 nothing is smoothed, and that is what a missing key means. Higher values give up detail
// before the quality setting comes into play.
inline constexpr TParamKey Smooth{.Name = "Smooth",
                                  .EffectDefault = "0",
                                  .EditorDefault = "0",
                                  .Range = {0, 100},
                                  .Help = "smoothing before compression"};
// KeepEXIF is listed only in this set although it counts for every output format. Code that saves
// another format therefore has to look into the JPEG options for it.
inline constexpr std::array<const TParamKey*, 5> All{&Quality, &Progressive, &Huffman, &KeepEXIF,
                                                     &Smooth};
}  // namespace JpegOptionKeys

namespace GifOptionKeys {
using namespace detail;
// Bits per pixel of the palette: 1 (2 colours) to 8 (256).
inline constexpr std::array<TParamChoice, 8> ColorBitChoices{{
    {"1", "B/W"},
    {"2", "4"},
    {"3", "8"},
    {"4", "16  "},
    {"5", "32"},
    {"6", "64"},
    {"7", "128"},
    {"8", "256"},
}};
// The palette has 2 to the power of the value colours: 5 gives 32, as the captions say. Range and
// Choices cover the same values 1 to 8 and must be changed together.
inline constexpr TParamKey ColorBit{
    .Name = "ColorBit",
    .EffectDefault = "8",
    .EditorDefault = "8",
    .Range = {1, 8},
    .Choices = ColorBitChoices,
    .Help = "bits per pixel of the palette: 1 (2 colours) to 8 (256)"};
// Stores the rows in four passes, so a partly loaded picture shows coarsely over its whole height.
// The pixels stay the same.
inline constexpr TParamKey Interlaced{.Name = "Interlaced",
                                      .Type = T::Bool,
                                      .EffectDefault = "False",
                                      .EditorDefault = "False",
                                      .Help = "write an interlaced GIF"};
inline constexpr std::array<const TParamKey*, 2> All{&ColorBit, &Interlaced};
}  // namespace GifOptionKeys

// BMP and PCX take the same two options, each format in its own set.
namespace PaletteOptionKeys {
using namespace detail;
// The value is the bit count and the caption the number of colours: 2 to the power of 24 is
// 16777216, shown as 16M. The blanks at the end of some captions are part of the displayed text
// only.
inline constexpr std::array<TParamChoice, 4> ColorBitChoices{{
    {"1", "B/W "},
    {"4", "16       "},
    {"8", "256  "},
    {"24", "16M"},
}};
inline constexpr std::array<TParamChoice, 2> CompressionChoices{{
    {"0", "None"},
    {"1", "RLE"},
}};
// Has no Range because the accepted values have gaps. Limits of 1 to 24 would let 5 or 16 through,
// whereas Choices admits just 1, 4, 8 and 24.
inline constexpr TParamKey ColorBit{.Name = "ColorBit",
                                    .EffectDefault = "24",
                                    .EditorDefault = "24",
                                    .Choices = ColorBitChoices,
                                    .Help = "bits per pixel"};
// A code and not a flag, although it has two values: it is stored as 0 or 1 and read with ReadInt.
// ReadBool would apply the GetBool rule and take "1" as false.
inline constexpr TParamKey Compression{.Name = "Compression",
                                       .EffectDefault = "0",
                                       .EditorDefault = "0",
                                       .Range = {0, 1},
                                       .Choices = CompressionChoices,
                                       .Help = "run-length compression"};
// One array serves both BmpOptions and PcxOptions, so a key added here appears in both sections.
inline constexpr std::array<const TParamKey*, 2> All{&ColorBit, &Compression};
}  // namespace PaletteOptionKeys

// PNG and TIFF take the same key, each format in its own set.
namespace AlphaOptionKeys {
using namespace detail;
// The WebP and AVIF sets list it as well, so a change of default here reaches four formats. Only
// the declaration is shared: each section keeps its own value, and turning it on for PNG does
// nothing for TIFF.
inline constexpr TParamKey KeepTransparency{
    .Name = "KeepTransparency",
    .Type = T::Bool,
    .EffectDefault = "False",
    .EditorDefault = "False",
    .Help = "write transparency as alpha instead of flattening it onto the background"};
}  // namespace AlphaOptionKeys

namespace TiffOptionKeys {
using namespace detail;
using AlphaOptionKeys::KeepTransparency;
// Matched exactly; any other text keeps the compression the loader recorded.
inline constexpr std::array<TParamChoice, 5> CompressionChoices{{
    {"Uncompressed", "Uncompressed"},
    {"JPEG", "JPEG"},
    {"LZW", "LZW"},
    {"Huffman", "Huffman"},
    {"RLE", "Packbits / RLE"},
}};
// A missing key means uncompressed, not the loader's compression; only a text that is present and
// matches no choice leads to that. From outside such a text is refused, since the list is closed.
// The stored value for Packbits is "RLE", not its caption.
inline constexpr TParamKey Compression{.Name = "Compression",
                                       .Type = T::Text,
                                       .EffectDefault = "Uncompressed",
                                       .EditorDefault = "Uncompressed",
                                       .Choices = CompressionChoices,
                                       .Help = "TIFF compression (matched exactly)"};
// The editor's slider sets it in steps of 10.
inline constexpr TParamKey JPEGQuality{.Name = "JPEGQuality",
                                       .EffectDefault = "80",
                                       .EditorDefault = "80",
                                       .Range = {1, 100},
                                       .EditorRange = {10, 100},
                                       .Help = "quality of JPEG compression"};
// JPEGQuality matters only when Compression is "JPEG"; it stays in the set for the other methods
// without effect on them.
inline constexpr std::array<const TParamKey*, 3> All{&Compression, &JPEGQuality, &KeepTransparency};
}  // namespace TiffOptionKeys

namespace PngOptionKeys {
using namespace detail;
using AlphaOptionKeys::KeepTransparency;
// Kept and edited, not used when saving: PNG output is 24-bit colour.
inline constexpr std::array<TParamChoice, 3> ColorBitChoices{{
    {"1", "B/W"},
    {"8", "256 "},
    {"24", "16M"},
}};
// The PNG row filter types.
inline constexpr std::array<TParamChoice, 3> FilterChoices{{
    {"0", "None"},
    {"1", "Sub"},
    {"2", "Paeth"},
}};
// Choices alone limits the value, as the three bit counts are not a continuous range. Setting 8 is
// accepted and stored but does not give a palette file.
inline constexpr TParamKey ColorBit{.Name = "ColorBit",
                                    .EffectDefault = "24",
                                    .EditorDefault = "24",
                                    .Choices = ColorBitChoices,
                                    .Help = "kept for the editor; PNG output is 24-bit colour"};
// PNG compression is lossless, so the level trades time against file size and never touches the
// pixels. A missing key means 7 for both readers.
inline constexpr TParamKey Compression{.Name = "Compression",
                                       .EffectDefault = "7",
                                       .EditorDefault = "7",
                                       .Range = {0, 9},
                                       .Help = "zlib level: 0 stores, 9 packs hardest"};
// These codes are the table's own: Paeth is 2 here but type 4 in the PNG standard, where 2 means
// Up. The number has to be translated before it reaches an encoder. Values outside the three
// choices are refused from outside.
inline constexpr TParamKey Filter{.Name = "Filter",
                                  .EffectDefault = "0",
                                  .EditorDefault = "0",
                                  .Range = {0, 2},
                                  .Choices = FilterChoices,
                                  .Help = "row filter"};
// Stores the picture in the seven passes of Adam7, which lets a viewer show it early but often
// makes the file larger. It does not change the pixels.
inline constexpr TParamKey Interlaced{.Name = "Interlaced",
                                      .Type = T::Bool,
                                      .EffectDefault = "False",
                                      .EditorDefault = "False",
                                      .Help = "write an interlaced PNG"};
// Written into the PNG's background chunk.
inline constexpr TParamKey BckCol{.Name = "BckCol",
                                  .Type = T::Color,
                                  .EffectDefault = "16777215",
                                  .EditorDefault = "16777215",
                                  .Help = "background colour written into the file"};
// BckCol is the only colour key in the table that a missing entry turns white; for the others the
// effect default is 0, black.
inline constexpr std::array<const TParamKey*, 6> All{&ColorBit,   &Compression, &Filter,
                                                     &Interlaced, &BckCol,      &KeepTransparency};
}  // namespace PngOptionKeys

namespace WebpOptionKeys {
using namespace detail;
using AlphaOptionKeys::KeepTransparency;
// The meaning depends on Lossless. With it False the number sets how much detail is kept; with it
// True the pixels are fixed, and a higher number only spends more time on a smaller file.
inline constexpr TParamKey Quality{.Name = "Quality",
                                   .EffectDefault = "80",
                                   .EditorDefault = "80",
                                   .Range = {0, 100},
                                   .Help = "0 smallest file, 100 best picture; lossless: effort"};
// Switches the role of Quality, so a set changed to lossless should have its Quality looked at
// again: 80 then no longer describes how the picture looks.
inline constexpr TParamKey Lossless{.Name = "Lossless",
                                    .Type = T::Bool,
                                    .EffectDefault = "False",
                                    .EditorDefault = "False",
                                    .Help = "True keeps every pixel exactly"};
// A higher number means more work here, the reverse of the AVIF Speed key, where a higher number
// means less.
inline constexpr TParamKey Method{.Name = "Method",
                                  .EffectDefault = "4",
                                  .EditorDefault = "4",
                                  .Range = {0, 6},
                                  .Help = "effort: 0 fastest, 6 smallest file"};
// KeepTransparency is the object declared in AlphaOptionKeys, brought in by the using declaration,
// so the address listed here is the same one that the PNG, TIFF and AVIF arrays hold.
inline constexpr std::array<const TParamKey*, 4> All{&Quality, &Lossless, &Method,
                                                     &KeepTransparency};
}  // namespace WebpOptionKeys

namespace AvifOptionKeys {
using namespace detail;
using AlphaOptionKeys::KeepTransparency;
// Chroma at half the width and height, or at full size.
inline constexpr std::array<TParamChoice, 2> SubsamplingChoices{{
    {"420", "4:2:0"},
    {"444", "4:4:4"},
}};
// Accepts 0, unlike the JPEG quality. The default of 60 is specific to this set, where JPEG and
// WebP start from 80.
inline constexpr TParamKey Quality{.Name = "Quality",
                                   .EffectDefault = "60",
                                   .EditorDefault = "60",
                                   .Range = {0, 100},
                                   .Help = "0 smallest file, 100 best picture"};
// Runs opposite to the WebP Method key: 0 is the slowest setting here and the fastest there, so a
// value must not be carried from one set to the other.
inline constexpr TParamKey Speed{.Name = "Speed",
                                 .EffectDefault = "6",
                                 .EditorDefault = "6",
                                 .Range = {0, 10},
                                 .Help = "encoder speed: 0 slowest and smallest, 10 fastest"};
// An Int key whose values are labels, not amounts, so Choices and no Range decides and 422 is
// refused. For a picture of 4000 x 3000, 420 stores colour at 2000 x 1500 and 444 at the full
// size.
inline constexpr TParamKey Subsampling{.Name = "Subsampling",
                                       .EffectDefault = "420",
                                       .EditorDefault = "420",
                                       .Choices = SubsamplingChoices,
                                       .Help = "colour resolution: 420 half, 444 full"};
// Speed and Subsampling exist only in this set, while Quality is a separate declaration from the
// WebP key of the same name, with its own default.
inline constexpr std::array<const TParamKey*, 4> All{&Quality, &Speed, &Subsampling,
                                                     &KeepTransparency};
}  // namespace AvifOptionKeys

// The option-set sections of preset files, in the order they are written. JP2KSettings
// is carried through preset files but declares no keys: no output format uses it.
inline constexpr TParamSection JpegOptions{"JPEGSettings", TSectionForm::ParamText,
                                           JpegOptionKeys::All};
// The section name is matched as text, ignoring letter case, and is spelled with one F. Looking
// for "TIFFSettings" finds nothing.
inline constexpr TParamSection TiffOptions{"TIFSettings", TSectionForm::ParamText,
                                           TiffOptionKeys::All};
// Has the same keys as PcxOptions, and the section name is what keeps the two sets of values
// apart.
inline constexpr TParamSection BmpOptions{"BMPSettings", TSectionForm::ParamText,
                                          PaletteOptionKeys::All};
// With the ParamText form, Interlaced and KeepTransparency are stored as "True" or "False", not as
// the 1 and 0 used in General.
inline constexpr TParamSection PngOptions{"PNGSettings", TSectionForm::ParamText,
                                          PngOptionKeys::All};
inline constexpr TParamSection PcxOptions{"PCXSettings", TSectionForm::ParamText,
                                          PaletteOptionKeys::All};
// The section refers to the key array by span and does not copy it. That holds because the arrays
// are constants that live as long as the program.
inline constexpr TParamSection GifOptions{"GIFSettings", TSectionForm::ParamText,
                                          GifOptionKeys::All};
inline constexpr TParamSection WebpOptions{"WEBPSettings", TSectionForm::ParamText,
                                           WebpOptionKeys::All};
// Declaring a set here is not enough to make it known: it must also be added to the list in the
// TBuiltSections constructor, whose order decides where the section stands in ParamSections.
inline constexpr TParamSection AvifOptions{"AVIFSettings", TSectionForm::ParamText,
                                           AvifOptionKeys::All};
// Only a name, with no TParamSection behind it: FindParamSection returns null for it and
// ParamSection throws, so code that carries this section through has to handle the name itself.
inline constexpr std::string_view Jp2kOptionsName = "JP2KSettings";

// ---- section General of preset files: the processor's output settings
namespace GeneralKeys {
using namespace detail;
inline constexpr std::array<TParamChoice, 2> OutputActionChoices{{
    {"0", "Copy"},
    {"1", "Rename"},
}};
// Free text kept exactly as set. Although the section has the IniValues form, that form concerns
// flags and whole numbers and leaves text alone.
inline constexpr TParamKey Description{.Name = "Description",
                                       .Type = T::Text,
                                       .EffectDefault = "",
                                       .EditorDefault = "",
                                       .Help = "the recipe's description, shown by the editor"};
// 0 and the SaveFormat codes of the format table's output rows.
TParamRange SaveFormatCodes();
// A row of OutFormats.
inline constexpr TParamKey SaveFormat{.Name = "SaveFormat",
                                      .EffectDefault = "0",
                                      .EditorDefault = "0",
                                      .RangeFromTable = SaveFormatCodes,
                                      .Help = "output format: 0 keeps the source's format"};
// An absolute folder, or SrcFolderToken followed by an optional relative path.
inline constexpr TParamKey OutFolder{.Name = "OutFolder",
                                     .Type = T::Text,
                                     .EffectDefault = SrcFolderToken,
                                     .EditorDefault = SrcFolderToken,
                                     .Help =
                                         "output folder: an absolute folder, or <SrcFolder> (the "
                                         "source's folder) followed by a relative path"};
// Letter case matters in the tokens: /h is the hour and /H the height, /m the month and /n the
// minute. For photo.jpg with a result of 800 x 600, /F_/Wx/H gives photo_800x600. The key has no
// effect while Rename is 0.
inline constexpr TParamKey RenFilename{
    .Name = "RenFilename",
    .Type = T::Text,
    .EffectDefault = "",
    .EditorDefault = "",
    .Help =
        "new name without extension when Rename is 1: /F base name, /y /m /d /h /n /s date and "
        "time, /W /H result size"};
// Not to be confused with OutputAction 1, which also has the caption Rename: this flag picks the
// name of the result, the other one removes the source. Either can be set without the other.
inline constexpr TParamKey Rename{.Name = "Rename",
                                  .Type = T::Bool,
                                  .EffectDefault = "0",
                                  .EditorDefault = "0",
                                  .BoolRule = TBoolRule::IniNumber,
                                  .Help = "1 names the result by RenFilename"};
// A missing key counts as 1, so a preset without this line still asks before replacing a file.
inline constexpr TParamKey AskOverwrite{.Name = "AskOverwrite",
                                        .Type = T::Bool,
                                        .EffectDefault = "1",
                                        .EditorDefault = "1",
                                        .BoolRule = TBoolRule::IniNumber,
                                        .Help = "1 asks before replacing an existing file"};
// On when the key is missing. Which date is given is settled by DateSource: with 1 there it can be
// the capture time instead of the file's own.
inline constexpr TParamKey KeepDateTime{.Name = "KeepDateTime",
                                        .Type = T::Bool,
                                        .EffectDefault = "1",
                                        .EditorDefault = "1",
                                        .BoolRule = TBoolRule::IniNumber,
                                        .Help = "1 gives the result the source's file date"};
// With 0 the source stays. With 1 it goes to the trash, or is deleted when DeleteSources is 1 as
// well. When the result has the source's own name nothing is removed, as that would take away the
// result.
inline constexpr TParamKey OutputAction{
    .Name = "OutputAction",
    .EffectDefault = "0",
    .EditorDefault = "0",
    .Range = {0, 1},
    .Choices = OutputActionChoices,
    .Help =
        "1 (Rename) removes the source once the result is written under another name (to the trash "
        "unless DeleteSources is 1)"};
// 0 sends the originals that OutputAction 1 removes to the trash, 1 deletes them.
inline constexpr TParamKey DeleteSources{
    .Name = "DeleteSources",
    .Type = T::Bool,
    .EffectDefault = "0",
    .EditorDefault = "0",
    .BoolRule = TBoolRule::IniNumber,
    .Help = "1 deletes the originals that OutputAction 1 removes; 0 moves them to the trash"};
// Photos are turned upright from their EXIF Orientation before any procedure runs.
inline constexpr TParamKey AutoOrient{
    .Name = "AutoOrient",
    .Type = T::Bool,
    .EffectDefault = "1",
    .EditorDefault = "1",
    .BoolRule = TBoolRule::IniNumber,
    .Help =
        "1 turns photos upright from their EXIF orientation (written as 1); 0 keeps the "
        "stored pixels and orientation"};
// Matters when metadata is kept, that is with KeepEXIF on in the JPEG options; it then removes the
// position and leaves the rest. It is off when missing, so the position stays unless the preset
// says otherwise.
inline constexpr TParamKey StripGPS{
    .Name = "StripGPS",
    .Type = T::Bool,
    .EffectDefault = "0",
    .EditorDefault = "0",
    .BoolRule = TBoolRule::IniNumber,
    .Help = "1 leaves the GPS position out of the result's metadata (EXIF and XMP)"};
inline constexpr std::array<TParamChoice, 2> DateSourceChoices{{
    {"0", "File time"},
    {"1", "Capture time"},
}};
// Photos without a capture time fall back to the file's time, so one batch with 1 may mix both
// kinds of date. The key changes nothing when KeepDateTime is 0 and the new name holds no date
// token.
inline constexpr TParamKey DateSource{
    .Name = "DateSource",
    .EffectDefault = "0",
    .EditorDefault = "0",
    .Range = {0, 1},
    .Choices = DateSourceChoices,
    .Help =
        "date of the rename tokens and of KeepDateTime: 0 the source file's time, 1 the "
        "photo's capture time (EXIF DateTimeOriginal, else the file's time)"};
// DeleteSources follows OutputAction, on which it depends. SaveFormat differs from the other keys
// in that its limits come from SaveFormatCodes at run time, so they must be read with
// AcceptedRange and not from Range.
inline constexpr std::array<const TParamKey*, 12> All{
    &Description,  &SaveFormat,   &OutFolder,     &RenFilename, &Rename,   &AskOverwrite,
    &KeepDateTime, &OutputAction, &DeleteSources, &AutoOrient,  &StripGPS, &DateSource};
}  // namespace GeneralKeys

// Has to stay first in ParamSections: ImageProcSection takes element 1 and ProcedureSection starts
// counting at element 2. Its IniValues form is why the flags above use IniNumber and defaults of
// "1" and "0".
inline constexpr TParamSection GeneralSection{"General", TSectionForm::IniValues, GeneralKeys::All};

// The section of a procedure's parameters is "PRM_" + its name; section ImageProc holds,
// per procedure, the key Name (on or off, 1/0) and Name + "idx" (its priority 0 to 9).
inline constexpr std::string_view ParamSectionPrefix = "PRM_";
// Appended without a separator, so procedure Resize has the switch Resize and the priority
// Resizeidx, both in section ImageProc.
inline constexpr std::string_view PrioritySuffix = "idx";
// This section has a name here but no constant of its own, because its keys are generated from the
// effect table when the section list is first built.
inline constexpr std::string_view ImageProcName = "ImageProc";

// Every section with declared keys, in the order a preset file is written: General,
// ImageProc, the ten procedures' sections in table order, the option sets.
std::span<const TParamSection> ParamSections();
// The section of that name, ignoring letter case, or null.
const TParamSection* FindParamSection(std::string_view name);
// The same, or TError "unknown section S (sections: General, ImageProc, ...)".
const TParamSection& ParamSection(std::string_view name);
// The parameter section of a procedure ("Rotate" ... "Filter", matched exactly).
const TParamSection& ProcedureSection(std::string_view procedure);
// Section ImageProc.
const TParamSection& ImageProcSection();

}  // namespace tw
