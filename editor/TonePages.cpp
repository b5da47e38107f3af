/*
 * Builds three parameter pages from sliders, spin edits, check boxes and a colour swatch. Each
 * builder makes its controls inside group boxes, stacks the groups in a column and ties parameter
 * keys to the controls through the page's Bind calls. Where a slider and a spin edit show the same
 * number, the slider is the one bound, and the spin edit reaches the key only through their
 * pairing. Slider limits come from the key's EditorRange, so a range is changed in the key and not
 * here.
 */
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "editor/PageControls.h"
#include "editor/ParamPages.h"
#include "widgets/ColorSwatch.h"
#include "widgets/SliderPair.h"

namespace tw {

namespace {

// A slider over the key's range with its spin edit on one grid row.
QSlider* AddLevelRow(QGridLayout* grid, int row, const QString& caption, const char* sliderName,
                     const char* spinName, int tag, const TParamKey& key) {
  // The grid must already be installed on its group box; otherwise parentWidget() is null and both
  // controls are created without a parent.
  QWidget* parent = grid->parentWidget();
  QSlider* slider = MakeSlider(parent, sliderName, key.EditorRange.Min, key.EditorRange.Max);
  QSpinBox* spin = MakeSpin(parent, spinName);
  PairSliderSpin(slider, spin);
  AddSliderRow(grid, row, caption, slider, spin, tag);
  return slider;
}

// Reset: every slider of the page to 0, then gamma to 10; the spin edits follow.
QPushButton* MakeResetButton(TParamPage* page, const char* name) {
  auto* button = new QPushButton(QStringLiteral("Rese&t"), page->Content());
  button->setObjectName(QString::fromLatin1(name));
  // The sliders are looked up at the click, not when the button is made, so the button may be
  // created before or after them. With page as context, the connection ends when the page is
  // destroyed.
  QObject::connect(button, &QPushButton::clicked, page, [page] {
    // The search goes through nested group boxes too and includes the gamma slider, which is why
    // gamma must be set after this loop. Check boxes keep their state.
    for (QSlider* slider : page->findChildren<QSlider*>()) slider->setValue(0);
    // The lookup goes by object name: a page without tbGamma skips this step, and renaming that
    // slider would leave gamma where the loop put it.
    if (auto* gamma = page->findChild<QSlider*>(QStringLiteral("tbGamma")))
      gamma->setValue(ColorKeys::Gamma.DefaultInt(TReader::Editor));
  });
  return button;
}

// The stretch takes the spare width and pushes the widget to the right edge. The row has no parent
// yet; the caller's addLayout gives it an owner.
QHBoxLayout* RightAligned(QWidget* widget) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(widget);
  return row;
}

}  // namespace

TParamPage* BuildBCPage(QWidget* parent) {
  auto* page = new TParamPage("BC", QStringLiteral("tabAdjust"), parent);
  QWidget* c = page->Content();
  QGroupBox* levels = MakeGroup(c, QStringLiteral("Brightness and Contrast"));
  auto* grid = new QGridLayout(levels);
  QSlider* tbBrightness = AddLevelRow(grid, 0, QStringLiteral("&Brightness"), "tbBrightness",
                                      "JvSpinEdit1", 1, BCKeys::Brightness);
  QSlider* tbContrast = AddLevelRow(grid, 1, QStringLiteral("C&ontrast"), "tbContrast",
                                    "JvSpinEdit2", 2, BCKeys::Contrast);
  // Qt's default tab order is creation order, so making the button here puts it between the
  // Contrast row and the automatic check boxes, as on screen.
  QPushButton* reset = MakeResetButton(page, "Button9");
  QGroupBox* automatic = MakeGroup(c, QStringLiteral("Auto Adjust"));
  auto* cbAutoContrast = MakeCheck(automatic, "cbAutoContrast", QStringLiteral("Auto Co&ntrast"));
  auto* cbAutoLevel = MakeCheck(automatic, "cbAutoLevel", QStringLiteral("Auto Le&vel"));
  auto* autoColumn = new QVBoxLayout(automatic);
  autoColumn->addWidget(cbAutoContrast);
  autoColumn->addWidget(cbAutoLevel);

  auto* column = new QVBoxLayout(c);
  column->addWidget(levels);
  column->addLayout(RightAligned(reset));
  column->addWidget(automatic);
  // The stretch at the end takes the spare height, so the groups stay together at the top when the
  // page grows.
  column->addStretch(1);

  page->BindNumber(BCKeys::Brightness, tbBrightness);
  page->BindNumber(BCKeys::Contrast, tbContrast);
  page->BindFlag(BCKeys::AutoContrast, cbAutoContrast);
  page->BindFlag(BCKeys::AutoLevel, cbAutoLevel);
  return page;
}

