/*
 * Builds the Rotate, Resize, Canvas and Crop pages of the editor and switches the Crop fields on
 * and off. Each builder makes its controls under the page's content widget, lays them out, and
 * last binds them to the parameter keys; from then on the TParamPage carries the values between
 * controls and parameters. Captions taken from a key's choices follow the order of its table.
 * UpdateCropPageStatus finds its controls by object name, so those names are part of the contract
 * between it and BuildCropPage.
 */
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

// The group is a child of parent and is deleted with it; the buttons are not owned by the group.
QButtonGroup* Exclusive(QWidget* parent, std::initializer_list<QRadioButton*> buttons) {
  auto* group = new QButtonGroup(parent);
  for (QRadioButton* button : buttons) group->addButton(button);
  return group;
}

}  // namespace

TParamPage* BuildRotatePage(QWidget* parent) {
  using namespace RotateKeys;
  auto* page = new TParamPage("Rotate", QStringLiteral("TabSheet3"), parent);
  QWidget* c = page->Content();
  QGroupBox* flip = MakeGroup(c, QStringLiteral("Flip"));
  auto* cbHFlip = MakeCheck(flip, "cbHFlip", QStringLiteral("Flip Hori&zontally"));
  auto* cbVFlip = MakeCheck(flip, "cbVFlip", QStringLiteral("Flip &Vertically"));
  auto* flipColumn = new QVBoxLayout(flip);
  flipColumn->addWidget(cbHFlip);
  flipColumn->addWidget(cbVFlip);

  // One button per angle of the table: 0, 90, 270, 180.
  QGroupBox* rotate = MakeGroup(c, QStringLiteral("Rotate"));
  // Entry i belongs to choice i of Angle, which supplies the caption. The same order goes to
  // BindChoiceButtons as angles, so moving a row here without moving it in the table would put a
  // wrong caption on the button.
  const struct {
    const char* Name;
    QChar Mnemonic;
  } buttons[] = {
      {"rbRotate0", u'N'}, {"rbRotate90", u'9'}, {"rbRotate270", u'L'}, {"rbRotate180", u'1'}};
  std::vector<QRadioButton*> angles;
  auto* rotateColumn = new QVBoxLayout(rotate);
  auto* group = new QButtonGroup(rotate);
  for (std::size_t i = 0; i < std::size(buttons); ++i) {
    const QString caption = WithMnemonic(ChoiceCaption(Angle, i), buttons[i].Mnemonic);
    angles.push_back(MakeRadio(rotate, buttons[i].Name, caption));
    group->addButton(angles.back());
    rotateColumn->addWidget(angles.back());
  }
  angles.front()->setChecked(true);

  auto* column = new QVBoxLayout(c);
  column->addWidget(flip);
  column->addWidget(rotate);
  column->addStretch(1);

  page->BindFlag(HFlip, cbHFlip);
  page->BindFlag(VFlip, cbVFlip);
  // Derived from the angle, true for any turn; the lossless JPEG road reads it.
  QRadioButton* noTurn = angles.front();
  // The loader is empty because the Angle binding sets the buttons; this key is only written.
  page->BindCustom(
      RotateKeys::Rotate, [](const TEffParams&) {},
      [noTurn, group](TEffParams& params) {
        // checkedButton is tested because noTurn is also unchecked when no button is checked. So
        // 90 writes true, 0 writes false, and no selection writes false.
        RotateKeys::Rotate.WriteBool(params, group->checkedButton() && !noTurn->isChecked());
      });
  page->BindChoiceButtons(Angle, angles);
  return page;
}

