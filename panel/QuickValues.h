#pragma once
// The quick values of the added boxes and their settings files. A box's spin edits,
// toggles and value labels own the parameters of one procedure of its settings file (a
// processor preset at the box's SettingFile):
//
// | box                   | controls                               | procedure, keys              |
// | Resize                | width, height spins; ratio, crop toggles | Resize Width Height
// KeepRatio AutoCrop (Filter 5) | | Brightness & Contrast | lblBrightness, lblContrast | BC
// Brightness Contrast       | | Hue & Saturation      | lblHue, lblSat, lblLight               |
// Color Hue Saturation Lightness | | Color Balance         | lblRed, lblGreen, lblBlue | Color Red
// Green Blue         |
//
// Store...Values loads the file (when it exists), writes the quick values through the
// procedure's setter (which also switches the procedure on), saves it and returns its
// path; a file that cannot be read or written throws TError and is left as it was.
// Show...Values puts the file's values into the controls (0 and up for what is missing).
// GUI thread only.
#include <QString>

namespace tw {

class TAddedBox;
class TPicBoxWindow;

QString StoreResizeValues(TPicBoxWindow& box);
QString StoreBCValues(TPicBoxWindow& box);
QString StoreHSLValues(TPicBoxWindow& box);
QString StoreRGBValues(TPicBoxWindow& box);

void ShowResizeValues(TPicBoxWindow& box);
void ShowBCValues(TPicBoxWindow& box);
void ShowHSLValues(TPicBoxWindow& box);
void ShowRGBValues(TPicBoxWindow& box);
// The custom box's name label shows its processor's Description (its hint too, for a
// description longer than the label).
void ShowCustomName(TPicBoxWindow& box);

// By the box's type: the settings path a drop runs (a custom box's file as it is), and
// the controls set from the file.
QString StoreQuickValues(TAddedBox& box);
void ShowQuickValues(TAddedBox& box);

}  // namespace tw
