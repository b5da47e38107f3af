// The editor's preview: the file list and its controls, the runs off the GUI thread with
// the newest request winning, the figures of the result, the error box and the large
// preview window.
#include <QCheckBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <filesystem>
#include <functional>

#include "editor/PreviewImage.h"
#include "editor/PreviewWorker.h"
#include "editor/ProcPreviewForm.h"
#include "editor/ProcessorForm.h"
#include "editor/ProcessorPage.h"
#include "imageio/ImageLoader.h"
#include "tests/editor/MessageBoxCatcher.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestSupport.h"

using namespace tw;
namespace fs = std::filesystem;

namespace {

// A photo-like JPEG of that size.
QString WriteJpeg(const fs::path& path, int width, int height) {
  SaveImageFile(test::MakeGradient(width, height), path, TIOParams{});
  return QString::fromStdString(path.string());
}

// Sends the enter, move and drop events a real drag delivers, in that order. The events only point
// to data; sendEvent returns after they are handled, so the local object lives long enough.
void DropFiles(QWidget& target, const QStringList& files) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& file : files) urls << QUrl::fromLocalFile(file);
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&target, &enter);
  QDragMoveEvent move(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&target, &move);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&target, &drop);
}

// Switches the procedure on before its size is filled in, because a page's controls take input
// while its procedure is on. It asks for no preview itself; callers click btnUpdatePreview
// afterwards.
void SwitchResizeOn(TfmProcessor& form, int width, int height) {
  form.tabProcessor->SetProcedureEnabled(QStringLiteral("Resize"), true);
  form.findChild<QSpinBox*>(QStringLiteral("seResizeW"))->setValue(width);
  form.findChild<QSpinBox*>(QStringLiteral("seResizeH"))->setValue(height);
}

// qWaitFor keeps the event loop running, which lets the worker's results reach the form. After 20
// seconds it gives up and returns false, so callers wrap it in QVERIFY.
bool WaitForPreview(const TfmProcessor& form) {
  return QTest::qWaitFor([&] { return !form.IsPreviewBusy(); }, 20000);
}

}  // namespace

// Tests the preview at two levels. Some slots drive a TfmProcessor through its buttons, wait with
// WaitForPreview and read the views and labels; others call RunPreview directly with a
// TPreviewRequest and a TPreviewKept, which shows the outcome without threads or a form. Each slot
// writes its photos to its own temporary folder, while the folder behind TARNWELL_HOME belongs to
// the test object and is shared by all slots.
class PreviewTest : public QObject {
  Q_OBJECT

  test::TTempDir home_;
  // Declared after home_ because its initialiser reads that folder's path. Members are destroyed
  // in reverse, so it also goes before the folder does.
  test::TScopedEnv homeEnv_{"TARNWELL_HOME", home_.Path().string()};

 private slots:
  void dropListsTheFilesLastFirstAndOpensThePanel();
  void controlsFollowTheFileList();
  void resultIsAJpegAndItsFiguresAreThoseOfTheOutputFormat();
  void previewLeavesTheSourceAndTheQuestionAlone();
  void failureShowsTheErrorBoxAndKeepsTheViews();
  void keptPhotoAndCopiesFollowTheFileAndTheViews();
  void largePhotoGetsItsCopiesBesideTheRecipe_data();
  void largePhotoGetsItsCopiesBesideTheRecipe();
  void burstOfRequestsShowsExactlyTheLastOne();
  void largePreviewWindowFollowsUpdatesAndItsControls();
  void closingRemovesThePreviewFile();
};

