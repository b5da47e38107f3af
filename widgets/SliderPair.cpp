/*
 * Ties a slider and a spin box together with a signal in each direction; the echo ends because Qt
 * emits valueChanged only when the value really changes.
 */
#include "widgets/SliderPair.h"

#include <cmath>

namespace tw {

void PairSliderSpin(QSlider* slider, QSpinBox* spin) {
  // Range and value are copied before connecting, so the slider's starting value wins.
  spin->setRange(slider->minimum(), slider->maximum());
  spin->setValue(slider->value());
  QObject::connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
  QObject::connect(spin, &QSpinBox::valueChanged, slider, &QSlider::setValue);
}

void PairSliderTenths(QSlider* slider, QDoubleSpinBox* spin) {
  spin->setDecimals(1);
  spin->setSingleStep(0.1);
  spin->setRange(slider->minimum() / 10.0, slider->maximum() / 10.0);
  spin->setValue(slider->value() / 10.0);
  QObject::connect(slider, &QSlider::valueChanged, spin,
                   [spin](int position) { spin->setValue(position / 10.0); });
  QObject::connect(spin, &QDoubleSpinBox::valueChanged, slider, [slider](double value) {
    // Rounding matters because a tenth has no exact binary form; a plain cast could land one step
    // low.
    slider->setValue(static_cast<int>(std::lround(value * 10)));
  });
}

}  // namespace tw
