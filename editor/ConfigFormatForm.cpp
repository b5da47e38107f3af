/*
 * Builds a tabbed dialog for the save options of the image formats and moves their values between
 * the controls and a TProcessor. The constructor makes the pages first, then BindControls appends
 * to bindings_ a pair of functions per setting, one to load the control and one to store it.
 * Showing the dialog runs the loaders; OK runs the storers on the same processor and then closes.
 * A new option needs a control in its page builder and a binding, or it is neither shown nor
 * saved.
 */
#include "editor/ConfigFormatForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <string>

#include "editor/PageControls.h"
#include "editor/ParamPage.h"
#include "engine/ParamTable.h"
#include "widgets/ColorSwatch.h"
#include "widgets/SliderPair.h"

namespace tw {

namespace {

// A quality slider with ticks every ten and its spin edit, on one row.
void AddQualityRow(QWidget* page, QGridLayout* grid, int row, const TParamKey& key,
                   const char* prefix, QSlider*& slider, QSpinBox*& spin) {
  // The prefix makes the object names: "JPEG" gives tbJPEGQuality and seJPEGQuality. The member
  // for that spin box is spelled seJpegQuality, so a lookup by object name needs the other
  // spelling.
  slider = MakeSlider(page, (std::string("tb") + prefix + "Quality").c_str(), key.EditorRange.Min,
                      key.EditorRange.Max);
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setTickInterval(10);
  spin = MakeSpin(page, (std::string("se") + prefix + "Quality").c_str());
  PairSliderSpin(slider, spin);
  AddSliderRow(grid, row, QStringLiteral("&Quality"), slider, spin, 0);
}

// Hands the grid back through the reference for the caller to fill. The stretches in column 3 and
// below the grid take the spare room, so the controls stay together at the top left.
QWidget* PageWithGrid(QGridLayout*& grid) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  grid = new QGridLayout;
  grid->setColumnStretch(3, 1);
  column->addLayout(grid);
  column->addStretch(1);
  return page;
}

}  // namespace

