// The preview half of the processor editor: the panel on its right edge, the preview
// runs on the preview thread, the file list and its controls, drops and the preview window.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <utility>

#include "editor/PreviewImage.h"
#include "editor/PreviewWorker.h"
#include "editor/ProcPreviewForm.h"
#include "editor/ProcessorForm.h"
#include "editor/ProcessorPage.h"
#include "platform/AppFolders.h"

namespace tw {

namespace {

// Below this client width a drop opens the preview panel.
constexpr int OpenPanelWidth = 750;

// The open dialog's filter: all common graphic files, all files, then one entry per kind.
const QString PreviewFilesFilter = QStringLiteral(
    "All graphic files (*.tif *.tiff *.gif *.jpg *.jpeg *.pcx *.bmp *.ico *.cur *.png *.wmf "
    "*.emf *.tga *.pxm *.wbmp *.jp2 *.j2k *.dcx *.crw *.avi *.mpg *.wmv);;"
    "All files (*);;"
    "TIFF (*.tif *.tiff);;GIF (*.gif);;JPEG (*.jpg *.jpeg);;PCX (*.pcx);;"
    "Windows bitmap (*.bmp);;Icon (*.ico);;Cursor (*.cur);;PNG (*.png);;"
    "Windows metafile (*.wmf);;Enhanced metafile (*.emf);;Targa (*.tga);;"
    "Portable pixmap (*.pxm *.pbm *.pgm *.ppm);;Wireless bitmap (*.wbmp);;"
    "JPEG 2000 (*.jp2);;JPEG 2000 code stream (*.j2k);;Multipage PCX (*.dcx);;"
    "Camera raw (*.crw);;AVI video (*.avi);;MPEG video (*.mpg);;Windows Media Video (*.wmv)");

// The local files of a drop, in the order the drag source lists them.
QStringList DroppedFiles(const QMimeData* data) {
  // Gives an empty list for null data, for a drop without URLs and for one holding only web
  // addresses; dragEnterEvent and dropEvent both take an empty list as a drop to ignore.
  QStringList files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

// Builds the line under the result picture. In an English locale a 300 by 200 result of 1536 bytes
// reads "300 × 200 px, 1.5 kB", because the traditional format divides by 1024. When the format
// cannot be written there is no byte count to show, so a note takes its place.
QString ResultFigures(const TPreviewOutcome& outcome) {
  const QString size =
      QStringLiteral("%1 × %2 px").arg(outcome.ResultWidth).arg(outcome.ResultHeight);
  if (!outcome.ResultWritable) return size + QStringLiteral(", format not writable");
  return size + QStringLiteral(", ") +
         QLocale::system().formattedDataSize(qint64(outcome.ResultBytes), 1,
                                             QLocale::DataSizeTraditionalFormat);
}

}  // namespace

// Fills TabControl1, which must exist before this call: it is the Qt parent of the widgets made
// here and deletes them with itself. UpdatePreviewStatus and GeneratePreview use these widgets, so
// neither may run earlier.
void TfmProcessor::BuildPreviewPanel() {
  auto makeImage = [this](const char* name) {
    auto* image = new TPreviewImage(TPreviewImage::TGround::White, TabControl1);
    image->setObjectName(QString::fromLatin1(name));
    // GeneratePreview derives the thumbnail size from ImgSrc, so the fixed size also decides how
    // large a thumbnail is asked for, even while the panel is closed.
    image->setFixedSize(152, 120);
    return image;
  };
  auto makeButton = [this](const QString& caption, const char* name) {
    auto* button = new QPushButton(caption, TabControl1);
    button->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default otherwise, and Enter could then start a preview
    // instead of pressing the dialog's default button.
    button->setAutoDefault(false);
    return button;
  };
  auto makeField = [this](const char* name) {
    auto* field = new QLineEdit(TabControl1);
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    return field;
  };
  Label25 = new QLabel(QStringLiteral("Original"), TabControl1);
  Label25->setObjectName(QStringLiteral("Label25"));
  ImgSrc = makeImage("ImgSrc");
  Label26 = new QLabel(QStringLiteral("Result"), TabControl1);
  Label26->setObjectName(QStringLiteral("Label26"));
  imgResult = makeImage("imgResult");
  lblResultSize = new QLabel(TabControl1);
  lblResultSize->setObjectName(QStringLiteral("lblResultSize"));
  lblResultSize->setWordWrap(true);
  lblResultSize->setToolTip(
      QStringLiteral("Size of the result in the output format with its options"));
  txtFileName = makeField("txtFileName");
  txtImgFilePos = makeField("txtImgFilePos");
  // A start text only; UpdatePreviewStatus replaces it with "0/0" or the real position.
  txtImgFilePos->setText(QStringLiteral("1/100"));
  txtImgFilePos->setAlignment(Qt::AlignCenter);
  btnPrev = makeButton(QStringLiteral("Prev"), "btnPrev");
  // The step btnPrevClick adds to the current index. Both buttons share that slot, so the sign of
  // this property is all that tells them apart.
  btnPrev->setProperty("Tag", -1);
  btnNext = makeButton(QStringLiteral(" Next"), "btnNext");
  btnNext->setProperty("Tag", 1);
  SpeedButton4 = new QToolButton(TabControl1);
  SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
  SpeedButton4->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  SpeedButton4->setToolTip(QStringLiteral("Load images for previewing"));
  SpeedButton4->setFocusPolicy(Qt::StrongFocus);
  btnUpdatePreview = makeButton(QStringLiteral("&Update Preview"), "btnUpdatePreview");
  btnLargePreview = makeButton(QStringLiteral("Lar&ge Preview"), "btnLargePreview");
  btnLargePreview->setToolTip(QStringLiteral("Large Preview"));
  connect(btnPrev, &QPushButton::clicked, this, &TfmProcessor::btnPrevClick);
  connect(btnNext, &QPushButton::clicked, this, &TfmProcessor::btnPrevClick);
  connect(btnUpdatePreview, &QPushButton::clicked, this, &TfmProcessor::btnUpdatePreviewClick);
  connect(btnLargePreview, &QPushButton::clicked, this, &TfmProcessor::btnLargePreviewClick);
  connect(SpeedButton4, &QToolButton::clicked, this, &TfmProcessor::SpeedButton4Click);

  auto* steps = new QHBoxLayout;
  steps->setSpacing(2);
  steps->addWidget(btnPrev);
  steps->addWidget(txtImgFilePos, 1);
  steps->addWidget(btnNext);
  auto* file = new QHBoxLayout;
  file->setSpacing(2);
  file->addWidget(txtFileName, 1);
  file->addWidget(SpeedButton4);
  auto* column = new QVBoxLayout(TabControl1);
  column->setContentsMargins(6, 6, 6, 6);
  column->setSpacing(3);
  column->addWidget(Label25);
  column->addWidget(ImgSrc, 0, Qt::AlignHCenter);
  column->addWidget(Label26);
  column->addWidget(imgResult, 0, Qt::AlignHCenter);
  column->addWidget(lblResultSize);
  column->addStretch(1);
  column->addLayout(file);
  column->addLayout(steps);
  column->addWidget(btnUpdatePreview);
  column->addWidget(btnLargePreview);
}

// The index goes back to 0 before UpdatePreviewStatus reads the list with it; an old index of 5
// would lie outside a new list of two files. With an empty list the controls are disabled and
// GeneratePreview returns at once, so the pictures shown before stay.
void TfmProcessor::SetFiles(const QStringList& files) {
  FPreviewFiles = files;
  FPreviewIndex = 0;
  UpdatePreviewStatus();
  GeneratePreview(0);
}

QString TfmProcessor::PreviewFile() {
  return QString::fromStdString((TempFolder() / "Preview.jpg").string());
}

// Starts a run and returns without waiting; PreviewArrived takes the outcome. The index is not
// remembered here, so callers set FPreviewIndex themselves. An index outside the list does
// nothing, which also covers the empty list.
void TfmProcessor::GeneratePreview(int index) {
  if (index < 0 || index >= FPreviewFiles.size()) return;
  // Must come before the processor is copied, or the preview would show the settings of the last
  // store and not those on screen.
  StoreControls();
  TPreviewRequest request;
  // Raising the id makes IsPreviewBusy true at once: with both counters at 4 this request becomes
  // 5, and the dialog counts as busy until outcome 5 arrives.
  request.Id = ++latestRequest_;
  request.Processor = *processor_;
  // The run never asks about replacing the preview file; the copy carries no question
  // (its answers would come from another thread) and the dialog's own setting stays.
  request.Processor.AskOverwrite = false;
  request.Processor.OverwriteQuestion = {};
  // Errors gathered by the working processor earlier must not travel with the copy and look like
  // errors of this run.
  request.Processor.Errors.clear();
  request.Source = FPreviewFiles[index].toStdString();
  request.PreviewFile = PreviewFile().toStdString();
  // The thumbnail is asked for in device pixels so that it stays sharp on scaled screens: 152 by
  // 120 at a ratio of 1.5 gives 228 by 180.
  request.ThumbSize = ImgSrc->size() * devicePixelRatioF();
  // Kept apart from the list because the list may be replaced by an empty one while the run is
  // going, and the error box still has to name the right file.
  requestedFile_ = FPreviewFiles[index];
  std::error_code ignored;  // a folder that cannot be made fails the run with its reason
  std::filesystem::create_directories(TempFolder(), ignored);
  lblResultSize->setText(QStringLiteral("Making the preview..."));
  previewWorker_->Request(std::move(request));
}

void TfmProcessor::PreviewArrived(const TPreviewOutcome& outcome) {
  // If request 6 is made while 5 is running, outcome 5 is dropped here and changes neither the
  // pictures nor shownRequest_, so the dialog stays busy until 6 arrives.
  if (outcome.Id != latestRequest_) return;  // a newer request is on its way
  shownRequest_ = outcome.Id;
  // Source and result are taken separately. When the source could be read but the processing
  // failed, the new original appears, the previous result stays in place, and its size text is
  // cleared below.
  if (!outcome.SourceThumb.isNull()) {
    ImgSrc->SetImage(outcome.SourceThumb);
    sourceLarge_ = outcome.SourceLarge;
  }
  if (!outcome.ResultThumb.isNull()) {
    imgResult->SetImage(outcome.ResultThumb);
    resultLarge_ = outcome.ResultLarge;
    lblResultSize->setText(ResultFigures(outcome));
  } else {
    lblResultSize->clear();
  }
  // Read and cleared before the error box opens, since exec runs an event loop in which another
  // click or outcome can use the flag again.
  const bool large = std::exchange(largeWhenDone_, false);
  if (!outcome.Error.isEmpty())
    QMessageBox(QMessageBox::Critical, windowTitle(),
                QStringLiteral("Unable to generate the preview of ") + requestedFile_ +
                    QStringLiteral("\n") + outcome.Error,
                QMessageBox::Ok, this)
        .exec();
  // Runs after a failure too; the window then shows the pictures last kept in sourceLarge_ and
  // resultLarge_.
  if (large) ShowLargePreview();
}

void TfmProcessor::ShowLargePreview() {
  fmProcPreview->SetImages(sourceLarge_, resultLarge_);
  fmProcPreview->show();
  fmProcPreview->raise();
}

// Ends previewing in an order that matters: the worker is waited for first, so that no run can
// write the preview file again after it is removed at the end.
void TfmProcessor::StopPreview() {
  previewWorker_->WaitIdle();
  // Both counters move to an id that was never requested. With 7 asked for and 6 shown, both
  // become 8: outcome 7, if still queued, no longer matches, and IsPreviewBusy turns false.
  latestRequest_ = shownRequest_ = latestRequest_ + 1;  // nothing still on its way is shown
  largeWhenDone_ = false;
  fmProcPreview->hide();
  std::error_code ignored;  // no preview written: nothing to remove
  std::filesystem::remove(PreviewFile().toStdString(), ignored);
}

// Slot of both Prev and Next. Called directly, without a sender, the step is 0 and the current
// file is previewed again. A step past either end is ignored.
void TfmProcessor::btnPrevClick() {
  const int step = sender() ? sender()->property("Tag").toInt() : 0;
  const int index = FPreviewIndex + step;
  if (index < 0 || index >= FPreviewFiles.size()) return;
  FPreviewIndex = index;
  UpdatePreviewStatus();
  // An open preview window follows the new file, while a closed one stays closed.
  largeWhenDone_ = fmProcPreview->isVisible();
  GeneratePreview(FPreviewIndex);
}

void TfmProcessor::btnUpdatePreviewClick() {
  largeWhenDone_ = fmProcPreview->isVisible();
  GeneratePreview(FPreviewIndex);
}

// The window is not opened here but by PreviewArrived, so it appears with the fresh pictures.
void TfmProcessor::btnLargePreviewClick() {
  largeWhenDone_ = true;
  GeneratePreview(FPreviewIndex);
}

// Several files can be chosen at once and replace the whole list; cancelling leaves the list and
// the preview as they are.
void TfmProcessor::SpeedButton4Click() {
  QFileDialog dialog(this, QStringLiteral("Load images for previewing"), QString(),
                     PreviewFilesFilter);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  if (dialog.exec() == QDialog::Accepted) SetFiles(dialog.selectedFiles());
}

// Qt delivers no drop event unless the drag is accepted here, so this test has to let through
// whatever dropEvent can use.
void TfmProcessor::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TfmProcessor::dropEvent(QDropEvent* event) {
  QStringList files = DroppedFiles(event->mimeData());
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  // Files listed as a, b, c become c, b, a, so c is previewed first and shown as "1/3".
  std::reverse(files.begin(), files.end());  // read from the last to the first
  SetFiles(files);
  // The preview is already under way by now; its result fills the panel when it arrives.
  if (width() < OpenPanelWidth) SetPreviewOpen(true);
}

// Brings the panel's controls in line with the list, the index and the mode, so it has to run
// after a change to any of them. For index 1 of three files both step buttons are enabled and the
// position reads "2/3".
void TfmProcessor::UpdatePreviewStatus() {
  const auto n = FPreviewFiles.size();
  btnPrev->setEnabled(n >= 1 && FPreviewIndex >= 1);
  btnNext->setEnabled(n >= 1 && FPreviewIndex < n - 1);
  for (QWidget* control :
       {static_cast<QWidget*>(txtImgFilePos), static_cast<QWidget*>(btnUpdatePreview),
        static_cast<QWidget*>(btnLargePreview)})
    control->setEnabled(n > 0);
  txtImgFilePos->setText(n == 0 ? QStringLiteral("0/0")
                                : QStringLiteral("%1/%2").arg(FPreviewIndex + 1).arg(n));
  // The test for an empty list also guards the element access, as index 0 does not exist then.
  txtFileName->setText(n == 0 ? QString() : QFileInfo(FPreviewFiles[FPreviewIndex]).fileName());
  // In mode ProcessFiles the list is the set of files about to be processed, so the drop hint is
  // hidden and the button that would replace the list is disabled.
  const bool dropsOffered = mode_ != TProcessorMode::ProcessFiles;
  tabProcessor->Image18->setVisible(dropsOffered);
  tabProcessor->lblDropHint->setVisible(dropsOffered);
  SpeedButton4->setEnabled(dropsOffered);
}

}  // namespace tw
