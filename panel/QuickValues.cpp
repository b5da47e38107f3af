/*
 * Moves numbers between a box's controls and the processor preset at its SettingFile. Storing
 * reads the controls, loads the preset, applies one setter and saves; showing loads the preset and
 * fills the controls. No processor is kept between calls, so the file alone carries the values
 * onward. The three label boxes share one pair of routines driven by constant tables, while the
 * resize box has its own pair, and two switches on BoxType choose among them.
 */
#include "panel/QuickValues.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSpinBox>
#include <array>
#include <filesystem>

#include "engine/ParamTable.h"
#include "engine/Processor.h"
#include "panel/AddedBox.h"

namespace tw {
namespace {

// The three-value and two-value boxes: which label holds which key of which procedure.
struct TLabelValues {
  // Used for showing only; storing goes through Set, so both have to reach the same procedure.
  const char* Proc;
  // Entry i here, Keys[i] and values[i] in Set belong together; a different order in one of them
  // would store a value under its neighbour's key.
  std::array<const char*, 3> Labels;  // nullptr after the last
  std::array<const TParamKey*, 3> Keys;
  void (*Set)(TProcessor& processor, const std::array<int, 3>& values);
};

// With two labels the third number stays 0, and the setter leaves v[2] unused.
const TLabelValues BCValues{
    "BC",
    {"lblBrightness", "lblContrast", nullptr},
    {&BCKeys::Brightness, &BCKeys::Contrast, nullptr},
    [](TProcessor& p, const std::array<int, 3>& v) { p.SetBC(v[0], v[1]); }};
const TLabelValues HSLValues{
    "Color",
    {"lblHue", "lblSat", "lblLight"},
    {&ColorKeys::Hue, &ColorKeys::Saturation, &ColorKeys::Lightness},
    [](TProcessor& p, const std::array<int, 3>& v) { p.SetHSL(v[0], v[1], v[2]); }};
// Reads from the same "Color" procedure as the hue box; only the keys and the setter tell the two
// apart.
const TLabelValues RGBValues{
    "Color",
    {"lblRed", "lblGreen", "lblBlue"},
    {&ColorKeys::Red, &ColorKeys::Green, &ColorKeys::Blue},
    [](TProcessor& p, const std::array<int, 3>& v) { p.SetRGB(v[0], v[1], v[2]); }};

// The box must hold a control with this name prefix and of class T: qobject_cast gives null for
// another class, which the assertion catches in debug builds.
template <typename T>
T& Child(const TPicBoxWindow& box, const char* prefix) {
  auto* child = qobject_cast<T*>(FindChildByPrefix(box, prefix));
  Q_ASSERT(child);
  return *child;
}

std::filesystem::path SettingPath(const TPicBoxWindow& box) {
  return box.SettingFile.toStdString();
}

TProcessor LoadBoxProcessor(const TPicBoxWindow& box) {
  TProcessor processor;
  processor.LoadPreset(SettingPath(box));  // a missing file leaves the defaults
  return processor;
}

// Loads before setting, so that the setter works on the stored preset and not on a default one. An
// exception from the load or from set leaves before SavePreset is reached.
QString StoreWith(TPicBoxWindow& box, const std::function<void(TProcessor&)>& set) {
  TProcessor processor = LoadBoxProcessor(box);
  set(processor);
  processor.SavePreset(SettingPath(box));
  return box.SettingFile;
}

// Labels "12" and "-5" in the brightness box become {12, -5, 0} and reach SetBC(12, -5). Text that
// is no number counts as 0, as toInt gives it.
QString StoreLabels(TPicBoxWindow& box, const TLabelValues& values) {
  std::array<int, 3> numbers{};
  // The size is tested first because a table with three labels has no nullptr to stop at.
  for (std::size_t i = 0; i < numbers.size() && values.Labels[i]; ++i)
    numbers[i] = Child<QLabel>(box, values.Labels[i]).text().toInt();
  return StoreWith(box, [&](TProcessor& p) { values.Set(p, numbers); });
}

void ShowLabels(TPicBoxWindow& box, const TLabelValues& values) {
  const TProcessor processor = LoadBoxProcessor(box);
  // The reference points into the local processor, which has to live until the loop ends. Proc
  // must name a procedure the processor has.
  const TEffParams& params = processor.Procs.FindByName(values.Proc)->Params;
  for (std::size_t i = 0; i < values.Labels.size() && values.Labels[i]; ++i)
    Child<QLabel>(box, values.Labels[i]).setText(QString::number(values.Keys[i]->ReadInt(params)));
}

}  // namespace

QString StoreResizeValues(TPicBoxWindow& box) {
  const int width = Child<QSpinBox>(box, "txtResizeWidth").value();
  const int height = Child<QSpinBox>(box, "txtResizeHeight").value();
  const bool keepRatio = Child<QAbstractButton>(box, "btnProportional").isChecked();
  const bool autoCrop = Child<QAbstractButton>(box, "btnAutoCrop").isChecked();
  return StoreWith(box, [&](TProcessor& p) { p.SetResize(width, height, keepRatio, autoCrop); });
}

QString StoreBCValues(TPicBoxWindow& box) {
  return StoreLabels(box, BCValues);
}
QString StoreHSLValues(TPicBoxWindow& box) {
  return StoreLabels(box, HSLValues);
}
QString StoreRGBValues(TPicBoxWindow& box) {
  return StoreLabels(box, RGBValues);
}

void ShowResizeValues(TPicBoxWindow& box) {
  const TProcessor processor = LoadBoxProcessor(box);
  const TEffParams& params = processor.Procs.FindByName("Resize")->Params;
  // A spin edit clamps to its own range: a stored value outside it shows as the nearest limit, and
  // the next store writes that limit.
  Child<QSpinBox>(box, "txtResizeWidth").setValue(ResizeKeys::Width.ReadInt(params));
  Child<QSpinBox>(box, "txtResizeHeight").setValue(ResizeKeys::Height.ReadInt(params));
  Child<QAbstractButton>(box, "btnProportional").setChecked(ResizeKeys::KeepRatio.ReadBool(params));
  Child<QAbstractButton>(box, "btnAutoCrop").setChecked(ResizeKeys::AutoCrop.ReadBool(params));
}

void ShowBCValues(TPicBoxWindow& box) {
  ShowLabels(box, BCValues);
}
void ShowHSLValues(TPicBoxWindow& box) {
  ShowLabels(box, HSLValues);
}
void ShowRGBValues(TPicBoxWindow& box) {
  ShowLabels(box, RGBValues);
}

void ShowCustomName(TPicBoxWindow& box) {
  const QString description = QString::fromStdString(LoadBoxProcessor(box).Description);
  auto& name = Child<QLabel>(box, "lblName");
  name.setText(description);
  // Two small lines hold a short description; the hint shows a longer one whole.
  name.setToolTip(description);
}

QString StoreQuickValues(TAddedBox& box) {
  switch (box.BoxType) {
    case TBoxType::ResizeBox:
      return StoreResizeValues(box);
    case TBoxType::BrightnessContrastBox:
      return StoreBCValues(box);
    case TBoxType::HueSaturationBox:
      return StoreHSLValues(box);
    case TBoxType::ColorBalanceBox:
      return StoreRGBValues(box);
    // Nothing to store: the path goes back with the file untouched. The case is listed instead of
    // a default so that the compiler can warn when a new box type is not handled.
    case TBoxType::CustomBox:
      break;
  }
  return box.SettingFile;
}

void ShowQuickValues(TAddedBox& box) {
  switch (box.BoxType) {
    case TBoxType::ResizeBox:
      return ShowResizeValues(box);
    case TBoxType::BrightnessContrastBox:
      return ShowBCValues(box);
    case TBoxType::HueSaturationBox:
      return ShowHSLValues(box);
    case TBoxType::ColorBalanceBox:
      return ShowRGBValues(box);
    case TBoxType::CustomBox:
      return ShowCustomName(box);
  }
}

}  // namespace tw
