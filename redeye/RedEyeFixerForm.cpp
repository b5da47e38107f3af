/*
 * Shows a list of photos one by one, lets the user fix red eyes inside a selection and writes
 * changed photos back over their files. The constructor builds the widgets, the first show event
 * loads the first photo, and ShowImage replaces the photo, its undo history and its save state
 * together. The undo count doubles as the "unsaved changes" flag, so loading must leave it at zero
 * and a successful Save clears it. Moving on and closing both go through SaveCurrent when the user
 * wants to keep the changes. Timer1Timer derives the button states from that shared state, on a
 * timer and directly after most actions.
 */
#include "redeye/RedEyeFixerForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <utility>

#include "engine/InPlaceSave.h"
#include "imageio/ImageLoader.h"
#include "imageio/metadata/Metadata.h"
#include "imageops/Orientation.h"
#include "imageops/PixelProcessor.h"
#include "imageops/RedEye.h"
#include "platform/Error.h"
#include "widgets/DontAskAgain.h"
#include "widgets/Help.h"
#include "widgets/ImageViewWidget.h"
#include "widgets/NavigatorWidget.h"
#include "widgets/Pictures.h"
#include "widgets/WindowPlacement.h"

namespace tw {

namespace {

constexpr int kUndoLimit = 10;
// Short enough that a selection drawn in the view enables the fix button without a visible delay.
constexpr int kStatusMs = 50;
constexpr int kZoomStep = 20;
const QString kCaption = QStringLiteral("Red Eye Removal");
const QString kSaveQuestion =
    QStringLiteral("You have made some changes to current image\nDo you want to save it?");
const QStringList kZoomItems{"25%",  "50%",  "75%",  "100%", "125%",
                             "150%", "200%", "300%", "400%", "500%"};

std::filesystem::path ToPath(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The photo's EXIF orientation folded into its pixels, so that the view, the navigator
// and the selection work on the photo as the user sees it and a save writes it upright
// with Orientation 1. Not an undo step: the upright photo is the one loaded. Returns the
// turn done.
TJpegTransform TurnUprightAsLoaded(TImageView& view) {
  // Read before the pixels are turned, and returned so that NavigatorPicture can give its separate
  // decode the same turn.
  const TJpegTransform turn = UprightTransform(ReadOrientation(view.IO().Metadata));
  TPixelProcessor& proc = view.Proc();
  // With AutoUndo on, the turn would enter the undo history and HasChanges would report a photo
  // nobody has edited.
  const bool autoUndo = std::exchange(proc.AutoUndo, false);
  TurnUpright(view);
  proc.AutoUndo = autoUndo;
  return turn;
}

// A JPEG decoded again at the smallest DCT scale that still covers pixels once turned
// as the loaded photo was, the size the navigator shows it at; empty for other formats or
// when that decode fails (the navigator then shrinks the loaded bitmap).
TImageBitmap NavigatorPicture(const QString& path, TFileType type, QSize pixels,
                              TJpegTransform turn) {
  if (type != TFileType::Jpeg) return {};
  try {
    TImageView reduced;
    reduced.Proc().AutoUndo = false;
    // The decoder works on the stored, unturned pixels, so for a quarter turn the wanted box is
    // turned instead. For a 185 x 140 navigator and a photo stored as 4000 x 3000, the box becomes
    // 140 x 185, the fit 140 x 105, and the turned picture 105 x 140 fits the navigator.
    const QSize stored = SwapsSides(turn) ? pixels.transposed() : pixels;
    reduced.Bitmap() =
        LoadKnownImageFileReduced(ToPath(path), reduced.IO(), [stored](int width, int height) {
          const QSize fit = QSize(width, height).scaled(stored, Qt::KeepAspectRatio);
          return std::pair{fit.width(), fit.height()};
        });
    ApplyTurn(reduced.Proc(), turn);
    // Moved explicitly, since Bitmap() is a member of the local view and returning it plainly
    // would not move it.
    return std::move(reduced.Bitmap());
  } catch (const std::exception&) {
    // A failure here is not reported: the photo itself has loaded, and only the thumbnail's source
    // changes.
    return {};
  }
}

// The style follows from what is given: text alone without an icon, the icon alone when text is
// empty, otherwise both side by side. The button takes no keyboard focus.
QToolButton* NewToolButton(const QString& name, const QString& text, const QString& icon = {}) {
  auto* button = new QToolButton;
  button->setObjectName(name);
  button->setText(text);
  button->setFocusPolicy(Qt::NoFocus);
  if (!icon.isEmpty()) button->setIcon(SvgIcon(icon));
  button->setToolButtonStyle(icon.isEmpty()   ? Qt::ToolButtonTextOnly
                             : text.isEmpty() ? Qt::ToolButtonIconOnly
                                              : Qt::ToolButtonTextBesideIcon);
  return button;
}

QToolBar* NewToolBar(const QString& name) {
  auto* bar = new QToolBar;
  bar->setObjectName(name);
  bar->setMovable(false);
  bar->setFloatable(false);
  return bar;
}

// Shows the wait cursor while a photo is read or written.
class TWaitCursor {
 public:
  // Override cursors form a stack in Qt, so each set needs exactly one restore. The destructor
  // provides it also when a load or save throws, and copying is deleted because a copy would
  // restore twice.
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace

TfmRedEyeFixer::TfmRedEyeFixer(TDontAskAgain& dontAskAgain, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      dontAskAgain_(dontAskAgain) {
  setObjectName(QStringLiteral("fmRedEyeFixer"));
  // Closing deletes the window, so it has to be created with new and not used after an accepted
  // close.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(kCaption);
  QPalette ground = palette();
  ground.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
  setPalette(ground);
  setAutoFillBackground(true);

  imgView = new TImageViewWidget;
  imgView->setObjectName(QStringLiteral("imgView"));
  auto* dock = new QVBoxLayout;
  dock->setSpacing(0);
  dock->addWidget(BuildFileBar());
  dock->addWidget(BuildEditBar());
  auto* body = new QHBoxLayout;
  body->addWidget(imgView, 1);
  body->addWidget(BuildSidePanel());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 0, 4, 4);
  layout->addLayout(dock);
  layout->addLayout(body, 1);

  resize(692, 550);
  setMinimumSize(640, 460);
  CenterOnScreen(*this);

  Timer1.setInterval(kStatusMs);
  connect(&Timer1, &QTimer::timeout, this, &TfmRedEyeFixer::Timer1Timer);
  Timer1.start();
  // Needs the view, both bars and their buttons to exist, so it comes after all the building. It
  // sets the button states at once instead of after the first interval.
  Timer1Timer();
}

QToolBar* TfmRedEyeFixer::BuildFileBar() {
  QToolBar* bar = NewToolBar(QStringLiteral("tbFile"));
  // Placeholder text; FormShow or ShowImage writes the real count.
  lblImageCount = new QLabel(QStringLiteral(" Image 1 of 3 "));
  lblImageCount->setObjectName(QStringLiteral("lblImageCount"));
  txtImgFile = new QLineEdit;
  txtImgFile->setObjectName(QStringLiteral("txtImgFile"));
  txtImgFile->setReadOnly(true);
  // 390 wide when there is room; narrower rather than pushing Prev and Next out of sight.
  txtImgFile->setMinimumWidth(160);
  txtImgFile->setMaximumWidth(390);
  txtImgFile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  btnPrev = NewToolButton(QStringLiteral("btnPrev"), QStringLiteral("Prev"));
  btnNext = NewToolButton(QStringLiteral("btnNext"), QStringLiteral("Next"));
  bar->addWidget(lblImageCount);
  bar->addWidget(new QLabel(QStringLiteral("  Filename ")));
  bar->addWidget(txtImgFile);
  bar->addWidget(btnPrev);
  bar->addWidget(btnNext);
  connect(btnPrev, &QToolButton::clicked, this, &TfmRedEyeFixer::btnPrevClick);
  connect(btnNext, &QToolButton::clicked, this, &TfmRedEyeFixer::btnNextClick);
  return bar;
}

QToolBar* TfmRedEyeFixer::BuildEditBar() {
  QToolBar* bar = NewToolBar(QStringLiteral("tbEdit"));
  TBXItem3 = NewToolButton(QStringLiteral("TBXItem3"), {}, QStringLiteral("zoom-out"));
  TBXItem3->setToolTip(QStringLiteral("Zoom Out"));
  TBXItem4 = NewToolButton(QStringLiteral("TBXItem4"), {}, QStringLiteral("zoom-in"));
  TBXItem4->setToolTip(QStringLiteral("Zoom In"));
  cbZoom = new QComboBox;
  cbZoom->setObjectName(QStringLiteral("cbZoom"));
  // A list to choose from that also shows zooms between its items ("120%").
  cbZoom->setEditable(true);
  // The line edit exists only once the box is editable, so setEditable has to come before this and
  // the event filter.
  cbZoom->lineEdit()->setReadOnly(true);
  cbZoom->lineEdit()->installEventFilter(this);  // a click on the text opens the list too
  cbZoom->addItems(kZoomItems);
  cbZoom->setMaxVisibleItems(kZoomItems.size());
  // Adding items selects the first one, "25%". This changes only the text shown, not the selected
  // item.
  cbZoom->setEditText(QStringLiteral("100%"));
  cbZoom->setMinimumWidth(55);
  cbZoom->setFocusPolicy(Qt::NoFocus);
  btnUndo =
      NewToolButton(QStringLiteral("btnUndo"), QStringLiteral("Undo"), QStringLiteral("undo"));
  btnRemoveRedEye = NewToolButton(QStringLiteral("btnRemoveRedEye"), QStringLiteral("Fix Red-Eye"),
                                  QStringLiteral("fix-red-eye"));
  btnSave = NewToolButton(QStringLiteral("btnSave"), QStringLiteral("Save"));
  bar->addWidget(TBXItem3);
  bar->addWidget(TBXItem4);
  bar->addWidget(cbZoom);
  bar->addSeparator();
  bar->addWidget(btnUndo);
  bar->addSeparator();
  bar->addWidget(btnRemoveRedEye);
  bar->addSeparator();
  bar->addWidget(btnSave);
  connect(TBXItem3, &QToolButton::clicked, this, &TfmRedEyeFixer::TBXItem3Click);
  connect(TBXItem4, &QToolButton::clicked, this, &TfmRedEyeFixer::TBXItem4Click);
  // activated is sent for a choice by the user, not for setEditText, so the text that Timer1Timer
  // writes does not come back as a zoom request.
  connect(cbZoom, &QComboBox::activated, this, &TfmRedEyeFixer::cbZoomChange);
  connect(btnUndo, &QToolButton::clicked, this, &TfmRedEyeFixer::btnUndoClick);
  connect(btnRemoveRedEye, &QToolButton::clicked, this, &TfmRedEyeFixer::btnRemoveRedEyeClick);
  connect(btnSave, &QToolButton::clicked, this, &TfmRedEyeFixer::btnSaveClick);
  return bar;
}

QWidget* TfmRedEyeFixer::BuildSidePanel() {
  auto* panel = new QWidget;
  panel->setFixedWidth(185);
  imgNav = new TNavigatorWidget;
  imgNav->setObjectName(QStringLiteral("imgNav"));
  // ShowImage takes the size of the navigator's reduced decode from this fixed size.
  imgNav->setFixedSize(185, 140);

  auto* icon = new QLabel;
  icon->setPixmap(SvgPixmap(QStringLiteral("instruction"), {16, 16}, devicePixelRatioF()));
  Label2 = new QLabel(QStringLiteral("Instruction"));
  Label2->setObjectName(QStringLiteral("Label2"));
  QFont bold = Label2->font();
  bold.setBold(true);
  Label2->setFont(bold);
  Label2->setStyleSheet(QStringLiteral("color: #1d5fb8;"));
  auto* heading = new QHBoxLayout;
  heading->addWidget(icon);
  heading->addWidget(Label2, 1);

  Label1 =
      new QLabel(QStringLiteral("- Select the red-eye area by mouse\n- Click 'Fix Red Eye' "
                                "button\n- Follow the same steps to fix the other red-eye "
                                "problem"));
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  Label1->setStyleSheet(QStringLiteral("color: #606060;"));
  lblNote = new QLabel;
  lblNote->setObjectName(QStringLiteral("lblNote"));
  lblNote->setWordWrap(true);
  lblNote->setStyleSheet(QStringLiteral("color: #a03000;"));
  // Hidden until ShowImage finds a reason why the photo cannot be saved.
  lblNote->hide();

  BitBtn1 = new QPushButton(QStringLiteral("Help"));
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn4 = new QPushButton(QStringLiteral("Close"));
  BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn4);
  connect(BitBtn1, &QPushButton::clicked, this, &TfmRedEyeFixer::BitBtn1Click);
  connect(BitBtn4, &QPushButton::clicked, this, &TfmRedEyeFixer::BitBtn4Click);

  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(imgNav);
  column->addSpacing(8);
  column->addLayout(heading);
  column->addWidget(Label1);
  column->addSpacing(8);
  column->addWidget(lblNote);
  column->addStretch();
  column->addLayout(buttons);
  return panel;
}

// Only stores the list. FormShow reads it once, at the first show, so call this before showing the
// window.
void TfmRedEyeFixer::SetFiles(const QStringList& files) {
  FFiles = files;
}

void TfmRedEyeFixer::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window gets further show events, for example after being hidden. Loading again then would
  // throw away the edits of the current photo.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TfmRedEyeFixer::FormShow() {
  // Set before the first photo is loaded, so that the limit holds for its whole history.
  imgView->View().Proc().SetUndoLimit(kUndoLimit);
  imgNav->SetView(imgView);
  if (FIndex < FFiles.size()) {
    ShowImage(FFiles[FIndex]);
  } else {
    // With an empty list loaded_ stays false, which keeps CanSave false and so keeps
    // FFiles[FIndex] from being read by a save.
    lblImageCount->setText(QStringLiteral(" Image 0 of 0 "));
    imgView->ShowMessage(QStringLiteral("No photos were given."));
  }
  Timer1Timer();
}

void TfmRedEyeFixer::ShowImage(const QString& path) {
  lblImageCount->setText(QStringLiteral(" Image %1 of %2 ").arg(FIndex + 1).arg(FFiles.size()));
  txtImgFile->setText(path);
  TImageView& view = imgView->View();
  // The old photo's undo steps and selection must not be applied to the new one. Its unsaved
  // changes are gone from here on, so MoveTo asks about them before calling this.
  view.Proc().ClearAllUndo();
  view.Selection.reset();
  QString failure;
  TJpegTransform turn = TJpegTransform::None;
  {
    // The inner block ends the wait cursor before the rest of the window is updated.
    const TWaitCursor wait;
    try {
      view.Bitmap() = LoadKnownImageFile(ToPath(path), view.IO());
      turn = TurnUprightAsLoaded(view);
    } catch (const std::exception& error) {
      // Drops whatever the failed load left, so the view does not show the previous photo under
      // the new file name.
      view.Bitmap() = TImageBitmap();
      failure = QString::fromStdString(error.what());
    }
  }
  loaded_ = failure.isEmpty();
  // The size is in device pixels: at a ratio of 2 the 185 x 140 navigator asks for 370 x 280. An
  // empty picture makes the navigator use the loaded bitmap.
  imgNav->SetPicture(loaded_ ? NavigatorPicture(path, view.IO().FileType,
                                                imgNav->size() * imgNav->devicePixelRatioF(), turn)
                             : TImageBitmap());
  imgView->ShowMessage(loaded_ ? QString()
                               : QStringLiteral("This photo cannot be opened:\n") + failure);
  imgView->ImageChanged();
  imgView->CenterImage();
  // Asked after loading because the answer depends on the decoded bitmap as well as the path.
  // After a failed load the reason stays empty, and loaded_ alone blocks saving.
  saveRefusal_ =
      loaded_ ? QString::fromStdString(SaveRefusal(ToPath(path), view.Bitmap())) : QString();
  lblNote->setText(saveRefusal_);
  lblNote->setVisible(!saveRefusal_.isEmpty());
  Timer1Timer();
}

// Goes by the undo history, not by comparing pixels: undoing every step makes the photo count as
// unchanged again.
bool TfmRedEyeFixer::HasChanges() const {
  return imgView->View().Proc().UndoCount() > 0;
}

bool TfmRedEyeFixer::CanSave() const {
  return loaded_ && saveRefusal_.isEmpty();
}

void TfmRedEyeFixer::Timer1Timer() {
  const bool changes = HasChanges();
  btnUndo->setEnabled(changes);
  btnSave->setEnabled(changes && CanSave());
  // Up to 15 significant digits without trailing zeros, so 120 reads "120%".
  const QString zoom = QString::number(imgView->Zoom(), 'g', 15) + QLatin1Char('%');
  // Written only on a difference, as this runs about twenty times a second.
  if (cbZoom->currentText() != zoom) cbZoom->setEditText(zoom);
  btnRemoveRedEye->setEnabled(imgView->View().HasSelection());
  // For an empty list this compares 0 with -1, so Next stays off.
  btnNext->setEnabled(FIndex < FFiles.size() - 1);
  btnPrev->setEnabled(FIndex > 0);
}

void TfmRedEyeFixer::btnRemoveRedEyeClick() {
  // Without a selection the operation would treat the whole photo.
  if (!imgView->View().HasSelection()) return;
  // The navigator's reduced decode is the photo as loaded: from the first fix on the
  // thumbnail is made from the fixed bitmap.
  imgNav->SetPicture({});
  RemoveRedEyes(imgView->View().Proc());
  Timer1Timer();
}

void TfmRedEyeFixer::btnUndoClick() {
  TPixelProcessor& proc = imgView->View().Proc();
  proc.Undo(0);
  // Drops the step just restored. Once the last one is gone, HasChanges turns false and both Undo
  // and Save are switched off.
  proc.ClearUndo(0);
  Timer1Timer();
}

void TfmRedEyeFixer::btnSaveClick() {
  // Checked again here because the button's state can lag behind by one timer interval.
  if (!HasChanges() || !CanSave()) return;
  // The history goes only once the photo is safely written, so a failed save can still
  // be undone.
  if (SaveCurrent()) imgView->View().Proc().ClearAllUndo();
  Timer1Timer();
}

// Callers check HasChanges and CanSave first; a loaded photo also means that FIndex is a valid
// index. The undo history is left alone, so clearing it is up to the caller.
bool TfmRedEyeFixer::SaveCurrent() {
  const QString path = FFiles[FIndex];
  try {
    // Declared inside the try block, so the normal cursor is back before the warning box opens.
    const TWaitCursor wait;
    const TImageView& view = imgView->View();
    SaveInPlace(view.Bitmap(), ToPath(path), view.IO());
    return true;
  } catch (const std::exception& error) {
    QMessageBox::warning(
        this, kCaption,
        QStringLiteral("The photo was not saved.\n") + QString::fromStdString(error.what()));
    return false;
  }
}

bool TfmRedEyeFixer::SaveBeforeMove() {
  // True also for a photo that cannot be saved at all, as otherwise the user could never move past
  // it once it was edited.
  if (!HasChanges() || !CanSave()) return true;
  bool save = false;
  try {
    // When the question was switched off earlier, the photo is saved without asking. Otherwise
    // only Yes saves.
    save = dontAskAgain_.IsDontAskSet(TDsaDialog::RedEye) ||
           dontAskAgain_.ConfirmDontAsk(TDsaDialog::RedEye, QStringLiteral("Confirm"),
                                        kSaveQuestion, this) == TDsaResult::Yes;
  } catch (const std::exception& error) {
    QMessageBox::warning(this, kCaption, QString::fromStdString(error.what()));
    // Without an answer the photo stays, so its changes are not lost.
    return false;
  }
  // No lets the move go on, and ShowImage then discards the changes. After Yes, a failed save
  // keeps the photo in place.
  return !save || SaveCurrent();
}

void TfmRedEyeFixer::MoveTo(int index) {
  // The range is tested before SaveBeforeMove, so a move that cannot happen asks nothing. FIndex
  // changes only afterwards, because SaveCurrent writes to the file at FIndex.
  if (index < 0 || index >= FFiles.size() || !SaveBeforeMove()) return;
  FIndex = index;
  ShowImage(FFiles[FIndex]);
}

void TfmRedEyeFixer::btnNextClick() {
  MoveTo(FIndex + 1);
}

void TfmRedEyeFixer::btnPrevClick() {
  MoveTo(FIndex - 1);
}

void TfmRedEyeFixer::TBXItem3Click() {
  // Steps are in percentage points: 100% goes to 80%, whatever the list in cbZoom holds.
  imgView->SetZoom(imgView->Zoom() - kZoomStep);
  Timer1Timer();
}

void TfmRedEyeFixer::TBXItem4Click() {
  imgView->SetZoom(imgView->Zoom() + kZoomStep);
  Timer1Timer();
}

void TfmRedEyeFixer::cbZoomChange(int item) {
  // Takes the chosen item's own text, not the edit text, which Timer1Timer may rewrite. "150%"
  // becomes 150.
  QString text = cbZoom->itemText(item);
  text.chop(1);  // the "%"
  bool ok = false;
  const int zoom = text.toInt(&ok);
  if (ok) imgView->SetZoom(zoom);
  Timer1Timer();
}

void TfmRedEyeFixer::BitBtn4Click() {
  // Goes through closeEvent, so unsaved changes are asked about here too.
  close();
}

// Unlike SaveBeforeMove this always asks, without looking at dontAskAgain_, and offers Cancel. The
// window stays open on Cancel and when the save after Yes fails; No closes it and drops the
// changes.
void TfmRedEyeFixer::closeEvent(QCloseEvent* event) {
  if (!HasChanges() || !CanSave()) {
    event->accept();
    return;
  }
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), kSaveQuestion,
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
  box.setDefaultButton(QMessageBox::Yes);
  // Escape counts as Cancel, so dismissing the question loses nothing.
  box.setEscapeButton(QMessageBox::Cancel);
  const int answer = box.exec();
  if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !SaveCurrent()))
    event->ignore();
  else
    event->accept();
}

bool TfmRedEyeFixer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cbZoom->lineEdit() && event->type() == QEvent::MouseButtonPress) {
    cbZoom->showPopup();
    // The press is consumed and does not reach the line edit, which would otherwise start a text
    // selection under the open list.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TfmRedEyeFixer::BitBtn1Click() {
  ShowHelp(HelpContextRedEyeFixer, this);
}

}  // namespace tw