TParamPage* BuildResizePage(QWidget* parent) {
  using namespace ResizeKeys;
  auto* page = new TParamPage("Resize", QStringLiteral("TabSheet4"), parent);
  QWidget* c = page->Content();
  QGroupBox* size = MakeGroup(c, QStringLiteral("New Size"));
  auto* seResizeW = MakeSpin(size, "seResizeW");
  auto* cbbResizeResPreset = MakeList(
      size, "cbbResizeResPreset",
      {QStringLiteral("<Preset Size>"), QStringLiteral("100x75"), QStringLiteral("120x100"),
       QStringLiteral("160x120"), QStringLiteral("320x240"), QStringLiteral("400x300"),
       QStringLiteral("640x480"), QStringLiteral("800x600"), QStringLiteral("1024x768"),
       QStringLiteral("1280x1024"), QStringLiteral("1600x1200")});
  auto* seResizeH = MakeSpin(size, "seResizeH");
  seResizeW->setSuffix(QStringLiteral(" px"));
  seResizeH->setSuffix(QStringLiteral(" px"));
  auto* txtResizeFilter = MakeList(size, "txtResizeFilter", {});
  auto* cbPreserveRatio = MakeCheck(size, "cbPreserveRatio", QStringLiteral("&Keep Aspect Ratio"));
  auto* cbAutoCrop = MakeCheck(size, "cbAutoCrop", QStringLiteral("Auto &Crop"));
  cbAutoCrop->setToolTip(
      QStringLiteral("With Keep Aspect Ratio: fill the whole size and cut off what reaches over"));
  auto* cbFastDecode = MakeCheck(size, "cbFastDecode", QStringLiteral("Fast JPEG &decoding"));
  cbFastDecode->setToolTip(
      QStringLiteral("Decode JPEG photos at a reduced scale when Resize runs first: not "
                     "bit-exact, about 2\u00d7 faster on large shrinks"));
  auto* grid = new QGridLayout(size);
  AddRow(grid, 0, QStringLiteral("&Width"), seResizeW);
  grid->addWidget(cbbResizeResPreset, 0, 2);
  AddRow(grid, 1, QStringLiteral("H&eight"), seResizeH);
  AddRow(grid, 2, QStringLiteral("Fil&ter"), txtResizeFilter);
  grid->addWidget(cbPreserveRatio, 3, 0, 1, 3);
  grid->addWidget(cbAutoCrop, 4, 0, 1, 3);
  grid->addWidget(cbFastDecode, 5, 0, 1, 3);
  grid->setColumnStretch(3, 1);

  // activated comes only from the user's pick, so the reset to index 0 does not call this again.
  // Picking "1024x768" splits at the x into 1024 and 768; the item texts must keep that form. The
  // first item is a heading and changes nothing.
  QObject::connect(cbbResizeResPreset, &QComboBox::activated, page, [=](int index) {
    if (index <= 0) return;
    const QStringList parts = cbbResizeResPreset->itemText(index).split(u'x');
    seResizeW->setValue(parts.value(0).toInt());
    seResizeH->setValue(parts.value(1).toInt());
    // Back to the heading, so the list does not go on naming a preset after the width or height is
    // edited by hand.
    cbbResizeResPreset->setCurrentIndex(0);
  });

  auto* column = new QVBoxLayout(c);
  column->addWidget(size);
  column->addStretch(1);

  page->BindNumber(Width, seResizeW);
  page->BindNumber(Height, seResizeH);
  page->BindChoiceList(Filter, txtResizeFilter);
  page->BindFlag(KeepRatio, cbPreserveRatio);
  page->BindFlag(AutoCrop, cbAutoCrop);
  page->BindFlag(FastDecode, cbFastDecode);
  return page;
}