void PreviewTest::dropListsTheFilesLastFirstAndOpensThePanel() {
  test::TTempDir temp;
  const QStringList files{WriteJpeg(temp / "A.jpg", 40, 30), WriteJpeg(temp / "B.jpg", 40, 30),
                          WriteJpeg(temp / "C.jpg", 40, 30)};
  TfmProcessor form;
  form.show();
  QVERIFY(form.acceptDrops());
  QVERIFY(!form.IsPreviewOpen());
  DropFiles(form, files);
  // Dropped files are listed in reverse, so the last one dropped, C.jpg, comes first and is the
  // one shown as 1/3.
  QCOMPARE(form.PreviewFiles(), (QStringList{files[2], files[1], files[0]}));
  QVERIFY(form.IsPreviewOpen());
  QVERIFY(WaitForPreview(form));
  // Calls the timer's handler directly, so the labels and buttons are up to date without waiting
  // for a tick.
  form.tmrControlStatusTimer();
  QCOMPARE(form.txtImgFilePos->text(), QString("1/3"));
  QCOMPARE(form.txtFileName->text(), QString("C.jpg"));
  QVERIFY(!form.btnPrev->isEnabled());
  QVERIFY(form.btnNext->isEnabled());
  QVERIFY(!form.ImgSrc->Image().isNull());
  QVERIFY(!form.imgResult->Image().isNull());

  TfmProcessor processFiles;
  // In this mode the form refuses drops altogether.
  processFiles.SetMode(TProcessorMode::ProcessFiles);
  processFiles.show();
  QVERIFY(!processFiles.acceptDrops());
}

void PreviewTest::controlsFollowTheFileList() {
  test::TTempDir temp;
  TfmProcessor form;
  form.tmrControlStatusTimer();
  QCOMPARE(form.txtImgFilePos->text(), QString("0/0"));
  QCOMPARE(form.txtFileName->text(), QString());
  // The casts give the list one element type, as a braced list in a range for needs.
  for (QWidget* control :
       {static_cast<QWidget*>(form.btnPrev), static_cast<QWidget*>(form.btnNext),
        static_cast<QWidget*>(form.btnUpdatePreview), static_cast<QWidget*>(form.btnLargePreview)})
    QVERIFY(!control->isEnabled());
  QVERIFY(form.SpeedButton4->isEnabled());
  // Asks isHidden, not isVisible: this form isn't shown, so isVisible would be false for its
  // children whatever their own state.
  QVERIFY(!form.tabProcessor->lblDropHint->isHidden());

  // Unlike a drop, SetFiles keeps the given order, so Next leads from one.jpg to two.jpg at index
  // 1.
  form.SetFiles({WriteJpeg(temp / "one.jpg", 40, 30), WriteJpeg(temp / "two.jpg", 50, 30)});
  form.btnNext->click();
  form.tmrControlStatusTimer();
  QCOMPARE(form.PreviewIndex(), 1);
  QCOMPARE(form.txtImgFilePos->text(), QString("2/2"));
  QCOMPARE(form.txtFileName->text(), QString("two.jpg"));
  QVERIFY(form.btnPrev->isEnabled());
  QVERIFY(!form.btnNext->isEnabled());
  QVERIFY(WaitForPreview(form));
  // The widths differ, 40 and 50, so this shows that the figures belong to the second file even
  // though Next was clicked without waiting for the first preview.
  QVERIFY(form.lblResultSize->text().startsWith(QString("50 × 30 px")));

  form.SetMode(TProcessorMode::ProcessFiles);
  QVERIFY(!form.SpeedButton4->isEnabled());
  QVERIFY(form.tabProcessor->lblDropHint->isHidden());
  QVERIFY(form.tabProcessor->Image18->isHidden());
}

