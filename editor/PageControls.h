#pragma once
// Small builders for the controls of the parameter pages: each control gets its control
// name as object name, so tests and skins find it.
#include <QString>
#include <limits>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSlider;
class QSpinBox;
class QWidget;

namespace tw {

QSpinBox* MakeSpin(QWidget* parent, const char* name, int minimum = std::numeric_limits<int>::min(),
                   int maximum = std::numeric_limits<int>::max());
QDoubleSpinBox* MakeTenthsSpin(QWidget* parent, const char* name);
QSlider* MakeSlider(QWidget* parent, const char* name, int minimum, int maximum);
QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption);
QRadioButton* MakeRadio(QWidget* parent, const char* name, const QString& caption);
QComboBox* MakeList(QWidget* parent, const char* name, const QStringList& items);
QGroupBox* MakeGroup(QWidget* parent, const QString& title);

// Puts a caption (its buddy the field) and the field on one row of a grid.
QLabel* AddRow(QGridLayout* grid, int row, const QString& caption, QWidget* field, int span = 1);

// A slider with its spin edit on one row of a grid, paired by the number in their Tag.
void AddSliderRow(QGridLayout* grid, int row, const QString& caption, QSlider* slider,
                  QWidget* spin, int tag);

}  // namespace tw
