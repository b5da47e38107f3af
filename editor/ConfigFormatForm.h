#pragma once
// The output format options dialog: the save options of a processor, one page per
// writable format (JPEG, GIF, BMP, TIF, PNG, PCX, WebP, AVIF). Showing loads every control from the
// processor's option sets; OK writes them back; Cancel writes nothing. The processor
// belongs to the opener.
#include <QDialog>
#include <functional>
#include <vector>

#include "engine/ParamKey.h"
#include "engine/Processor.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace tw {

class TColorSwatch;

class TfmConfigFormat : public QDialog {
  Q_OBJECT

 public:
  explicit TfmConfigFormat(QWidget* parent = nullptr);

  void SetProcessor(TProcessor* processor) { processor_ = processor; }
  // 0 JPEG, 1 GIF, 2 BMP, 3 TIF, 4 PNG, 5 PCX, 6 WebP, 7 AVIF: the SaveFormat code less one.
  void SetPageIndex(int index);

  void LoadControls();
  void StoreControls();

  QTabWidget* PageFormat;
  QSlider* tbJPEGQuality;
  QSpinBox* seJpegQuality;
  QCheckBox* cbJPEGProgressive;
  QCheckBox* cbJPEGHuffman;
  QCheckBox* cbJPEGKeepEXIF;
  QSpinBox* seJPEGSmooth;
  QComboBox* cbbGIFColors;
  QCheckBox* cbGIFInterlaced;
  QComboBox* cbbBMPColors;
  QComboBox* cbbBMPCompression;
  QRadioButton* cbTIFUncompressed;
  QRadioButton* cbTIFJPEG;
  QRadioButton* cbTIFLZW;
  QRadioButton* cbTIFHuffman;
  QRadioButton* cbTIFRLE;
  QSlider* tbTIFJPQuality;
  QCheckBox* cbTIFKeepTransparency;
  QComboBox* cbbPNGColors;
  QSlider* tbPNGCompression;
  QComboBox* cbbPNGFilter;
  QCheckBox* cbPNGInterlaced;
  TColorSwatch* shpPNGBckCol;
  QCheckBox* cbPNGKeepTransparency;
  QComboBox* cbbPCXColors;
  QComboBox* cbbPCXCompression;
  QSlider* tbWEBPQuality;
  QSpinBox* seWEBPQuality;
  QCheckBox* cbWEBPLossless;
  QSpinBox* seWEBPMethod;
  QCheckBox* cbWEBPKeepTransparency;
  QSlider* tbAVIFQuality;
  QSpinBox* seAVIFQuality;
  QSpinBox* seAVIFSpeed;
  QComboBox* cbbAVIFSubsampling;
  QCheckBox* cbAVIFKeepTransparency;
  QPushButton* Button1;  // "OK"
  QPushButton* Button2;  // "Cancel"

 public slots:
  void Button1Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* BuildJpegPage();
  QWidget* BuildGifPage();
  QWidget* BuildBmpPage(QComboBox*& colors, QComboBox*& compression, const char* prefix);
  QWidget* BuildTifPage();
  QWidget* BuildPngPage();
  QWidget* BuildWebpPage();
  QWidget* BuildAvifPage();
  void BindControls();
  // Binders of one key of an option set: numbers, flags, and lists filled with the
  // captions of the key's choices. A value of none of the choices selects missingIndex
  // (-1 selects nothing, KeepSelection leaves the list as it was); no selection writes
  // nothing, so a value the list cannot show survives.
  using TOptionSet = TEffParams TProcessor::*;
  static constexpr int KeepSelection = -2;
  void BindNumber(TOptionSet set, const TParamKey& key, std::function<int()> get,
                  std::function<void(int)> set_);
  // A slider 0..100 with its spin edit.
  void BindQuality(TOptionSet set, const TParamKey& key, QSlider* slider, QSpinBox* spin);
  void BindFlag(TOptionSet set, const TParamKey& key, QCheckBox* check);
  void BindChoiceList(TOptionSet set, const TParamKey& key, QComboBox* list, int missingIndex);

  struct TBinding {
    std::function<void(const TProcessor&)> Load;
    std::function<void(TProcessor&)> Store;
  };
  std::vector<TBinding> bindings_;  // pages JPEG, GIF, PNG, TIF, BMP, PCX, WebP, AVIF
  TProcessor* processor_ = nullptr;
  QButtonGroup* tifButtons_ = nullptr;
};

}  // namespace tw
