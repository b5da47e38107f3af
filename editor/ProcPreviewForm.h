#pragma once
// The large preview window: the source photo ("Original", left, half the width, with a
// close button) and the result ("Result", the rest), each shrunk to fit on a chessboard.
// The toggle button shows and hides the "Original" pane; "Smooth" switches the views'
// linear filter. Always on top of the editor, shown without blocking it. GUI thread only.
#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace tw {

class TPreviewImage;

class TfmProcPreview : public QWidget {
  Q_OBJECT

 public:
  explicit TfmProcPreview(QWidget* parent = nullptr);

  // Replaces the two pictures.
  void SetImages(const QImage& source, const QImage& result);

  QFrame* pnlSrc;
  QLabel* lblSrcCaption;
  QToolButton* pnlSrcCloseBtn;
  TPreviewImage* ImgSrc;
  QFrame* pnlResult;
  TPreviewImage* ImgResult;
  QFrame* pnlBottom;
  QPushButton* btnDouble;
  QCheckBox* CheckBox1;  // "Smooth"
  QPushButton* Button1;  // "Close"

 public slots:
  void LayoutPanes();
  void btnDoubleChange(bool down);
  void pnlSrcCloseBtnClick();
  void CheckBox1Click(bool checked);
  void Button1Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace tw
