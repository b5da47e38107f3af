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

#include "editor/PageControls.h"
#include "editor/ParamKeys.h"
#include "widgets/ColorSwatch.h"
#include "widgets/SliderPair.h"

namespace tw {

namespace {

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
  PageFormat->addTab(BuildJpegPage(), QStringLiteral("&JPEG"));
  PageFormat->addTab(BuildGifPage(), QStringLiteral("&GIF"));
  PageFormat->addTab(BuildBmpPage(cbbBMPColors, cbbBMPCompression, "BMP"), QStringLiteral("&BMP"));
  PageFormat->addTab(BuildTifPage(), QStringLiteral("&TIF"));
  PageFormat->addTab(BuildPngPage(), QStringLiteral("P&NG"));
  PageFormat->addTab(BuildBmpPage(cbbPCXColors, cbbPCXCompression, "PCX"), QStringLiteral("P&CX"));

  auto* buttons = new QDialogButtonBox(this);
  Button1 = buttons->addButton(QDialogButtonBox::Ok);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2 = buttons->addButton(QDialogButtonBox::Cancel);
  Button2->setObjectName(QStringLiteral("Button2"));
  connect(Button1, &QPushButton::clicked, this, &TfmConfigFormat::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

  BindControls();

  auto* column = new QVBoxLayout(this);
  column->addWidget(intro);
  column->addWidget(PageFormat, 1);
  column->addWidget(buttons);
  resize(434, 352);
}

QWidget* TfmConfigFormat::BuildJpegPage() {
  QGridLayout* grid = nullptr;
  QWidget* page = PageWithGrid(grid);
  tbJPEGQuality = MakeSlider(page, "tbJPEGQuality", 1, 100);
  tbJPEGQuality->setTickPosition(QSlider::TicksBelow);
  tbJPEGQuality->setTickInterval(10);
  seJpegQuality = MakeSpin(page, "seJpegQuality", 1, 100);
  PairSliderSpin(tbJPEGQuality, seJpegQuality);
  AddSliderRow(grid, 0, QStringLiteral("&Quality"), tbJPEGQuality, seJpegQuality, 0);
  cbJPEGProgressive = MakeCheck(page, "cbJPEGProgressive", QStringLiteral("&Progressive"));
  cbJPEGHuffman = MakeCheck(page, "cbJPEGHuffman", QStringLiteral("&Huffman Optimization"));
  cbJPEGKeepEXIF = MakeCheck(page, "cbJPEGKeepEXIF", QStringLiteral("&Keep EXIF Information"));
  cbJPEGKeepEXIF->setToolTip(
      QStringLiteral("Keep the photo's EXIF, XMP and IPTC data, in every output format"));
  seJPEGSmooth = MakeSpin(page, "seJPEGSmooth", 0, 100);
  grid->addWidget(cbJPEGProgressive, 1, 0, 1, 3);
  grid->addWidget(cbJPEGHuffman, 2, 0, 1, 3);
  grid->addWidget(cbJPEGKeepEXIF, 3, 0, 1, 3);
  AddRow(grid, 4, QStringLiteral("S&moothness"), seJPEGSmooth);

  return page;
}

QWidget* TfmConfigFormat::BuildGifPage() {
  QGridLayout* grid = nullptr;
  QWidget* page = PageWithGrid(grid);
  cbbGIFColors = MakeList(
      page, "cbbGIFColors",
      {QStringLiteral("B/W"), QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("16  "),
       QStringLiteral("32"), QStringLiteral("64"), QStringLiteral("128"), QStringLiteral("256")});
  cbGIFInterlaced = MakeCheck(page, "cbGIFInterlaced", QStringLiteral("&Interlaced"));
  AddRow(grid, 0, QStringLiteral("C&olors"), cbbGIFColors);
  grid->addWidget(cbGIFInterlaced, 1, 0, 1, 3);
  return page;
}

QWidget* TfmConfigFormat::BuildBmpPage(QComboBox*& colors, QComboBox*& compression,
                                       const char* prefix) {
  QGridLayout* grid = nullptr;
  QWidget* page = PageWithGrid(grid);
  colors = MakeList(page, (std::string("cbb") + prefix + "Colors").c_str(),
                    {QStringLiteral("B/W "), QStringLiteral("16       "), QStringLiteral("256  "),
                     QStringLiteral("16M")});
  compression = MakeList(page, (std::string("cbb") + prefix + "Compression").c_str(),
                         {QStringLiteral("None"), QStringLiteral("RLE")});
  AddRow(grid, 0, QStringLiteral("C&olors"), colors);
  AddRow(grid, 1, QStringLiteral("Co&mpression"), compression);
  return page;
}

QWidget* TfmConfigFormat::BuildTifPage() {
  QGridLayout* grid = nullptr;
  QWidget* page = PageWithGrid(grid);
  QGroupBox* group = MakeGroup(page, QStringLiteral("Compression"));
  cbTIFUncompressed = MakeRadio(group, "cbTIFUncompressed", QStringLiteral("&Uncompressed"));
  cbTIFJPEG = MakeRadio(group, "cbTIFJPEG", QStringLiteral("&JPEG"));
  cbTIFLZW = MakeRadio(group, "cbTIFLZW", QStringLiteral("&LZW"));
  cbTIFHuffman = MakeRadio(group, "cbTIFHuffman", QStringLiteral("&Huffman"));
  cbTIFRLE = MakeRadio(group, "cbTIFRLE", QStringLiteral("&Packbits / RLE"));
  cbTIFUncompressed->setChecked(true);
  tifButtons_ = new QButtonGroup(group);
  auto* column = new QVBoxLayout(group);
  for (QRadioButton* button : {cbTIFUncompressed, cbTIFJPEG, cbTIFLZW, cbTIFHuffman, cbTIFRLE}) {
    tifButtons_->addButton(button);
    column->addWidget(button);
  }
  tbTIFJPQuality = MakeSlider(page, "tbTIFJPQuality", 1, 10);
  tbTIFJPQuality->setPageStep(1);
  tbTIFJPQuality->setTickPosition(QSlider::TicksBelow);
  tbTIFJPQuality->setTickInterval(1);
  auto* quality = new QLabel(page);
  quality->setObjectName(QStringLiteral("lblTIFJPQuality"));
  connect(tbTIFJPQuality, &QSlider::valueChanged, quality,
          [quality](int position) { quality->setText(QString::number(position * 10)); });
  grid->addWidget(group, 0, 0, 1, 3);
  AddRow(grid, 1, QStringLiteral("JPEG &Quality"), tbTIFJPQuality);
  grid->addWidget(quality, 1, 2);

  return page;
}

QWidget* TfmConfigFormat::BuildPngPage() {
  QGridLayout* grid = nullptr;
  QWidget* page = PageWithGrid(grid);
  cbbPNGColors = MakeList(page, "cbbPNGColors",
                          {QStringLiteral("B/W"), QStringLiteral("256 "), QStringLiteral("16M")});
  cbbPNGColors->setCurrentIndex(-1);
  tbPNGCompression = MakeSlider(page, "tbPNGCompression", 0, 9);
  tbPNGCompression->setPageStep(1);
  tbPNGCompression->setTickPosition(QSlider::TicksBelow);
  tbPNGCompression->setTickInterval(1);
  auto* scale = new QHBoxLayout;
  for (int level = 0; level <= 9; ++level) {
    if (level > 0) scale->addStretch(1);
    scale->addWidget(new QLabel(level == 9 ? QStringLiteral("Max") : QString::number(level), page));
  }
  cbbPNGFilter = MakeList(page, "cbbPNGFilter",
                          {QStringLiteral("None"), QStringLiteral("Sub"), QStringLiteral("Paeth")});
  cbPNGInterlaced = MakeCheck(page, "cbPNGInterlaced", QStringLiteral("&Interlaced"));
  shpPNGBckCol = new TColorSwatch(QStringLiteral("Background Color"), page);
  shpPNGBckCol->setObjectName(QStringLiteral("shpPNGBckCol"));
  AddRow(grid, 0, QStringLiteral("C&olors"), cbbPNGColors);
  AddRow(grid, 1, QStringLiteral("Co&mpression"), tbPNGCompression, 2);
  grid->addLayout(scale, 2, 1, 1, 2);
  AddRow(grid, 3, QStringLiteral("&Filter"), cbbPNGFilter);
  grid->addWidget(cbPNGInterlaced, 4, 0, 1, 3);
  AddRow(grid, 5, QStringLiteral("&Background Color"), shpPNGBckCol);
  return page;
}

void TfmConfigFormat::BindNumber(const TOptionKey& key, std::function<int()> get,
                                 std::function<void(int)> set) {
  bindings_.push_back(
      {[=](const TProcessor& p) { set((p.*key.Set).GetInt(key.Key, key.IntDefault())); },
       [=](TProcessor& p) { (p.*key.Set).SetInt(key.Key, get()); }});
}

void TfmConfigFormat::BindFlag(const TOptionKey& key, QCheckBox* check) {
  bindings_.push_back({[=](const TProcessor& p) {
                         check->setChecked((p.*key.Set).GetBool(key.Key, key.BoolDefault()));
                       },
                       [=](TProcessor& p) { (p.*key.Set).SetBool(key.Key, check->isChecked()); }});
}

void TfmConfigFormat::BindValueList(const TOptionKey& key, QComboBox* list, std::vector<int> values,
                                    int missingIndex) {
  bindings_.push_back({[=](const TProcessor& p) {
                         const int value = (p.*key.Set).GetInt(key.Key, key.IntDefault());
                         const auto found = std::find(values.begin(), values.end(), value);
                         if (found != values.end())
                           list->setCurrentIndex(int(found - values.begin()));
                         else if (missingIndex != KeepSelection)
                           list->setCurrentIndex(missingIndex);
                       },
                       [=](TProcessor& p) {
                         const int index = list->currentIndex();
                         if (index >= 0 && index < int(values.size()))
                           (p.*key.Set).SetInt(key.Key, values[std::size_t(index)]);
                       }});
}

void TfmConfigFormat::BindControls() {
  using namespace options;
  BindNumber(
      JPEGQuality, [this] { return tbJPEGQuality->value(); },
      [this](int value) {
        tbJPEGQuality->setValue(value);
        seJpegQuality->setValue(tbJPEGQuality->value());
      });
  BindFlag(JPEGProgressive, cbJPEGProgressive);
  BindFlag(JPEGHuffman, cbJPEGHuffman);
  BindFlag(JPEGKeepEXIF, cbJPEGKeepEXIF);
  BindNumber(
      JPEGSmooth, [this] { return seJPEGSmooth->value(); },
      [this](int value) { seJPEGSmooth->setValue(value); });

  BindValueList(GIFColorBit, cbbGIFColors, {1, 2, 3, 4, 5, 6, 7, 8}, -1);
  BindFlag(GIFInterlaced, cbGIFInterlaced);

  BindValueList(PNGColorBit, cbbPNGColors, {1, 8, 24}, KeepSelection);
  BindNumber(
      PNGCompression, [this] { return tbPNGCompression->value(); },
      [this](int value) { tbPNGCompression->setValue(value); });
  BindValueList(PNGFilter, cbbPNGFilter, {0, 1, 2}, -1);
  BindFlag(PNGInterlaced, cbPNGInterlaced);
  BindNumber(
      PNGBckCol, [this] { return shpPNGBckCol->Color(); },
      [this](int value) { shpPNGBckCol->SetColor(value); });

  const std::vector<std::pair<QRadioButton*, std::string>> compressions = {
      {cbTIFUncompressed, "Uncompressed"},
      {cbTIFJPEG, "JPEG"},
      {cbTIFLZW, "LZW"},
      {cbTIFHuffman, "Huffman"},
      {cbTIFRLE, "RLE"}};
  bindings_.push_back({[this, compressions](const TProcessor& p) {
                         const TOptionKey& key = TIFCompression;
                         const std::string value = (p.*key.Set).GetStr(key.Key, key.Default);
                         // No button is selected for a value of none of them.
                         tifButtons_->setExclusive(false);
                         for (const auto& [button, text] : compressions)
                           button->setChecked(text == value);
                         tifButtons_->setExclusive(true);
                       },
                       [compressions](TProcessor& p) {
                         for (const auto& [button, text] : compressions)
                           if (button->isChecked())
                             (p.*TIFCompression.Set).SetStr(TIFCompression.Key, text);
                       }});
  BindNumber(
      TIFJPEGQuality, [this] { return tbTIFJPQuality->value() * 10; },
      [this](int value) { tbTIFJPQuality->setValue(value / 10); });

  BindValueList(BMPColorBit, cbbBMPColors, {1, 4, 8, 24}, 3);
  BindValueList(BMPCompression, cbbBMPCompression, {0, 1}, -1);
  BindValueList(PCXColorBit, cbbPCXColors, {1, 4, 8, 24}, 3);
  BindValueList(PCXCompression, cbbPCXCompression, {0, 1}, -1);
}

void TfmConfigFormat::SetPageIndex(int index) {
  PageFormat->setCurrentIndex(index);
}

void TfmConfigFormat::showEvent(QShowEvent* event) {
  LoadControls();
  QDialog::showEvent(event);
}

void TfmConfigFormat::LoadControls() {
  if (!processor_) return;
  for (const TBinding& binding : bindings_) binding.Load(*processor_);
}

void TfmConfigFormat::StoreControls() {
  if (!processor_) return;
  for (const TBinding& binding : bindings_) binding.Store(*processor_);
}

void TfmConfigFormat::Button1Click() {
  StoreControls();
  accept();
}

}  // namespace tw
