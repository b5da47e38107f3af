#pragma once
// The red-eye fixer: a window that walks through dropped photos one at a time. For each
// photo the user draws an elliptical selection around a red eye, presses "Fix Red-Eye"
// and repeats for every eye, with zoom, a navigator and an undo history of ten steps; a
// changed photo is written back over its own file by Save, or on moving to another photo
// when the user agrees (or once ticked "Do not ask me again." in that question). Closing
// the window with unsaved changes asks first. Not modal; several may be open at once.
// Photos are shown upright from their EXIF orientation (the view, the navigator and the
// selection work on the photo as the user sees it) and saved so, with Orientation 1.
//
// Button states are recomputed every 50 ms (Timer1Timer). A photo that cannot be opened
// is reported in the image view; one that cannot be saved at all (a format read but not
// written, transparency) opens with Save off and a note why. GUI thread only.
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;

namespace tw {

class TDontAskAgain;
class TImageViewWidget;
class TNavigatorWidget;

class TfmRedEyeFixer : public QWidget {
  Q_OBJECT

 public:
  // dontAskAgain holds the answers of the save question (dialog 4, "RedEye"); it must
  // outlive the window.
  explicit TfmRedEyeFixer(TDontAskAgain& dontAskAgain, QWidget* parent = nullptr);

  // The photos to walk through, in order; the first is shown when the window is shown.
  void SetFiles(const QStringList& files);
  // Shows the photo at FIndex (path is that photo's path).
  void ShowImage(const QString& path);

  int Index() const { return FIndex; }

  QLabel* lblImageCount;
  QLineEdit* txtImgFile;
  QToolButton* btnPrev;
  QToolButton* btnNext;
  QToolButton* TBXItem3;  // zoom out
  QToolButton* TBXItem4;  // zoom in
  QComboBox* cbZoom;
  QToolButton* btnUndo;
  QToolButton* btnRemoveRedEye;
  QToolButton* btnSave;
  TImageViewWidget* imgView;
  TNavigatorWidget* imgNav;
  QLabel* Label2;        // "Instruction"
  QLabel* Label1;        // the steps
  QLabel* lblNote;       // why the photo cannot be saved, when it cannot
  QPushButton* BitBtn1;  // Help
  QPushButton* BitBtn4;  // Close
  QTimer Timer1;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QToolBar* BuildFileBar();
  QToolBar* BuildEditBar();
  QWidget* BuildSidePanel();

  void FormShow();
  void Timer1Timer();
  void btnRemoveRedEyeClick();
  void btnUndoClick();
  void btnSaveClick();
  void btnNextClick();
  void btnPrevClick();
  void TBXItem3Click();
  void TBXItem4Click();
  void cbZoomChange(int item);
  void BitBtn4Click();
  void BitBtn1Click();

  bool HasChanges() const;
  bool CanSave() const;
  // Writes the photo shown back to its file; reports a failure and returns false.
  bool SaveCurrent();
  // Asks before the photo shown is left with unsaved changes, saving when wanted; false
  // when the photo must stay (its save failed).
  bool SaveBeforeMove();
  void MoveTo(int index);

  TDontAskAgain& dontAskAgain_;
  QString saveRefusal_;  // why the photo shown cannot be saved; empty when it can
  bool loaded_ = false;  // the photo shown was opened
  QStringList FFiles;
  int FIndex = 0;
  bool shown_ = false;
};

}  // namespace tw