// The worker's body on one request: the preview file is a JPEG whatever the output
// format, and the bytes are those the batch writes in the output format.
void PreviewTest::resultIsAJpegAndItsFiguresAreThoseOfTheOutputFormat() {
  test::TTempDir temp;
  const fs::path source = temp / "photo.jpg";
  WriteJpeg(source, 120, 80);
  TPreviewKept kept;              // the photo decoded once, as the worker keeps it
  for (int format : {5, 1, 3}) {  // PNG, JPEG, BMP
    TPreviewRequest request;
    request.Processor.SetResize(60, 40, true, false);
    request.Processor.SaveFormat = format;
    // A setting of the recipe that changes the size of a JPEG; ResultBytes has to agree with a
    // batch file written with the same setting.
    request.Processor.JPEGSettings.SetInt("Quality", 30);
    request.Source = source.string();
    request.PreviewFile = (temp / "Preview.jpg").string();
    request.ThumbSize = {152, 120};
    // Copied before RunPreview, so nothing done to the request during the preview can carry over
    // into the batch run it is compared with.
    TProcessor batch = request.Processor;
    const TPreviewOutcome outcome = RunPreview(request, kept);
    QCOMPARE(outcome.Error, QString());
    TIOParams io;
    LoadKnownImageFile(request.PreviewFile, io);
    QCOMPARE(io.FileType, TFileType::Jpeg);
    QCOMPARE(outcome.ResultWidth, 60);
    QCOMPARE(outcome.ResultHeight, 40);

    const fs::path out = temp / "out";
    fs::create_directories(out);
    batch.OutFolder = out.string();
    batch.ProcessFile(source.string());
    QCOMPARE(batch.Errors, std::vector<std::string>{});
    // Takes the folder's only entry. That needs the batch to have written a file, hence the check
    // of Errors before it, and the removal below keeps the next format from finding two.
    const fs::path written = *fs::directory_iterator(out);
    QCOMPARE(outcome.ResultBytes, fs::file_size(written));
    fs::remove(written);
  }
}

void PreviewTest::previewLeavesTheSourceAndTheQuestionAlone() {
  test::TTempDir temp;
  const QString source = WriteJpeg(temp / "keep.jpg", 40, 30);
  TfmProcessor form;
  form.rbOutRename->setChecked(true);
  form.cbAskOverwrite->setChecked(true);
  // In place before the first request, so that a box shown by any of the runs is both recorded and
  // closed; an open modal box would otherwise hold up the test.
  test::TMessageBoxCatcher boxes;
  form.SetFiles({source});
  QVERIFY(WaitForPreview(form));
  form.btnUpdatePreview->click();  // the preview file exists now
  QVERIFY(WaitForPreview(form));
  QVERIFY(QFileInfo::exists(source));
  QVERIFY(QFileInfo::exists(TfmProcessor::PreviewFile()));
  // The preview must neither ask nor alter these choices: the controls and the processor keep what
  // the user set, and the empty list below shows that no question came up.
  QVERIFY(form.rbOutRename->isChecked());
  QVERIFY(form.cbAskOverwrite->isChecked());
  QVERIFY(form.Processor()->AskOverwrite);
  QCOMPARE(boxes.Texts, QStringList());
}

void PreviewTest::failureShowsTheErrorBoxAndKeepsTheViews() {
  test::TTempDir temp;
  const QString good = WriteJpeg(temp / "good.jpg", 40, 30);
  const QString broken = QString::fromStdString((temp / "broken.jpg").string());
  test::WriteFileBytes(broken.toStdString(), "not a picture");
  TfmProcessor form;
  test::TMessageBoxCatcher boxes;
  form.SetFiles({good, broken});
  QVERIFY(WaitForPreview(form));
  // The pictures of the good file. A failed run must leave both views exactly as they were, not
  // clear them.
  const QImage shownSource = form.ImgSrc->Image();
  const QImage shownResult = form.imgResult->Image();
  form.btnNext->click();
  QVERIFY(WaitForPreview(form));
  // Waits as well, since the catcher looks for a box on a 5 ms timer and may record it a little
  // after the preview stops being busy.
  QTRY_COMPARE(boxes.Texts.size(), 1);
  QCOMPARE(boxes.Texts[0],
           QString("Unable to generate the preview of ") + broken + "\nUnknown Image File!");
  QCOMPARE(boxes.Icons[0], QMessageBox::Critical);
  QCOMPARE(form.ImgSrc->Image(), shownSource);
  QCOMPARE(form.imgResult->Image(), shownResult);
  form.btnPrev->click();  // the list stays usable
  QVERIFY(WaitForPreview(form));
  // Still one box: returning to the good file succeeds and the earlier error isn't shown again.
  QCOMPARE(boxes.Texts.size(), 1);
}