TfmConfigFormat::TfmConfigFormat(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmConfigFormat"));
  setWindowTitle(QStringLiteral("Image Format Configuration"));
  auto* intro = new QLabel(
      QStringLiteral("The image configuration that you set here would be used when saving photos"),
      this);
  intro->setWordWrap(true);
  PageFormat = new QTabWidget(this);
  PageFormat->setObjectName(QStringLiteral("PageFormat"));
  // The order of these calls fixes the tab indexes SetPageIndex takes; a page inserted before the
  // end would shift the ones after it.
  PageFormat->addTab(BuildJpegPage(), QStringLiteral("&JPEG"));
  PageFormat->addTab(BuildGifPage(), QStringLiteral("&GIF"));
  PageFormat->addTab(BuildBmpPage(cbbBMPColors, cbbBMPCompression, "BMP"), QStringLiteral("&BMP"));
  PageFormat->addTab(BuildTifPage(), QStringLiteral("&TIF"));
  PageFormat->addTab(BuildPngPage(), QStringLiteral("P&NG"));
  PageFormat->addTab(BuildBmpPage(cbbPCXColors, cbbPCXCompression, "PCX"), QStringLiteral("P&CX"));
  PageFormat->addTab(BuildWebpPage(), QStringLiteral("&WebP"));
  PageFormat->addTab(BuildAvifPage(), QStringLiteral("&AVIF"));

  auto* buttons = new QDialogButtonBox(this);
  Button1 = buttons->addButton(QDialogButtonBox::Ok);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2 = buttons->addButton(QDialogButtonBox::Cancel);
  Button2->setObjectName(QStringLiteral("Button2"));
  // OK goes through Button1Click, which stores first. Cancel goes straight to reject, so the edits
  // stay in the controls until the next show loads over them.
  connect(Button1, &QPushButton::clicked, this, &TfmConfigFormat::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

  // Needs the pages built: the binders copy the control pointers, which have no value before the
  // builders assign them.
  BindControls();

  auto* column = new QVBoxLayout(this);
  column->addWidget(intro);
  column->addWidget(PageFormat, 1);
  column->addWidget(buttons);
  resize(434, 352);
}

QWidget* TfmConfigFormat::BuildJpegPage() {
  using namespace JpegOptionKeys;
  QGridLayout* grid = nullptr;
  QWidget* page = PageWithGrid(grid);
  AddQualityRow(page, grid, 0, Quality, "JPEG", tbJPEGQuality, seJpegQuality);
  cbJPEGProgressive = MakeCheck(page, "cbJPEGProgressive", QStringLiteral("&Progressive"));
  cbJPEGHuffman = MakeCheck(page, "cbJPEGHuffman", QStringLiteral("&Huffman Optimization"));
  // Hidden: KeepEXIF governs every format and is edited as "Keep metadata" on the editor's
  // General page; this page writes it back as loaded.
  cbJPEGKeepEXIF = MakeCheck(page, "cbJPEGKeepEXIF", QStringLiteral("Keep EXIF Information"));
  // Left out of the grid as well; it exists so that the KeepEXIF binding has a control to hold the
  // value between load and store.
  cbJPEGKeepEXIF->hide();
  seJPEGSmooth = MakeSpin(page, "seJPEGSmooth", Smooth.EditorRange.Min, Smooth.EditorRange.Max);
  grid->addWidget(cbJPEGProgressive, 1, 0, 1, 3);
  grid->addWidget(cbJPEGHuffman, 2, 0, 1, 3);
  AddRow(grid, 3, QStringLiteral("S&moothness"), seJPEGSmooth);
  return page;
}

QWidget* TfmConfigFormat::BuildGifPage() {
  QGridLayout* grid = nullptr;
  QWidget* page = PageWithGrid(grid);
  cbbGIFColors = MakeList(page, "cbbGIFColors", {});
  cbGIFInterlaced = MakeCheck(page, "cbGIFInterlaced", QStringLiteral("&Interlaced"));
  AddRow(grid, 0, QStringLiteral("C&olors"), cbbGIFColors);
  grid->addWidget(cbGIFInterlaced, 1, 0, 1, 3);
  return page;
}

// Serves BMP and PCX, whose pages differ only in the object names and in the members that the two
// references fill.
QWidget* TfmConfigFormat::BuildBmpPage(QComboBox*& colors, QComboBox*& compression,
                                       const char* prefix) {
  QGridLayout* grid = nullptr;
  QWidget* page = PageWithGrid(grid);
  colors = MakeList(page, (std::string("cbb") + prefix + "Colors").c_str(), {});
  compression = MakeList(page, (std::string("cbb") + prefix + "Compression").c_str(), {});
  AddRow(grid, 0, QStringLiteral("C&olors"), colors);
  AddRow(grid, 1, QStringLiteral("Co&mpression"), compression);
  return page;
}

QWidget* TfmConfigFormat::BuildTifPage() {
  using namespace TiffOptionKeys;
  QGridLayout* grid = nullptr;
  QWidget* page = PageWithGrid(grid);
  QGroupBox* group = MakeGroup(page, QStringLiteral("Compression"));
  // One button per compression of the table, in its order.
  QRadioButton** buttons[] = {&cbTIFUncompressed, &cbTIFJPEG, &cbTIFLZW, &cbTIFHuffman, &cbTIFRLE};
  // Names, mnemonics and buttons run in parallel with the choices of Compression, since index i
  // also picks the caption. BindControls repeats the same button order to pick the value, so a
  // reordered table means changing all four lists.
  const char* names[] = {"cbTIFUncompressed", "cbTIFJPEG", "cbTIFLZW", "cbTIFHuffman", "cbTIFRLE"};
  const QChar mnemonics[] = {u'U', u'E', u'L', u'H', u'P'};
  tifButtons_ = new QButtonGroup(group);
  auto* column = new QVBoxLayout(group);
  for (std::size_t i = 0; i < std::size(buttons); ++i) {
    *buttons[i] =
        MakeRadio(group, names[i], WithMnemonic(ChoiceCaption(Compression, i), mnemonics[i]));
    tifButtons_->addButton(*buttons[i]);
    column->addWidget(*buttons[i]);
  }
  cbTIFUncompressed->setChecked(true);
  // The slider moves in tens of the quality.
  tbTIFJPQuality = MakeSlider(page, "tbTIFJPQuality", JPEGQuality.EditorRange.Min / 10,
                              JPEGQuality.EditorRange.Max / 10);
  tbTIFJPQuality->setPageStep(1);
  tbTIFJPQuality->setTickPosition(QSlider::TicksBelow);
  tbTIFJPQuality->setTickInterval(1);
  auto* quality = new QLabel(page);
  quality->setObjectName(QStringLiteral("lblTIFJPQuality"));
  connect(tbTIFJPQuality, &QSlider::valueChanged, quality,
          [quality](int position) { quality->setText(QString::number(position * 10)); });
  cbTIFKeepTransparency =
      MakeCheck(page, "cbTIFKeepTransparency", QStringLiteral("Keep &Transparency"));
  grid->addWidget(group, 0, 0, 1, 3);
  AddRow(grid, 1, QStringLiteral("JPEG &Quality"), tbTIFJPQuality);
  grid->addWidget(quality, 1, 2);
  grid->addWidget(cbTIFKeepTransparency, 2, 0, 1, 3);
  return page;
}

QWidget* TfmConfigFormat::BuildPngPage() {
  using namespace PngOptionKeys;
  QGridLayout* grid = nullptr;
  QWidget* page = PageWithGrid(grid);
  cbbPNGColors = MakeList(page, "cbbPNGColors", {});
  tbPNGCompression =
      MakeSlider(page, "tbPNGCompression", Compression.Range.Min, Compression.Range.Max);
  tbPNGCompression->setPageStep(1);
  tbPNGCompression->setTickPosition(QSlider::TicksBelow);
  tbPNGCompression->setTickInterval(1);
  auto* scale = new QHBoxLayout;
  // Labels the ticks, with a stretch before every label but the first so that they spread over the
  // full width. The top level reads Max instead of its number: a range of 0 to 9 would give 0 to 8
  // and then Max.
  for (int level = Compression.Range.Min; level <= Compression.Range.Max; ++level) {
    if (level > Compression.Range.Min) scale->addStretch(1);
    const bool last = level == Compression.Range.Max;
    scale->addWidget(new QLabel(last ? QStringLiteral("Max") : QString::number(level), page));
  }
  cbbPNGFilter = MakeList(page, "cbbPNGFilter", {});
  cbPNGInterlaced = MakeCheck(page, "cbPNGInterlaced", QStringLiteral("&Interlaced"));
  shpPNGBckCol = new TColorSwatch(QStringLiteral("Background Color"), page);
  shpPNGBckCol->setObjectName(QStringLiteral("shpPNGBckCol"));
  AddRow(grid, 0, QStringLiteral("C&olors"), cbbPNGColors);
  AddRow(grid, 1, QStringLiteral("Co&mpression"), tbPNGCompression, 2);
  grid->addLayout(scale, 2, 1, 1, 2);
  AddRow(grid, 3, QStringLiteral("&Filter"), cbbPNGFilter);
  grid->addWidget(cbPNGInterlaced, 4, 0, 1, 3);
  AddRow(grid, 5, QStringLiteral("&Background Color"), shpPNGBckCol);
  cbPNGKeepTransparency =
      MakeCheck(page, "cbPNGKeepTransparency", QStringLiteral("Keep &Transparency"));
  grid->addWidget(cbPNGKeepTransparency, 6, 0, 1, 3);
  return page;
}

QWidget* TfmConfigFormat::BuildWebpPage() {
  using namespace WebpOptionKeys;
  QGridLayout* grid = nullptr;
  QWidget* page = PageWithGrid(grid);
  AddQualityRow(page, grid, 0, Quality, "WEBP", tbWEBPQuality, seWEBPQuality);
  cbWEBPLossless = MakeCheck(page, "cbWEBPLossless", QStringLiteral("&Lossless"));
  cbWEBPLossless->setToolTip(
      QStringLiteral("Keep every pixel exactly; Quality then sets the effort"));
  seWEBPMethod = MakeSpin(page, "seWEBPMethod", Method.Range.Min, Method.Range.Max);
  seWEBPMethod->setToolTip(QStringLiteral("0 is fastest, 6 gives the smallest file"));
  grid->addWidget(cbWEBPLossless, 1, 0, 1, 3);
  AddRow(grid, 2, QStringLiteral("&Method"), seWEBPMethod);
  cbWEBPKeepTransparency =
      MakeCheck(page, "cbWEBPKeepTransparency", QStringLiteral("Keep &Transparency"));
  grid->addWidget(cbWEBPKeepTransparency, 3, 0, 1, 3);
  return page;
}

QWidget* TfmConfigFormat::BuildAvifPage() {
  using namespace AvifOptionKeys;
  QGridLayout* grid = nullptr;
  QWidget* page = PageWithGrid(grid);
  AddQualityRow(page, grid, 0, Quality, "AVIF", tbAVIFQuality, seAVIFQuality);
  seAVIFSpeed = MakeSpin(page, "seAVIFSpeed", Speed.Range.Min, Speed.Range.Max);
  seAVIFSpeed->setToolTip(QStringLiteral("0 is slowest with the smallest file, 10 is fastest"));
  cbbAVIFSubsampling = MakeList(page, "cbbAVIFSubsampling", {});
  cbbAVIFSubsampling->setToolTip(
      QStringLiteral("4:2:0 stores colour at half the width and height, 4:4:4 at full size"));
  AddRow(grid, 1, QStringLiteral("&Speed"), seAVIFSpeed);
  AddRow(grid, 2, QStringLiteral("S&ubsampling"), cbbAVIFSubsampling);
  cbAVIFKeepTransparency =
      MakeCheck(page, "cbAVIFKeepTransparency", QStringLiteral("Keep &Transparency"));
  grid->addWidget(cbAVIFKeepTransparency, 3, 0, 1, 3);
  return page;
}

// set picks the option set inside whichever processor is passed in; set_ is the setter of the
// control. The key is captured by reference and must outlive the dialog, while everything else is
// copied, because the functions run long after this call returns.
void TfmConfigFormat::BindNumber(TOptionSet set, const TParamKey& key, std::function<int()> get,
                                 std::function<void(int)> set_) {
  bindings_.push_back(
      {[=, &key](const TProcessor& p) { set_(key.ReadInt(p.*set, TReader::Editor)); },
       [=, &key](TProcessor& p) { key.WriteInt(p.*set, get()); }});
}

// Only the slider is read back. On load it is set first, and it clamps to its range; the spin box
// then takes the slider's value, so the two agree. With a slider ending at 100, a value of 150
// puts both at 100. Setting the spin box directly also covers the case where the slider was
// already there and sends no valueChanged.
void TfmConfigFormat::BindQuality(TOptionSet set, const TParamKey& key, QSlider* slider,
                                  QSpinBox* spin) {
  BindNumber(
      set, key, [slider] { return slider->value(); },
      [slider, spin](int value) {
        slider->setValue(value);
        spin->setValue(slider->value());
      });
}

void TfmConfigFormat::BindFlag(TOptionSet set, const TParamKey& key, QCheckBox* check) {
  bindings_.push_back(
      {[=, &key](const TProcessor& p) { check->setChecked(key.ReadBool(p.*set, TReader::Editor)); },
       [=, &key](TProcessor& p) { key.WriteBool(p.*set, check->isChecked()); }});
}

// Item i of the list stands for key.Choices[i], so the list must not be sorted or given other
// items: the storer uses the current index to pick the Value it writes, and the caption is only
// for show.
void TfmConfigFormat::BindChoiceList(TOptionSet set, const TParamKey& key, QComboBox* list,
                                     int missingIndex) {
  for (std::size_t i = 0; i < key.Choices.size(); ++i) list->addItem(ChoiceCaption(key, i));
  // A combo box selects its first item when items arrive in an empty list. Clearing that keeps a
  // KeepSelection list blank until a known value is loaded, instead of showing a choice nobody
  // made.
  list->setCurrentIndex(-1);
  bindings_.push_back({[=, &key](const TProcessor& p) {
                         const int index = ChoiceIndexOf(key, p.*set);
                         // KeepSelection has to be told apart from -1, which would clear the list.
                         // With it the item of the previous load stays selected, and the storer
                         // writes that item.
                         if (index >= 0)
                           list->setCurrentIndex(index);
                         else if (missingIndex != KeepSelection)
                           list->setCurrentIndex(missingIndex);
                       },
                       [=, &key](TProcessor& p) {
                         const int index = list->currentIndex();
                         if (index >= 0)
                           key.WriteText(p.*set, key.Choices[std::size_t(index)].Value);
                       }});
}

void TfmConfigFormat::BindControls() {
  // These are pointers to members, not to data of one processor, so the bindings stay good when
  // SetProcessor names another object.
  constexpr TOptionSet jpeg = &TProcessor::JPEGSettings, gif = &TProcessor::GIFSettings,
                       png = &TProcessor::PNGSettings, tif = &TProcessor::TIFSettings,
                       bmp = &TProcessor::BMPSettings, pcx = &TProcessor::PCXSettings;
  BindQuality(jpeg, JpegOptionKeys::Quality, tbJPEGQuality, seJpegQuality);
  BindFlag(jpeg, JpegOptionKeys::Progressive, cbJPEGProgressive);
  BindFlag(jpeg, JpegOptionKeys::Huffman, cbJPEGHuffman);
  BindFlag(jpeg, JpegOptionKeys::KeepEXIF, cbJPEGKeepEXIF);
  BindNumber(
      jpeg, JpegOptionKeys::Smooth, [this] { return seJPEGSmooth->value(); },
      [this](int value) { seJPEGSmooth->setValue(value); });

  BindChoiceList(gif, GifOptionKeys::ColorBit, cbbGIFColors, -1);
  BindFlag(gif, GifOptionKeys::Interlaced, cbGIFInterlaced);

  BindChoiceList(png, PngOptionKeys::ColorBit, cbbPNGColors, KeepSelection);
  BindNumber(
      png, PngOptionKeys::Compression, [this] { return tbPNGCompression->value(); },
      [this](int value) { tbPNGCompression->setValue(value); });
  BindChoiceList(png, PngOptionKeys::Filter, cbbPNGFilter, -1);
  BindFlag(png, PngOptionKeys::Interlaced, cbPNGInterlaced);
  BindNumber(
      png, PngOptionKeys::BckCol, [this] { return shpPNGBckCol->Color(); },
      [this](int value) { shpPNGBckCol->SetColor(value); });
  BindFlag(png, PngOptionKeys::KeepTransparency, cbPNGKeepTransparency);

  // The compression button whose value equals the text exactly; none for any other text.
  const TParamKey& compression = TiffOptionKeys::Compression;
  // Index i is the choice it stands for, here and in both functions below; the vector is copied
  // into each of them since this local ends with the function.
  const std::vector<QRadioButton*> compressions = {cbTIFUncompressed, cbTIFJPEG, cbTIFLZW,
                                                   cbTIFHuffman, cbTIFRLE};
  bindings_.push_back({[this, &compression, compressions, tif](const TProcessor& p) {
                         const int index = ChoiceIndexOf(compression, p.*tif);
                         // An exclusive group does not let its checked button be unchecked, so a
                         // text of none of the choices, index -1, could not clear the old button.
                         // Exclusivity is lifted for the loop and put back for the user's clicks.
                         tifButtons_->setExclusive(false);
                         for (std::size_t i = 0; i < compressions.size(); ++i)
                           compressions[i]->setChecked(int(i) == index);
                         tifButtons_->setExclusive(true);
                       },
                       [&compression, compressions, tif](TProcessor& p) {
                         for (std::size_t i = 0; i < compressions.size(); ++i)
                           if (compressions[i]->isChecked())
                             compression.WriteText(p.*tif, compression.Choices[i].Value);
                       }});
  // The slider counts tens and the key holds the full number. The division drops the units: 85
  // loads as position 8, and OK then writes 80.
  BindNumber(
      tif, TiffOptionKeys::JPEGQuality, [this] { return tbTIFJPQuality->value() * 10; },
      [this](int value) { tbTIFJPQuality->setValue(value / 10); });
  BindFlag(tif, TiffOptionKeys::KeepTransparency, cbTIFKeepTransparency);

  // A colour depth of none of the items shows "16M".
  const int trueColor = PaletteOptionKeys::ColorBit.ChoiceIndex("24");
  // Unlike -1, this fallback is a real selection, so OK writes "24" over the depth the list could
  // not show.
  BindChoiceList(bmp, PaletteOptionKeys::ColorBit, cbbBMPColors, trueColor);
  BindChoiceList(bmp, PaletteOptionKeys::Compression, cbbBMPCompression, -1);
  BindChoiceList(pcx, PaletteOptionKeys::ColorBit, cbbPCXColors, trueColor);
  BindChoiceList(pcx, PaletteOptionKeys::Compression, cbbPCXCompression, -1);

  constexpr TOptionSet webp = &TProcessor::WEBPSettings, avif = &TProcessor::AVIFSettings;
  BindQuality(webp, WebpOptionKeys::Quality, tbWEBPQuality, seWEBPQuality);
  BindFlag(webp, WebpOptionKeys::Lossless, cbWEBPLossless);
  BindNumber(
      webp, WebpOptionKeys::Method, [this] { return seWEBPMethod->value(); },
      [this](int value) { seWEBPMethod->setValue(value); });
  BindFlag(webp, WebpOptionKeys::KeepTransparency, cbWEBPKeepTransparency);
  BindQuality(avif, AvifOptionKeys::Quality, tbAVIFQuality, seAVIFQuality);
  BindNumber(
      avif, AvifOptionKeys::Speed, [this] { return seAVIFSpeed->value(); },
      [this](int value) { seAVIFSpeed->setValue(value); });
  BindChoiceList(avif, AvifOptionKeys::Subsampling, cbbAVIFSubsampling, -1);
  BindFlag(avif, AvifOptionKeys::KeepTransparency, cbAVIFKeepTransparency);
}

// Touches only the tabs, so it may be called before or after SetProcessor and before the dialog is
// shown; showing does not change the page.
void TfmConfigFormat::SetPageIndex(int index) {
  PageFormat->setCurrentIndex(index);
}

// Every show reloads, which replaces edits left behind by Cancel. Loading comes before the base
// handler so that the controls already hold the processor's values when QDialog does its part.
void TfmConfigFormat::showEvent(QShowEvent* event) {
  LoadControls();
  QDialog::showEvent(event);
}

void TfmConfigFormat::LoadControls() {
  if (!processor_) return;
  for (const TBinding& binding : bindings_) binding.Load(*processor_);
}

// Runs every storer on the opener's processor, whether or not its control was edited.
void TfmConfigFormat::StoreControls() {
  if (!processor_) return;
  for (const TBinding& binding : bindings_) binding.Store(*processor_);
}

// Stores before accept, since accept closes the dialog and the opener may read the processor as
// soon as it does.
void TfmConfigFormat::Button1Click() {
  StoreControls();
  accept();
}

}  // namespace tw