TParamPage* BuildColorPage(QWidget* parent) {
  auto* page = new TParamPage("Color", QStringLiteral("TabSheet5"), parent);
  QWidget* c = page->Content();
  QGroupBox* balance = MakeGroup(c, QStringLiteral("Color Balance"));
  auto* balanceGrid = new QGridLayout(balance);
  QSlider* tbRed = AddLevelRow(balanceGrid, 0, QStringLiteral("&Red"), "tbRed", "JvSpinEdit4", 7,
                               ColorKeys::Red);
  QSlider* tbGreen = AddLevelRow(balanceGrid, 1, QStringLiteral("Gr&een"), "tbGreen",
                                 "JvSpinEdit11", 8, ColorKeys::Green);
  QSlider* tbBlue = AddLevelRow(balanceGrid, 2, QStringLiteral("Bl&ue"), "tbBlue", "JvSpinEdit8", 9,
                                ColorKeys::Blue);

  QGroupBox* hsl = MakeGroup(c, QStringLiteral("Hue, Saturation, Lightness, Gamma"));
  auto* hslGrid = new QGridLayout(hsl);
  QSlider* tbHue =
      AddLevelRow(hslGrid, 0, QStringLiteral("&Hue"), "tbHue", "JvSpinEdit3", 3, ColorKeys::Hue);
  QSlider* tbSaturation = AddLevelRow(hslGrid, 1, QStringLiteral("Satu&ration"), "tbSaturation",
                                      "JvSpinEdit5", 4, ColorKeys::Saturation);
  QSlider* tbLightness = AddLevelRow(hslGrid, 2, QStringLiteral("Li&ghtness"), "tbLightness",
                                     "JvSpinEdit6", 5, ColorKeys::Lightness);
  // Gamma has its own code instead of AddLevelRow because its spin edit shows tenths: slider
  // position 15 stands for 1.5.
  QSlider* tbGamma = MakeSlider(hsl, "tbGamma", ColorKeys::Gamma.EditorRange.Min,
                                ColorKeys::Gamma.EditorRange.Max);
  // Gamma's neutral position is not 0 as for the sliders above, so it gets the same default that
  // Reset restores.
  tbGamma->setValue(ColorKeys::Gamma.DefaultInt(TReader::Editor));
  QDoubleSpinBox* seGamma = MakeTenthsSpin(hsl, "seGamma");
  PairSliderTenths(tbGamma, seGamma);
  AddSliderRow(hslGrid, 3, QStringLiteral("G&amma"), tbGamma, seGamma, 6);

  page->BindNumber(ColorKeys::Red, tbRed);
  page->BindNumber(ColorKeys::Green, tbGreen);
  page->BindNumber(ColorKeys::Blue, tbBlue);
  page->BindNumber(ColorKeys::Gamma, tbGamma);
  page->BindNumber(ColorKeys::Hue, tbHue);
  page->BindNumber(ColorKeys::Saturation, tbSaturation);
  page->BindNumber(ColorKeys::Lightness, tbLightness);

  auto* column = new QVBoxLayout(c);
  column->addWidget(balance);
  column->addWidget(hsl);
  column->addLayout(RightAligned(MakeResetButton(page, "Button3")));
  column->addStretch(1);
  return page;
}