// Requests one after another with what the worker keeps between them: each shows what a
// first request would, also after the file changed on disk or the views changed size.
void PreviewTest::keptPhotoAndCopiesFollowTheFileAndTheViews() {
  test::TTempDir temp;
  const fs::path photo = temp / "photo.jpg";
  struct TStep {
    const char* What;
    std::function<void(TPreviewRequest&)> Change;
  };
  // The steps add up on one request and one kept state, so their order matters. The first writes
  // the photo, the next two change the recipe and then the view size, and the last changes the
  // file alone.
  const TStep steps[] = {
      {"the first request", [&](TPreviewRequest&) { WriteJpeg(photo, 3600, 90); }},
      {"another resize", [](TPreviewRequest& r) { r.Processor.SetResize(300, 200, true, false); }},
      {"smaller views",
       [](TPreviewRequest& r) {
         r.ThumbSize = {76, 60};
       }},
      {"the file replaced",
       [&](TPreviewRequest&) {
         // Same path and same 3600 x 90, so neither the name nor the dimensions give the change
         // away; a kept photo that went stale would show up as a wrong picture.
         SaveImageFile(test::MakePattern(3600, 90, TPixelLayout::Rgb24), photo, TIOParams{});
       }},
  };
  TPreviewRequest request;
  request.Processor.SetResize(900, 600, true, false);
  request.Source = photo.string();
  request.PreviewFile = (temp / "Preview.jpg").string();
  request.ThumbSize = {152, 120};
  TPreviewKept kept;
  for (const TStep& step : steps) {
    step.Change(request);
    TPreviewRequest first = request;
    // An empty state for each step gives the answer of a first request, made from a copy so that
    // both runs start from the same settings.
    TPreviewKept nothingKept;
    const TPreviewOutcome expected = RunPreview(first, nothingKept);
    const TPreviewOutcome outcome = RunPreview(request, kept);
    QVERIFY2(outcome.Error.isEmpty(), step.What);
    QVERIFY2(outcome.SourceThumb == expected.SourceThumb, step.What);
    QVERIFY2(outcome.SourceLarge == expected.SourceLarge, step.What);
    QVERIFY2(outcome.ResultLarge == expected.ResultLarge, step.What);
    QCOMPARE(outcome.ResultBytes, expected.ResultBytes);
  }
}

void PreviewTest::largePhotoGetsItsCopiesBesideTheRecipe_data() {
  QTest::addColumn<bool>("previewWritable");
  QTest::newRow("made") << true;
  QTest::newRow("the preview file cannot be written") << false;
}

// More than twice the window's side: the photo's copies are finished while the recipe
// runs, and are there also when the recipe fails.
void PreviewTest::largePhotoGetsItsCopiesBesideTheRecipe() {
  QFETCH(bool, previewWritable);
  test::TTempDir temp;
  TPreviewRequest request;
  request.Source = WriteJpeg(temp / "wide.jpg", 3600, 90).toStdString();
  // The folder named missing isn't created, so writing the preview file there fails after the
  // photo itself could be read.
  request.PreviewFile = (temp / (previewWritable ? "" : "missing") / "Preview.jpg").string();
  request.ThumbSize = {152, 120};
  TPreviewKept kept;
  const TPreviewOutcome outcome = RunPreview(request, kept);
  QCOMPARE(outcome.Error.isEmpty(), previewWritable);
  // The long side is brought to 1600, and 90 x 1600 / 3600 gives 40. For the thumbnail, 152 wide,
  // the height is 3.8, rounded to 4.
  QCOMPARE(outcome.SourceLarge.size(), QSize(1600, 40));
  QCOMPARE(outcome.SourceThumb.size(), QSize(152, 4));
  for (const QImage& copy : {outcome.SourceLarge, outcome.SourceThumb}) {
    const int middle = copy.height() / 2;
    // Both ends of the middle row are checked, so a copy left unfinished or cut off at one side
    // fails even though its size is right.
    QVERIFY(qBlue(copy.pixel(0, middle)) < 16);  // the gradient runs from left to right
    QVERIFY(qBlue(copy.pixel(copy.width() - 1, middle)) > 239);
  }
  // A failed recipe gives no large result, while the source copies above are still complete.
  QCOMPARE(outcome.ResultLarge.isNull(), !previewWritable);
}

