#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "editor/PageControls.h"
#include "editor/ParamPages.h"
#include "widgets/ColorSwatch.h"

namespace tw {

namespace {

QButtonGroup* Exclusive(QWidget* parent, std::initializer_list<QRadioButton*> buttons) {
  auto* group = new QButtonGroup(parent);
  for (QRadioButton* button : buttons) group->addButton(button);
  return group;
}

}  // namespace

TParamPage* BuildRotatePage(QWidget* parent) {
  auto* page = new TParamPage("Rotate", QStringLiteral("TabSheet3"), parent);
  QWidget* c = page->Content();
  QGroupBox* flip = MakeGroup(c, QStringLiteral("Flip"));
  auto* cbHFlip = MakeCheck(flip, "cbHFlip", QStringLiteral("Flip Hori&zontally"));
  auto* cbVFlip = MakeCheck(flip, "cbVFlip", QStringLiteral("Flip &Vertically"));
  auto* flipColumn = new QVBoxLayout(flip);
  flipColumn->addWidget(cbHFlip);
  flipColumn->addWidget(cbVFlip);

  QGroupBox* rotate = MakeGroup(c, QStringLiteral("Rotate"));
  auto* rb0 = MakeRadio(rotate, "rbRotate0", QStringLiteral("&No Rotate"));
  auto* rb90 = MakeRadio(rotate, "rbRotate90", QStringLiteral("Rotate &Right (90°)"));
  auto* rb270 = MakeRadio(rotate, "rbRotate270", QStringLiteral("Rotate Le&ft (-90°)"));
  auto* rb180 = MakeRadio(rotate, "rbRotate180", QStringLiteral("Rotate &180°"));
  Exclusive(rotate, {rb0, rb90, rb270, rb180});
  rb0->setChecked(true);
  auto* rotateColumn = new QVBoxLayout(rotate);
  for (QRadioButton* button : {rb0, rb90, rb270, rb180}) rotateColumn->addWidget(button);

  auto* column = new QVBoxLayout(c);
  column->addWidget(flip);
  column->addWidget(rotate);
  column->addStretch(1);

  page->BindFlag(keys::RotateHFlip, cbHFlip);
  page->BindFlag(keys::RotateVFlip, cbVFlip);
  // Derived from the angle; the lossless JPEG road reads it.
  page->BindCustom(
      keys::RotateRotate, [](const TImageProcs&) {},
      [=](TImageProcs& procs) {
        procs.SetParamBool(keys::RotateRotate.Proc, keys::RotateRotate.Key,
                           rb90->isChecked() || rb270->isChecked() || rb180->isChecked());
      });
  page->BindChoice(keys::RotateAngle, {{rb0, QStringLiteral("0")},
                                       {rb90, QStringLiteral("90")},
                                       {rb270, QStringLiteral("270")},
                                       {rb180, QStringLiteral("180")}});
  return page;
}

TParamPage* BuildResizePage(QWidget* parent) {
  auto* page = new TParamPage("Resize", QStringLiteral("TabSheet4"), parent);
  QWidget* c = page->Content();
  QGroupBox* size = MakeGroup(c, QStringLiteral("New Size"));
  auto* seResizeW = MakeSpin(size, "seResizeW", 0, 10000);
  auto* cbbResizeResPreset = MakeList(
      size, "cbbResizeResPreset",
      {QStringLiteral("<Preset Size>"), QStringLiteral("100x75"), QStringLiteral("120x100"),
       QStringLiteral("160x120"), QStringLiteral("320x240"), QStringLiteral("400x300"),
       QStringLiteral("640x480"), QStringLiteral("800x600"), QStringLiteral("1024x768"),
       QStringLiteral("1280x1024"), QStringLiteral("1600x1200")});
  auto* seResizeH = MakeSpin(size, "seResizeH", 0, 10000);
  seResizeW->setSuffix(QStringLiteral(" px"));
  seResizeH->setSuffix(QStringLiteral(" px"));
  auto* txtResizeFilter = MakeList(
      size, "txtResizeFilter",
      {QStringLiteral("None"), QStringLiteral("Triangle"), QStringLiteral("Hermite"),
       QStringLiteral("Bell"), QStringLiteral("BSpline"), QStringLiteral("Lanczos3"),
       QStringLiteral("Mitchell"), QStringLiteral("Nearest"), QStringLiteral("Linear"),
       QStringLiteral("FastLinear"), QStringLiteral("Bilinear"), QStringLiteral("Bicubic")});
  auto* cbPreserveRatio = MakeCheck(size, "cbPreserveRatio", QStringLiteral("&Keep Aspect Ratio"));
  auto* cbAutoCrop = MakeCheck(size, "cbAutoCrop", QStringLiteral("Auto &Crop"));
  cbAutoCrop->setToolTip(
      QStringLiteral("With Keep Aspect Ratio: fill the whole size and cut off "
                     "what reaches over"));
  auto* grid = new QGridLayout(size);
  AddRow(grid, 0, QStringLiteral("&Width"), seResizeW);
  grid->addWidget(cbbResizeResPreset, 0, 2);
  AddRow(grid, 1, QStringLiteral("H&eight"), seResizeH);
  AddRow(grid, 2, QStringLiteral("Fil&ter"), txtResizeFilter);
  grid->addWidget(cbPreserveRatio, 3, 0, 1, 3);
  grid->addWidget(cbAutoCrop, 4, 0, 1, 3);
  grid->setColumnStretch(3, 1);

  QObject::connect(cbbResizeResPreset, &QComboBox::activated, page, [=](int index) {
    if (index <= 0) return;
    const QStringList parts = cbbResizeResPreset->itemText(index).split(u'x');
    seResizeW->setValue(parts.value(0).toInt());
    seResizeH->setValue(parts.value(1).toInt());
    cbbResizeResPreset->setCurrentIndex(0);
  });

  auto* column = new QVBoxLayout(c);
  column->addWidget(size);
  column->addStretch(1);

  page->BindNumber(keys::ResizeWidth, seResizeW);
  page->BindNumber(keys::ResizeHeight, seResizeH);
  page->BindIndexText(keys::ResizeFilter, txtResizeFilter);
  page->BindFlag(keys::ResizeKeepRatio, cbPreserveRatio);
  page->BindFlag(keys::ResizeAutoCrop, cbAutoCrop);
  return page;
}

TParamPage* BuildCanvasPage(QWidget* parent) {
  auto* page = new TParamPage("Canvas", QStringLiteral("tabCanvas"), parent);
  QWidget* c = page->Content();
  QGroupBox* size = MakeGroup(c, QStringLiteral("Canvas Size"));
  auto* cbCanvasRelative =
      MakeCheck(size, "cbCanvasRelative", QStringLiteral("&Relative to Image Size"));
  cbCanvasRelative->setToolTip(QStringLiteral("Add the width and height to the photo's size"));
  auto* seCanvasWidth = MakeSpin(size, "seCanvasWidth", -100000, 100000);
  auto* seCanvasHeight = MakeSpin(size, "seCanvasHeight", -100000, 100000);
  auto* rbCanvasPixel = MakeRadio(size, "rbCanvasPixel", QStringLiteral("Pi&xel"));
  auto* rbCanvasPercent = MakeRadio(size, "rbCanvasPercent", QStringLiteral("Perce&nt"));
  Exclusive(size, {rbCanvasPixel, rbCanvasPercent});
  rbCanvasPixel->setChecked(true);
  auto* shpCanvasCol = new TColorSwatch(QStringLiteral("Canvas Color"), size);
  shpCanvasCol->setObjectName(QStringLiteral("shpCanvasCol"));
  auto* grid = new QGridLayout(size);
  grid->addWidget(cbCanvasRelative, 0, 0, 1, 3);
  AddRow(grid, 1, QStringLiteral("Canvas &Width"), seCanvasWidth);
  AddRow(grid, 2, QStringLiteral("Canvas H&eight"), seCanvasHeight);
  auto* units = new QHBoxLayout;
  units->addWidget(rbCanvasPixel);
  units->addWidget(rbCanvasPercent);
  units->addStretch(1);
  grid->addWidget(new QLabel(QStringLiteral("Unit"), size), 3, 0);
  grid->addLayout(units, 3, 1, 1, 2);
  AddRow(grid, 4, QStringLiteral("Canvas &Color"), shpCanvasCol);
  grid->setColumnStretch(2, 1);

  auto* column = new QVBoxLayout(c);
  column->addWidget(size);
  column->addStretch(1);

  page->BindFlag(keys::CanvasRelative, cbCanvasRelative);
  page->BindNumber(keys::CanvasWidth, seCanvasWidth);
  page->BindNumber(keys::CanvasHeight, seCanvasHeight);
  page->BindChoice(
      keys::CanvasUnit,
      {{rbCanvasPixel, QStringLiteral("Pixel")}, {rbCanvasPercent, QStringLiteral("Percent")}},
      rbCanvasPercent);
  page->BindColor(keys::CanvasColor, shpCanvasCol);
  return page;
}

TParamPage* BuildCropPage(QWidget* parent) {
  auto* page = new TParamPage("Crop", QStringLiteral("tabCrop"), parent);
  QWidget* c = page->Content();
  auto* rbCropRelative = MakeRadio(c, "rbCropRelative", QStringLiteral("&Relative"));
  auto* rbCropFixed = MakeRadio(c, "rbCropFixed", QStringLiteral("Fi&xed"));
  Exclusive(c, {rbCropRelative, rbCropFixed});
  rbCropFixed->setChecked(true);

  QGroupBox* margins = MakeGroup(c, QStringLiteral("Margins from the edges"));
  QGroupBox* box = MakeGroup(c, QStringLiteral("Centred rectangle"));
  auto* marginGrid = new QGridLayout(margins);
  auto* boxGrid = new QGridLayout(box);
  const struct {
    QGroupBox* Group;
    QGridLayout* Grid;
    const char* Name;
    QString Caption;
  } fields[] = {{margins, marginGrid, "seCropX1", QStringLiteral("X&1 (left)")},
                {margins, marginGrid, "seCropY1", QStringLiteral("Y1 (&top)")},
                {margins, marginGrid, "seCropX2", QStringLiteral("X&2 (right)")},
                {margins, marginGrid, "seCropY2", QStringLiteral("Y2 (&bottom)")},
                {box, boxGrid, "seCropWidth", QStringLiteral("&Width")},
                {box, boxGrid, "seCropHeight", QStringLiteral("H&eight")},
                {box, boxGrid, "seCropXOffset", QStringLiteral("X-&Offset")},
                {box, boxGrid, "seCropYOffset", QStringLiteral("Y-O&ffset")}};
  for (std::size_t i = 0; i < std::size(fields); ++i)
    AddRow(fields[i].Grid, int(i % 4), fields[i].Caption,
           MakeSpin(fields[i].Group, fields[i].Name));

  auto* explanation = new QLabel(
      QStringLiteral(
          "Relative cuts the margins X1, Y1, X2 and Y2 (in pixels) from the left, top, "
          "right and bottom edges. Fixed keeps a rectangle of Width \u00d7 Height in the "
          "middle of the photo, shifted by the offsets."),
      c);
  explanation->setWordWrap(true);

  auto* grid = new QGridLayout(c);
  grid->addWidget(rbCropRelative, 0, 0);
  grid->addWidget(rbCropFixed, 0, 1);
  grid->addWidget(margins, 1, 0);
  grid->addWidget(box, 1, 1);
  grid->addWidget(explanation, 2, 0, 1, 2);
  grid->setRowStretch(3, 1);
  c->setTabOrder(rbCropRelative, rbCropFixed);

  page->BindCustom(
      keys::CropRelative,
      [=](const TImageProcs& procs) {
        const TParamKey& key = keys::CropRelative;
        (procs.GetParamBool(key.Proc, key.Key, key.BoolDefault()) ? rbCropRelative : rbCropFixed)
            ->setChecked(true);
      },
      [=](TImageProcs& procs) {
        procs.SetParamBool(keys::CropRelative.Proc, keys::CropRelative.Key,
                           rbCropRelative->isChecked());
      });
  for (const auto& [key, name] : {std::pair{keys::CropX1, "seCropX1"},
                                  {keys::CropY1, "seCropY1"},
                                  {keys::CropX2, "seCropX2"},
                                  {keys::CropY2, "seCropY2"},
                                  {keys::CropWidth, "seCropWidth"},
                                  {keys::CropHeight, "seCropHeight"},
                                  {keys::CropXOffset, "seCropXOffset"},
                                  {keys::CropYOffset, "seCropYOffset"}})
    page->BindNumber(key, c->findChild<QSpinBox*>(QString::fromLatin1(name)));
  return page;
}

void UpdateCropPageStatus(TParamPage& page) {
  const bool on = page.UseBox()->isChecked();
  const bool relative =
      page.findChild<QRadioButton*>(QStringLiteral("rbCropRelative"))->isChecked();
  for (const char* name : {"seCropX1", "seCropY1", "seCropX2", "seCropY2"})
    page.findChild<QSpinBox*>(QString::fromLatin1(name))->setEnabled(on && relative);
  for (const char* name : {"seCropWidth", "seCropHeight", "seCropXOffset", "seCropYOffset"})
    page.findChild<QSpinBox*>(QString::fromLatin1(name))->setEnabled(on && !relative);
}

}  // namespace tw