TParamPage* BuildFilterPage(QWidget* parent) {
  auto* page = new TParamPage("Filter", QStringLiteral("TabSheet9"), parent);
  QWidget* c = page->Content();
  QGroupBox* detail = MakeGroup(c, QStringLiteral("Blur and Sharpen"));
  auto* grid = new QGridLayout(detail);
  // Blur is paired in tenths like gamma, so slider position 12 reads 1.2, while Sharpen below uses
  // whole numbers.
  QSlider* tbBlur = MakeSlider(detail, "tbBlur", FilterKeys::Blur.EditorRange.Min,
                               FilterKeys::Blur.EditorRange.Max);
  QDoubleSpinBox* seBlur = MakeTenthsSpin(detail, "seBlur");
  PairSliderTenths(tbBlur, seBlur);
  AddSliderRow(grid, 0, QStringLiteral("&Blur"), tbBlur, seBlur, 11);
  QSlider* tbSharpen = MakeSlider(detail, "tbSharpen", FilterKeys::Sharpen.EditorRange.Min,
                                  FilterKeys::Sharpen.EditorRange.Max);
  QSpinBox* sharpenSpin = MakeSpin(detail, "JvSpinEdit9");
  PairSliderSpin(tbSharpen, sharpenSpin);
  AddSliderRow(grid, 1, QStringLiteral("S&harpen"), tbSharpen, sharpenSpin, 10);

  QGroupBox* effects = MakeGroup(c, QStringLiteral("Effects"));
  // The check boxes stand in the order in which EffectFilter applies the effects, after blur and
  // sharpen.
  auto* cbGrayscale = MakeCheck(effects, "cbGrayscale", QStringLiteral("G&rayscale"));
  auto* cbNegative = MakeCheck(effects, "cbNegative", QStringLiteral("&Negative"));
  auto* cbBumpMap = MakeCheck(effects, "cbBumpMap", QStringLiteral("Bump &Mapping"));
  auto* shpBumpCol = new TColorSwatch(QStringLiteral("Bump Mapping Color"), effects);
  shpBumpCol->setObjectName(QStringLiteral("shpBumpCol"));
  auto* cbEmboss = MakeCheck(effects, "cbEmboss", QStringLiteral("&Emboss"));
  auto* cbMosaic = MakeCheck(effects, "cbMosaic", QStringLiteral("Mosai&c"));
  QSpinBox* seMosaicSize = MakeSpin(effects, "seMosaicSize");
  auto* effectGrid = new QGridLayout(effects);
  effectGrid->addWidget(cbGrayscale, 0, 0);
  effectGrid->addWidget(cbNegative, 1, 0);
  effectGrid->addWidget(cbBumpMap, 2, 0);
  auto* bumpColor = new QLabel(QStringLiteral("C&olor"), effects);
  // The buddy makes the label's access key move the focus to the swatch; without one, QLabel would
  // show the ampersand as plain text.
  bumpColor->setBuddy(shpBumpCol);
  effectGrid->addWidget(bumpColor, 2, 1, Qt::AlignRight);
  effectGrid->addWidget(shpBumpCol, 2, 2, Qt::AlignLeft);
  effectGrid->addWidget(cbEmboss, 3, 0);
  effectGrid->addWidget(cbMosaic, 4, 0);
  auto* mosaicSize = new QLabel(QStringLiteral("Si&ze"), effects);
  mosaicSize->setBuddy(seMosaicSize);
  effectGrid->addWidget(mosaicSize, 4, 1, Qt::AlignRight);
  effectGrid->addWidget(seMosaicSize, 4, 2, Qt::AlignLeft);
  // The empty fourth column takes the spare width, which keeps the labels and fields close to
  // their check boxes.
  effectGrid->setColumnStretch(3, 1);

  auto* column = new QVBoxLayout(c);
  column->addWidget(detail);
  column->addWidget(effects);
  column->addStretch(1);

  page->BindNumber(FilterKeys::Blur, tbBlur);
  page->BindNumber(FilterKeys::Sharpen, tbSharpen);
  page->BindFlag(FilterKeys::Grayscale, cbGrayscale);
  page->BindFlag(FilterKeys::Negative, cbNegative);
  page->BindFlag(FilterKeys::BumpMap, cbBumpMap);
  page->BindColor(FilterKeys::BumpCol, shpBumpCol);
  page->BindFlag(FilterKeys::Emboss, cbEmboss);
  page->BindFlag(FilterKeys::Mosaic, cbMosaic);
  // The mosaic size has no slider, so here the spin edit itself is bound.
  page->BindNumber(FilterKeys::MosaicSize, seMosaicSize);
  return page;
}

}  // namespace tw