// Twenty settings in quick succession: only the last one's result is shown, and nothing
// older arrives after it.
void PreviewTest::burstOfRequestsShowsExactlyTheLastOne() {
  test::TTempDir temp;
  TfmProcessor form;
  form.SetFiles({WriteJpeg(temp / "photo.jpg", 900, 600)});
  QVERIFY(WaitForPreview(form));
  // Opens the large window first, because its image is where the burst's result is read.
  form.btnLargePreview->click();
  QVERIFY(WaitForPreview(form));
  for (int i = 1; i <= 20; ++i) {
    // Each setting keeps the photo's 3:2 shape but has its own size, from 15 x 10 to 300 x 200, so
    // the size of the shown image tells which request it came from.
    SwitchResizeOn(form, 15 * i, 10 * i);
    form.btnUpdatePreview->click();
  }
  QVERIFY(WaitForPreview(form));
  // Gives an older result time to turn up after the form reports itself idle; if one did, the
  // checks below would see its size.
  QTest::qWait(300);
  QCOMPARE(form.PreviewWindow()->ImgResult->Image().size(), QSize(300, 200));
  QVERIFY(form.lblResultSize->text().startsWith(QString("300 × 200 px")));
}

void PreviewTest::largePreviewWindowFollowsUpdatesAndItsControls() {
  test::TTempDir temp;
  TfmProcessor form;
  form.show();
  form.SetFiles({WriteJpeg(temp / "photo.jpg", 400, 300)});
  QVERIFY(WaitForPreview(form));
  TfmProcPreview* window = form.PreviewWindow();
  // The window object exists before the button is clicked, but stays out of sight until then.
  QVERIFY(!window->isVisible());
  form.btnLargePreview->click();
  QTRY_VERIFY(window->isVisible());
  QCOMPARE(window->windowTitle(), QString("Preview"));
  QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
  QCOMPARE(window->ImgSrc->Image().size(), QSize(400, 300));
  QCOMPARE(window->ImgResult->Image().size(), QSize(400, 300));
  QCOMPARE(window->pnlSrc->width(), window->width() / 2);

  SwitchResizeOn(form, 200, 150);
  form.btnUpdatePreview->click();
  QVERIFY(WaitForPreview(form));
  QCOMPARE(window->ImgResult->Image().size(), QSize(200, 150));
  // The small view scales the 200 x 150 result to fit 152 x 120: the width limits it, and 150 x
  // 152 / 200 = 114. The large window above shows it unscaled.
  QCOMPARE(form.imgResult->Image().size(), QSize(152, 114));

  QVERIFY(window->btnDouble->isChecked());
  // The panel's own close button and btnDouble stay in step: closing the source panel also unticks
  // the button, and clicking that brings the panel back.
  window->pnlSrcCloseBtn->click();
  QVERIFY(!window->btnDouble->isChecked());
  QVERIFY(window->pnlSrc->isHidden());
  window->btnDouble->click();
  QVERIFY(!window->pnlSrc->isHidden());
  QVERIFY(window->ImgSrc->Smooth() && window->ImgResult->Smooth());
  // One check box switches the smoothing of both pictures together.
  window->CheckBox1->click();
  QVERIFY(!window->ImgSrc->Smooth() && !window->ImgResult->Smooth());
  window->Button1->click();
  QVERIFY(!window->isVisible());
}

void PreviewTest::closingRemovesThePreviewFile() {
  test::TTempDir temp;
  TfmProcessor form;
  form.show();
  form.SetFiles({WriteJpeg(temp / "photo.jpg", 40, 30)});
  QVERIFY(WaitForPreview(form));
  QVERIFY(QFileInfo::exists(TfmProcessor::PreviewFile()));
  form.btnUpdatePreview->click();
  // Follows the click without a wait. The checks come straight after reject returns, so by then
  // the run must be over and the file gone; a run still going could write the file again.
  form.reject();  // while a run may still be going
  QVERIFY(!QFileInfo::exists(TfmProcessor::PreviewFile()));
  QVERIFY(!form.IsPreviewBusy());
}

// Runs the slots one after another on a single PreviewTest object, which is why home_ and homeEnv_
// last for the whole run.
QTEST_MAIN(PreviewTest)
#include "PreviewTest.moc"