TParamPage* BuildCanvasPage(QWidget* parent) {
  using namespace CanvasKeys;
  auto* page = new TParamPage("Canvas", QStringLiteral("tabCanvas"), parent);
  QWidget* c = page->Content();
  QGroupBox* size = MakeGroup(c, QStringLiteral("Canvas Size"));
  auto* cbCanvasRelative =
      MakeCheck(size, "cbCanvasRelative", QStringLiteral("&Relative to Image Size"));
  cbCanvasRelative->setToolTip(QStringLiteral("Add the width and height to the photo's size"));
  auto* seCanvasWidth = MakeSpin(size, "seCanvasWidth");
  auto* seCanvasHeight = MakeSpin(size, "seCanvasHeight");
  // Choice 0 of Unit must be the pixel unit and choice 1 the percent unit: the captions are taken
  // by these indexes and the buttons are bound in the same order.
  auto* rbCanvasPixel =
      MakeRadio(size, "rbCanvasPixel", WithMnemonic(ChoiceCaption(Unit, 0), u'x'));
  auto* rbCanvasPercent =
      MakeRadio(size, "rbCanvasPercent", WithMnemonic(ChoiceCaption(Unit, 1), u'n'));
  Exclusive(size, {rbCanvasPixel, rbCanvasPercent});
  rbCanvasPixel->setChecked(true);
  auto* shpCanvasCol = new TColorSwatch(QStringLiteral("Canvas Color"), size);
  shpCanvasCol->setObjectName(QStringLiteral("shpCanvasCol"));
  auto* grid = new QGridLayout(size);
  grid->addWidget(cbCanvasRelative, 0, 0, 1, 3);
  AddRow(grid, 1, QStringLiteral("Canvas &Width"), seCanvasWidth);
  AddRow(grid, 2, QStringLiteral("Canvas H&eight"), seCanvasHeight);
  // The two buttons share one stretch of the grid through a row layout of their own, whose spare
  // room goes to the right of them.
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

  page->BindFlag(Relative, cbCanvasRelative);
  page->BindNumber(Width, seCanvasWidth);
  page->BindNumber(Height, seCanvasHeight);
  // Any text other than "Pixel" counts as percent.
  page->BindChoiceButtons(Unit, {rbCanvasPixel, rbCanvasPercent}, rbCanvasPercent);
  page->BindColor(CanvasKeys::Color, shpCanvasCol);
  return page;
}

TParamPage* BuildCropPage(QWidget* parent) {
  using namespace CropKeys;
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
  // One table drives both the making of the fields and, at the end, their binding, so spins[i] and
  // fields[i].Key must keep the same index. A field added here also needs its name in
  // UpdateCropPageStatus to be enabled and disabled with its group.
  const struct {
    QGroupBox* Group;
    QGridLayout* Grid;
    const char* Name;
    QString Caption;
    // A reference, so BindNumber receives the table's own key and not a copy that would end with
    // this local array.
    const TParamKey& Key;
  } fields[] = {{margins, marginGrid, "seCropX1", QStringLiteral("X&1 (left)"), X1},
                {margins, marginGrid, "seCropY1", QStringLiteral("Y1 (&top)"), Y1},
                {margins, marginGrid, "seCropX2", QStringLiteral("X&2 (right)"), X2},
                {margins, marginGrid, "seCropY2", QStringLiteral("Y2 (&bottom)"), Y2},
                {box, boxGrid, "seCropWidth", QStringLiteral("&Width"), Width},
                {box, boxGrid, "seCropHeight", QStringLiteral("H&eight"), Height},
                {box, boxGrid, "seCropXOffset", QStringLiteral("X-&Offset"), XOffset},
                {box, boxGrid, "seCropYOffset", QStringLiteral("Y-O&ffset"), YOffset}};
  std::vector<QSpinBox*> spins;
  // i % 4 restarts the rows for the second group, which works because each group has four entries:
  // seCropHeight at i = 5 goes to row 1 of boxGrid.
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    spins.push_back(MakeSpin(fields[i].Group, fields[i].Name));
    AddRow(fields[i].Grid, int(i % 4), fields[i].Caption, spins.back());
  }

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

  // One flag sets two radio buttons. Checking either one unchecks the other through the exclusive
  // group, so the loader only checks and the storer only asks rbCropRelative.
  page->BindCustom(
      Relative,
      [=](const TEffParams& params) {
        (Relative.ReadBool(params, TReader::Editor) ? rbCropRelative : rbCropFixed)
            ->setChecked(true);
      },
      [=](TEffParams& params) { Relative.WriteBool(params, rbCropRelative->isChecked()); });
  for (std::size_t i = 0; i < std::size(fields); ++i) page->BindNumber(fields[i].Key, spins[i]);
  return page;
}

// The page must come from BuildCropPage, since each findChild result is used at once. With the
// page's use box off all eight fields are disabled; with it on, Relative enables the four margins
// and Fixed the four rectangle fields, so just one group can be edited.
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
