#pragma once
// The ten parameter pages of the "Image Processor" page, one builder per procedure, in
// the families of the effects they feed. Each page binds every key of its procedure.
#include "editor/ParamPage.h"

namespace tw {

// Geometry: Rotate, Resize, Canvas, Crop.
TParamPage* BuildRotatePage(QWidget* parent);
TParamPage* BuildResizePage(QWidget* parent);
TParamPage* BuildCanvasPage(QWidget* parent);
TParamPage* BuildCropPage(QWidget* parent);
// Crop fields follow "Relative" / "Fixed" while the procedure is on.
void UpdateCropPageStatus(TParamPage& page);

// Tone and colour, filters: BC, Color, Filter.
TParamPage* BuildBCPage(QWidget* parent);
TParamPage* BuildColorPage(QWidget* parent);
TParamPage* BuildFilterPage(QWidget* parent);

// The memo text of the Text page and its comma form: lines split at line breaks (a final
// line break adds no empty line), and back joined with line breaks.
std::string LinesToCommaText(const QString& memoText);
QString CommaTextToLines(const std::string& commaText);

// Overlays: Text, WaterMark, Shadow.
TParamPage* BuildTextPage(QWidget* parent);
TParamPage* BuildWaterMarkPage(QWidget* parent);
TParamPage* BuildShadowPage(QWidget* parent);

}  // namespace tw
