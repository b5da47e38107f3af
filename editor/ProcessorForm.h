#pragma once
// The processor editor: the modal dialog in which a processor is composed. Page "General"
// holds the description and the output settings, page "Image Processor" the procedure
// list with one parameter page per procedure; the preview panel on the right edge opens
// and closes with the preview button.
//
// The dialog edits its working processor (`Processor`) in place: LoadControls when shown
// or after a preset is loaded, StoreControls on OK and on "Save as Preset". After Cancel
// the opener must not use the processor. GUI thread only.
#include <QDialog>
#include <QImage>
#include <QStringList>
#include <memory>

#include "engine/Processor.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;

namespace tw {

class TPreviewImage;
class TPreviewWorker;
class TfmProcPreview;
class TProcessorPage;
struct TPreviewOutcome;

// The form's Tag: what the dialog is opened for.
enum class TProcessorMode {
  CustomBoxSettings = 0,  // a new custom box, or "Settings..." of one
  ProcessFiles = 1,       // one-off processing of files dropped on the quick box
  BoxTypeSettings = 2,    // "Settings..." of a built-in Resize, BC, HSL or RGB box
};

class TfmProcessor : public QDialog {
  Q_OBJECT

 public:
  explicit TfmProcessor(QWidget* parent = nullptr);
  ~TfmProcessor() override;

  void SetMode(TProcessorMode mode);
  TProcessorMode Mode() const { return mode_; }

  // The working processor: the form's own, or the opener's while it is set. Passing
  // nullptr gives the form its own processor back.
  TProcessor* Processor() const { return processor_; }
  void SetProcessor(TProcessor* processor);

  // The files of the preview panel (in mode ProcessFiles: the files about to be
  // processed): the list is replaced, the first file becomes current and is previewed.
  void SetFiles(const QStringList& files);
  int PreviewIndex() const { return FPreviewIndex; }
  // Previews file index of the list with the dialog's current settings, off the GUI
  // thread: the views change when the result arrives, a failure shows an error box.
  void GeneratePreview(int index);
  // True while a preview the dialog still waits for is being made.
  bool IsPreviewBusy() const { return shownRequest_ != latestRequest_; }
  // "Preview.jpg" in the temporary folder: the result shown, written by every preview.
  static QString PreviewFile();
  // Shows the preview window with copies of the panel's two pictures.
  void ShowLargePreview();
  TfmProcPreview* PreviewWindow() const { return fmProcPreview; }

  // Whether mode ProcessFiles offers "Create a new Custom Vessa for this process"; off
  // until the panel can add custom boxes.
  void SetCreateBoxOffered(bool offered);
  const QStringList& PreviewFiles() const { return FPreviewFiles; }

  // Opens or closes the preview panel on the right edge.
  void SetPreviewOpen(bool open);
  bool IsPreviewOpen() const;

  void LoadControls();
  void StoreControls();

  // True when pattern holds no "/" besides the nine identifiers; shows the error box
  // otherwise.
  bool ValidateRenamePattern(const QString& pattern);
  // The same test without a message box.
  static bool IsValidRenamePattern(const QString& pattern);

  // The folder presets are loaded from and saved in: "presets" in the data folder.
  static QString PresetFolder();
  // Loads a preset file into the working processor and shows it; a file that cannot be
  // read is reported in an error box and changes nothing. False on failure.
  bool LoadPresetFile(const QString& path);
  // Stores the controls and saves the working processor there; a failure is reported in
  // an error box. False on failure.
  bool SavePresetFile(const QString& path);

  // Controls of page "General" and the dialog's buttons, by their control names.
  QTabWidget* PageControl1;
  QWidget* TabSheet1;
  TProcessorPage* tabProcessor;
  QCheckBox* cbCreateBox;
  QLabel* lblDesc;
  QLineEdit* txtDescription;
  QGroupBox* grpOutput;
  QRadioButton* rbFolderOrigin;
  QLabel* lblSubFolder;
  QLineEdit* txtOutSubFolder;
  QRadioButton* rbFolderSpecific;
  QLineEdit* txtOutputFolder;
  QPushButton* btnBrowseFolder;
  QComboBox* cbbOutFormat;
  QPushButton* BitBtn2;  // "Configure"
  QRadioButton* rboutcopy;
  QRadioButton* rbOutRename;
  QCheckBox* cbRename;
  QLineEdit* txtRename;
  QToolButton* SpeedButton1;  // "?"
  QLabel* lblDateSource;
  QComboBox* cbbDateSource;  // General.DateSource: the date of the tokens and the kept date
  QCheckBox* cbKeepDate;
  QCheckBox* cbDeleteSources;
  QCheckBox* cbAskOverwrite;
  QCheckBox* cbKeepMetadata;  // JPEGSettings.KeepEXIF, which governs every output format
  QCheckBox* cbStripGPS;
  QCheckBox* cbAutoOrient;
  QPushButton* BitBtn1;  // "Help"
  QPushButton* btnLoadPreset;
  QPushButton* btnSavePreset;
  QPushButton* btnOK;
  QPushButton* Button2;  // "Cancel"
  QPushButton* btnPreview;
  QFrame* TabControl1;  // the preview panel
  QLabel* Label25;      // "Original"
  TPreviewImage* ImgSrc;
  QLabel* Label26;  // "Result"
  TPreviewImage* imgResult;
  QLabel* lblResultSize;  // the result's pixel size and bytes in the output format
  QPushButton* btnUpdatePreview;
  QPushButton* btnLargePreview;
  QLineEdit* txtFileName;
  QToolButton* SpeedButton4;  // "Load images for previewing"
  QPushButton* btnPrev;
  QPushButton* btnNext;
  QLineEdit* txtImgFilePos;
  QTimer* tmrControlStatus;

  static const QString RenameHelpText;

 public slots:
  void btnOKClick();
  void Button2Click();
  void BitBtn1Click();
  void btnConfigureClick();
  void Button5Click();
  void SpeedButton1Click();
  void btnPreviewClick();
  void btnPrevClick();
  void btnUpdatePreviewClick();
  void btnLargePreviewClick();
  void SpeedButton4Click();
  void btnLoadPresetClick();
  void btnSavePresetClick();
  void tmrControlStatusTimer();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QWidget* BuildGeneralPage();
  QWidget* BuildButtonRow();
  void BuildPreviewPanel();
  void PreviewArrived(const TPreviewOutcome& outcome);
  void UpdatePreviewStatus();
  void StopPreview();
  void FormShow();
  bool ValidateControls();
  void ShowPage(QWidget* page, QWidget* focus);

  std::unique_ptr<TProcessor> ownProcessor_;
  TProcessor* processor_;
  TProcessorMode mode_ = TProcessorMode::CustomBoxSettings;
  bool createBoxOffered_ = false;
  QStringList FPreviewFiles;
  int FPreviewIndex = 0;
  TfmProcPreview* fmProcPreview;
  QImage sourceLarge_, resultLarge_;  // what the preview window shows
  int latestRequest_ = 0;             // id of the newest preview asked for
  int shownRequest_ = 0;              // id of the newest preview that arrived
  QString requestedFile_;             // the file of the newest preview
  bool largeWhenDone_ = false;        // show the preview window when it arrives
  std::unique_ptr<TPreviewWorker> previewWorker_;
};

}  // namespace tw
