/*
 * Builds a separate preview window with two picture panes side by side above a row of buttons.
 * SetImages hands the source and the result to their views, and the smooth box switches both views
 * together. btnDouble holds the state of the left pane: the pane's close button merely unchecks
 * it, and its toggled signal then shows or hides the pane. The left pane's width is set by hand,
 * so LayoutPanes has to run again at each show and resize.
 */
#include "editor/ProcPreviewForm.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/PreviewImage.h"

namespace tw {

namespace {

// A pane: its caption bar (with an optional close button) above a picture.
QFrame* MakePane(QWidget* parent, const char* name, const QString& caption, TPreviewImage* image,
                 QToolButton* closeButton, QLabel** captionLabel) {
  auto* pane = new QFrame(parent);
  pane->setObjectName(QString::fromLatin1(name));
  pane->setFrameShape(QFrame::StyledPanel);
  auto* label = new QLabel(caption, pane);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  auto* bar = new QHBoxLayout;
  bar->addWidget(label, 1);
  // The button and the picture are created without a parent; setParent hands them to the pane,
  // which then deletes them with itself.
  if (closeButton) {
    closeButton->setParent(pane);
    bar->addWidget(closeButton);
  }
  image->setParent(pane);
  auto* column = new QVBoxLayout(pane);
  column->setContentsMargins(4, 4, 4, 4);
  column->addLayout(bar);
  column->addWidget(image, 1);
  if (captionLabel) *captionLabel = label;
  return pane;
}

}  // namespace

// Qt::Window makes this a window of its own even when it has a parent, which still owns and
// deletes it.
TfmProcPreview::TfmProcPreview(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("fmProcPreview"));
  setWindowTitle(QStringLiteral("Preview"));
  QPalette ground = palette();
  ground.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
  setPalette(ground);
  setAutoFillBackground(true);

  ImgSrc = new TPreviewImage(TPreviewImage::TGround::Chessboard);
  ImgSrc->setObjectName(QStringLiteral("ImgSrc"));
  ImgResult = new TPreviewImage(TPreviewImage::TGround::Chessboard);
  ImgResult->setObjectName(QStringLiteral("ImgResult"));
  pnlSrcCloseBtn = new QToolButton;
  pnlSrcCloseBtn->setObjectName(QStringLiteral("pnlSrcCloseBtn"));
  pnlSrcCloseBtn->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  pnlSrcCloseBtn->setToolTip(QStringLiteral("Hide the original"));
  pnlSrcCloseBtn->setAutoRaise(true);
  pnlSrc =
      MakePane(this, "pnlSrc", QStringLiteral("Original"), ImgSrc, pnlSrcCloseBtn, &lblSrcCaption);
  QLabel* resultCaption = nullptr;
  pnlResult =
      MakePane(this, "pnlResult", QStringLiteral("Result"), ImgResult, nullptr, &resultCaption);
  // As high as the caption bar with the close button, so that the captions line up.
  resultCaption->setMinimumHeight(pnlSrcCloseBtn->sizeHint().height());

  pnlBottom = new QFrame(this);
  pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
  btnDouble = new QPushButton(pnlBottom);
  btnDouble->setObjectName(QStringLiteral("btnDouble"));
  btnDouble->setText(QStringLiteral("Original and Result"));
  btnDouble->setToolTip(QStringLiteral("Show the original beside the result"));
  btnDouble->setCheckable(true);
  // Set before the signals are connected, so no slot runs; the left pane starts out visible, which
  // matches the checked button.
  btnDouble->setChecked(true);
  CheckBox1 = new QCheckBox(QStringLiteral("&Smooth"), pnlBottom);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setChecked(true);
  Button1 = new QPushButton(QStringLiteral("&Close"), pnlBottom);
  Button1->setObjectName(QStringLiteral("Button1"));
  auto* bottom = new QHBoxLayout(pnlBottom);
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->addWidget(btnDouble);
  bottom->addWidget(CheckBox1);
  bottom->addStretch(1);
  bottom->addWidget(Button1);

  auto* panes = new QHBoxLayout;
  panes->setSpacing(0);
  panes->addWidget(pnlSrc);
  panes->addWidget(pnlResult, 1);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);
  column->addLayout(panes, 1);
  column->addWidget(pnlBottom);

  connect(btnDouble, &QPushButton::toggled, this, &TfmProcPreview::btnDoubleChange);
  connect(pnlSrcCloseBtn, &QToolButton::clicked, this, &TfmProcPreview::pnlSrcCloseBtnClick);
  connect(CheckBox1, &QCheckBox::toggled, this, &TfmProcPreview::CheckBox1Click);
  connect(Button1, &QPushButton::clicked, this, &TfmProcPreview::Button1Click);
  resize(613, 381);
}

void TfmProcPreview::SetImages(const QImage& source, const QImage& result) {
  ImgSrc->SetImage(source);
  ImgResult->SetImage(result);
}

void TfmProcPreview::LayoutPanes() {
  // Integer half of the whole window: the starting width 613 gives 306. The result pane has the
  // row's stretch and takes what is left, or the full row while this pane is hidden.
  pnlSrc->setFixedWidth(width() / 2);
}

void TfmProcPreview::btnDoubleChange(bool down) {
  pnlSrc->setVisible(down);
}

void TfmProcPreview::pnlSrcCloseBtnClick() {
  // Goes through the button instead of hiding the pane directly, so that the button's state and
  // the pane stay in step.
  btnDouble->setChecked(false);
}

void TfmProcPreview::CheckBox1Click(bool checked) {
  ImgSrc->SetSmooth(checked);
  ImgResult->SetSmooth(checked);
}

void TfmProcPreview::Button1Click() {
  // The constructor does not set WA_DeleteOnClose, so closing hides the window and it can be shown
  // again.
  close();
}

void TfmProcPreview::showEvent(QShowEvent* event) {
  LayoutPanes();
  QWidget::showEvent(event);
}

void TfmProcPreview::resizeEvent(QResizeEvent* event) {
  LayoutPanes();
  QWidget::resizeEvent(event);
}

}  // namespace tw
