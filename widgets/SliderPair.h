#pragma once
// A slider and the spin edit beside it showing one number. Moving the slider sets the
// spin edit to its position; changing the spin edit moves the slider to its value
// rounded to a whole number (the slider clamps to its range).
#include <QDoubleSpinBox>
#include <QSlider>
#include <QSpinBox>

namespace tw {

void PairSliderSpin(QSlider* slider, QSpinBox* spin);

// The spin edit shows the slider position divided by ten, with one decimal and steps of
// 0.1; the slider takes the spin value times ten, rounded.
void PairSliderTenths(QSlider* slider, QDoubleSpinBox* spin);

}  // namespace tw
