#pragma once
// The output format options dialog: the save options of a processor, one page per
// writable format (JPEG, GIF, BMP, TIF, PNG, PCX). Showing loads every control from the
// processor's option sets; OK writes them back; Cancel writes nothing. The processor
// belongs to the opener.
#include <QDialog>
#include <functional>
#include <vector>

#include "editor/ParamKeys.h"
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
  // 0 JPEG, 1 GIF, 2 BMP, 3 TIF, 4 PNG, 5 PCX.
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
  QComboBox* cbbPNGColors;
  QSlider* tbPNGCompression;
  QComboBox* cbbPNGFilter;
  QCheckBox* cbPNGInterlaced;
  TColorSwatch* shpPNGBckCol;
  QComboBox* cbbPCXColors;
  QComboBox* cbbPCXCompression;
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
  void BindControls();
  void BindNumber(const TOptionKey& key, std::function<int()> get, std::function<void(int)> set);
  void BindFlag(const TOptionKey& key, QCheckBox* check);
  // A list whose items stand for values; a value of no item selects missingIndex (-1
  // selects nothing, KeepSelection leaves the list as it was); no selection writes
  // nothing, so a value the list cannot show survives.
  static constexpr int KeepSelection = -2;
  void BindValueList(const TOptionKey& key, QComboBox* list, std::vector<int> values,
                     int missingIndex);

  struct TBinding {
    std::function<void(const TProcessor&)> Load;
    std::function<void(TProcessor&)> Store;
  };
  std::vector<TBinding> bindings_;  // pages JPEG, GIF, PNG, TIF, BMP, PCX
  TProcessor* processor_ = nullptr;
  QButtonGroup* tifButtons_ = nullptr;
};

}  // namespace tw
