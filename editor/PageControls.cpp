/*
 * Creates the parameter pages' controls with a shared look and lays them out in grid rows. The
 * makers pass each control to a Qt parent, which then owns it, and connect no signals. The row
 * helpers put the caption in column 0 and the field from column 1 on.
 */
#include "editor/PageControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

namespace tw {

QSpinBox* MakeSpin(QWidget* parent, const char* name, int minimum, int maximum) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::fromLatin1(name));
  // With the default arguments this is the whole int range, so a value set before a narrower range
  // is applied is not clipped.
  spin->setRange(minimum, maximum);
  spin->setAccelerated(true);
  spin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return spin;
}

QDoubleSpinBox* MakeTenthsSpin(QWidget* parent, const char* name) {
  auto* spin = new QDoubleSpinBox(parent);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setDecimals(1);
  spin->setSingleStep(0.1);
  spin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return spin;
}

QSlider* MakeSlider(QWidget* parent, const char* name, int minimum, int maximum) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setObjectName(QString::fromLatin1(name));
  slider->setRange(minimum, maximum);
  // A click beside the handle or a Page key moves the slider by 10.
  slider->setPageStep(10);
  slider->setMinimumWidth(160);
  return slider;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption) {
  auto* check = new QCheckBox(caption, parent);
  check->setObjectName(QString::fromLatin1(name));
  return check;
}

QRadioButton* MakeRadio(QWidget* parent, const char* name, const QString& caption) {
  auto* radio = new QRadioButton(caption, parent);
  radio->setObjectName(QString::fromLatin1(name));
  return radio;
}

QComboBox* MakeList(QWidget* parent, const char* name, const QStringList& items) {
  auto* list = new QComboBox(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->addItems(items);
  return list;
}

QGroupBox* MakeGroup(QWidget* parent, const QString& title) {
  return new QGroupBox(title, parent);
}

QLabel* AddRow(QGridLayout* grid, int row, const QString& caption, QWidget* field, int span) {
  // The label shares the field's parent, so the field must have one already. As its buddy, the
  // field gets the focus when the caption's "&" letter is pressed with Alt.
  auto* label = new QLabel(caption, field->parentWidget());
  label->setBuddy(field);
  grid->addWidget(label, row, 0);
  grid->addWidget(field, row, 1, 1, span);
  return label;
}

void AddSliderRow(QGridLayout* grid, int row, const QString& caption, QSlider* slider,
                  QWidget* spin, int tag) {
  slider->setProperty("Tag", tag);
  spin->setProperty("Tag", tag);
  // The slider takes the default span of 1, which leaves column 2 free for the spin box. Column 1
  // alone stretches, so extra width goes to the slider.
  AddRow(grid, row, caption, slider);
  grid->addWidget(spin, row, 2);
  grid->setColumnStretch(1, 1);
}

}  // namespace tw
