// Drops on the quick box become batches: the target's confirmation and setter, the bar
// shared by batches, cancel by click, failures shown through the notice and the error
// list window, feedback while dragging, the windows a target opens, and closing the panel
// while batches run. Synthetic drops; the real drag is tested under Xvfb elsewhere.
#include <QApplication>
#include <QCheckBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "editor/ProcessorForm.h"
#include "editor/ProcessorPage.h"
#include "engine/Processor.h"
#include "imageio/ImageLoader.h"
#include "imageops/PixelProcessor.h"
#include "panel/MainForm.h"
#include "panel/OverwriteQuestion.h"
#include "panel/Settings.h"
#include "platform/IniFile.h"
#include "redeye/RedEyeFixerForm.h"
#include "tests/panel/DropTestSupport.h"
#include "tests/support/TestSupport.h"
#include "widgets/ImageViewWidget.h"

Q_DECLARE_METATYPE(tw::TQuickTarget)

namespace tw {
namespace {

namespace fs = std::filesystem;

void Answer(QMessageBox& box, const QString& text, bool dontAskAgain = false) {
  if (dontAskAgain) box.checkBox()->setChecked(true);
  for (QAbstractButton* button : box.buttons())
    if (button->text() == text) return button->click();
  QFAIL(qPrintable("no button " + text));
}

QPoint CentreOf(const TQuickBox& quick, TQuickTarget target) {
  return quick.Target(target).geometry().center() - TPicBoxWindow::ClientOrigin();
}

bool DragOver(TQuickBox& quick, QPoint clientPos, const QMimeData& mime) {
  return test::DragOver(quick, clientPos + TPicBoxWindow::ClientOrigin(), mime);
}

void DropOn(TQuickBox& quick, TQuickTarget target, const QStringList& files) {
  test::DropFiles(quick, CentreOf(quick, target) + TPicBoxWindow::ClientOrigin(), files);
}

std::string Bytes(const QString& file) {
  return test::ReadFileBytes(file.toStdString());
}

// What the engine itself makes of file with setter, from a copy.
std::string Expected(const QString& file, void (*setter)(TProcessor&)) {
  const fs::path copy = fs::path(file.toStdString()).parent_path() / "expected" /
                        fs::path(file.toStdString()).filename();
  fs::create_directories(copy.parent_path());
  fs::copy_file(file.toStdString(), copy, fs::copy_options::overwrite_existing);
  TProcessor processor;
  setter(processor);
  processor.KeepFileOptions = true;  // as the box rewrites its files in place
  processor.ProcessFile(copy.string());
  return test::ReadFileBytes(copy);
}

}  // namespace

class TBoxDispatchTest : public QObject {
  Q_OBJECT

  test::TPanelWithHome run_;

  TfmMain& Panel() { return run_.Panel(); }
  TQuickBox& Quick() { return Panel().BoxQuickProcessor(); }
  TProgressBar& Bar(TQuickTarget target) { return *Quick().ProgressBar(target); }
  const test::TTempDir& Dir() { return run_.Photos(); }
  QStringList Photos(int count) { return test::MakePhotos(Dir(), count); }
  void WaitIdle() { run_.WaitIdle(); }

 private slots:
  void initTestCase() { run_.StartHome(); }
  void init() { run_.StartPanel(); }
  void cleanup() { run_.StopPanel(); }

  void inPlaceTargetsConfirmThenReplaceTheFiles_data() {
    QTest::addColumn<TQuickTarget>("target");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<void*>("setter");
    using T = TQuickTarget;
    const auto row = [](const char* name, T target, const char* caption,
                        void (*setter)(TProcessor&)) {
      QTest::newRow(name) << target << QString(caption) << reinterpret_cast<void*>(setter);
    };
    row("rotate left", T::RotateLeft, "Rotate Left", [](TProcessor& p) { p.SetRotate(270); });
    row("rotate right", T::RotateRight, "Rotate Right", [](TProcessor& p) { p.SetRotate(90); });
    row("rotate 180", T::Rotate180, "Rotate 180", [](TProcessor& p) { p.SetRotate(180); });
    row("flip h", T::HFlip, "Flip Horizontal", [](TProcessor& p) { p.SetFlip(true, false); });
    row("flip v", T::VFlip, "Flip Vertical", [](TProcessor& p) { p.SetFlip(false, true); });
    row("auto level", T::AutoLevel, "Auto Level", [](TProcessor& p) { p.SetAutoLevel(); });
    row("auto contrast", T::AutoContrast, "Auto Contrast",
        [](TProcessor& p) { p.SetAutoContrast(); });
  }
  void inPlaceTargetsConfirmThenReplaceTheFiles() {
    QFETCH(TQuickTarget, target);
    QFETCH(QString, caption);
    QFETCH(void*, setter);
    const QStringList files = Photos(2);
    const std::string expected0 =
        Expected(files[0], reinterpret_cast<void (*)(TProcessor&)>(setter));
    test::WhenBoxOpens([&](QMessageBox& box) {
      QCOMPARE(box.windowTitle(), caption);
      QCOMPARE(box.text(), QString("This process will overwrite the original files\r\n"
                                   "Do you want to continue?"));
      Answer(box, "&Yes");
    });
    DropOn(Quick(), target, files);
    QVERIFY(Bar(target).isVisible());
    QCOMPARE(Bar(target).Max(), 2);
    WaitIdle();
    QVERIFY(Bar(target).isHidden());
    QCOMPARE(Bar(target).Position(), 0);
    QCOMPARE(Bytes(files[0]), expected0);
    QVERIFY(Panel().Dispatch().Notice().isHidden());
  }

  void declinedConfirmationLeavesEverything() {
    const QStringList files = Photos(1);
    const std::string before = Bytes(files[0]);
    test::WhenBoxOpens([](QMessageBox& box) { Answer(box, "&No"); });
    DropOn(Quick(), TQuickTarget::RotateRight, files);
    QVERIFY(Bar(TQuickTarget::RotateRight).isHidden());
    QCOMPARE(Panel().Dispatch().Bridge().Running(), 0);
    QCOMPARE(Bytes(files[0]), before);
  }

  // One ticked "Do not ask me again" covers the five rotate and flip targets, whichever
  // button was pressed; auto level still asks.
  void rotateAndFlipShareOneConfirmation() {
    const QStringList files = Photos(1);
    test::WhenBoxOpens([](QMessageBox& box) { Answer(box, "&No", true); });
    DropOn(Quick(), TQuickTarget::RotateLeft, files);
    const std::string before = Bytes(files[0]);
    DropOn(Quick(), TQuickTarget::VFlip, files);  // no box opens: a box would block here
    WaitIdle();
    QVERIFY(Bytes(files[0]) != before);
    bool asked = false;
    test::WhenBoxOpens([&](QMessageBox& box) {
      asked = true;
      Answer(box, "&No");
    });
    DropOn(Quick(), TQuickTarget::AutoLevel, files);
    QVERIFY(asked);
  }

  // A click cancels before the next file; the next drop on the same target clears the
  // request and runs all of its files.
  void cancelThenDropAgain() {
    const QStringList many(200, QString::fromStdString((Dir() / "missing.png").string()));
    test::WhenBoxOpens([](QMessageBox& box) { Answer(box, "&Yes", true); });
    DropOn(Quick(), TQuickTarget::Rotate180, many);
    TProgressBar& bar = Bar(TQuickTarget::Rotate180);
    QTest::mouseClick(&bar, Qt::LeftButton);  // before the first step reached the GUI
    QCOMPARE(bar.Tag(), 1);
    WaitIdle();
    QVERIFY(bar.isHidden());
    QVERIFY(Panel().Dispatch().Notice().isHidden());  // nothing was processed, nothing failed
    const QStringList files = Photos(3);
    const std::string expected = Expected(files[2], [](TProcessor& p) { p.SetRotate(180); });
    DropOn(Quick(), TQuickTarget::Rotate180, files);
    QCOMPARE(bar.Tag(), 0);
    WaitIdle();
    QCOMPARE(Bytes(files[2]), expected);
  }

  // Two drops on one target share its bar (5 + 3 = 8); their failures, a text file
  // among them, reach the error list window through the notice.
  void batchesShareTheBarAndFailuresAreShown() {
    test::WhenBoxOpens([](QMessageBox& box) { Answer(box, "&Yes", true); });
    const QString text = QString::fromStdString((Dir() / "notes.txt").string());
    test::WriteFileBytes(text.toStdString(), "not a photo");
    const QStringList five(5, text), three(3, text);
    TProgressBar& bar = Bar(TQuickTarget::HFlip);
    DropOn(Quick(), TQuickTarget::HFlip, five);
    DropOn(Quick(), TQuickTarget::HFlip, three);  // before the first step: the bar is busy
    QCOMPARE(bar.Max(), 8);
    QCOMPARE(Panel().Dispatch().Bridge().Running(&Quick()), 2);
    WaitIdle();
    QVERIFY(bar.isHidden());
    TFailureNotice& notice = Panel().Dispatch().Notice();
    QTRY_VERIFY(notice.isVisible());
    QCOMPARE(notice.text(), QString("8 of 8 files failed \u2014 click to see why"));
    QTest::mouseClick(&notice, Qt::LeftButton);
    QVERIFY(notice.isHidden());
    TfmShowError& errors = Panel().Dispatch().ErrorWindow();
    QVERIFY(errors.isVisible());
    QCOMPARE(errors.lst->count(), 8);
    QCOMPARE(errors.lst->item(0)->text(),
             QString("Processing notes.txt: Unknown image format .txt"));
    QCOMPARE(errors.lblTotalError->text(), QString("Total Error: 8"));
    errors.hide();
  }

  void dragShowsTheTargetOrNoDrop() {
    const std::unique_ptr<QMimeData> drag = test::FileDrag({"/p/a.jpg"});
    const QMimeData& mime = *drag;
    TQuickBox& quick = Quick();
    QVERIFY(DragOver(quick, {30, 10}, mime));
    QCOMPARE(quick.HighlightedTarget(), std::optional(TQuickTarget::RotateRight));
    QVERIFY(quick.findChild<QFrame*>("DropSpot")->isVisible());
    QVERIFY(!DragOver(quick, {25, 10}, mime));  // between targets
    QCOMPARE(quick.HighlightedTarget(), std::nullopt);
    QVERIFY(quick.findChild<QFrame*>("DropSpot")->isHidden());
  }

  // Without its window the custom target refuses drags and says why; once set, a drop
  // opens it with the files.
  void customTargetWaitsForItsWindow() {
    const std::unique_ptr<QMimeData> drag = test::FileDrag({"/p/a.jpg"});
    const QMimeData& mime = *drag;
    TQuickBox& quick = Quick();
    Panel().Dispatch().SetProcessorEditor(nullptr);
    QVERIFY(!quick.IsTargetAvailable(TQuickTarget::CustomBox));
    QVERIFY(!DragOver(quick, CentreOf(quick, TQuickTarget::CustomBox), mime));
    QVERIFY(quick.Target(TQuickTarget::CustomBox).toolTip().contains("not part of this build yet"));
    QVERIFY(DragOver(quick, CentreOf(quick, TQuickTarget::RedEye), mime));
    QCOMPARE(quick.Target(TQuickTarget::RedEye).toolTip(),
             QString("Drop image files here to Red Eye Removal"));

    const QStringList files = Photos(2);
    QStringList edited;
    Panel().Dispatch().SetProcessorEditor([&](const QStringList& dropped) {
      edited = dropped;
      TBoxDispatch::TCustomRun run;
      run.Processor = std::make_unique<TProcessor>();
      run.Processor->SetBC(40, 0);
      run.Processor->AskOverwrite = false;
      return run;
    });
    const std::string before = Bytes(files[0]);
    DropOn(quick, TQuickTarget::CustomBox, files);
    QCOMPARE(edited.size(), 2);
    QVERIFY(Bar(TQuickTarget::CustomBox).isVisible());
    WaitIdle();
    QVERIFY(Bytes(files[0]) != before);
  }

  // The panel's own custom target: the processor editor in mode ProcessFiles over the
  // dropped files, with its preview panel open and the offer of a new custom box.
  // Process runs the recipe on the files; Cancel discards it.
  void customTargetRunsTheEditorsRecipe_data() {
    QTest::addColumn<bool>("process");
    QTest::newRow("process") << true;
    QTest::newRow("cancel") << false;
  }
  void customTargetRunsTheEditorsRecipe() {
    QFETCH(bool, process);
    const QStringList files = Photos(2);
    const std::string before0 = Bytes(files[0]);
    const std::string before1 = Bytes(files[1]);
    QVERIFY(Quick().IsTargetAvailable(TQuickTarget::CustomBox));
    QStringList shownFiles;
    bool createBoxShown = false;
    bool previewOpen = false;
    QTimer::singleShot(0, [&] {
      auto* editor = qobject_cast<TfmProcessor*>(QApplication::activeModalWidget());
      QVERIFY(editor);
      shownFiles = editor->PreviewFiles();
      createBoxShown = editor->cbCreateBox->isVisible();
      previewOpen = editor->IsPreviewOpen();
      QCOMPARE(editor->btnOK->text(), QString("Process"));
      // Brightness +40 in the files' own folder, replacing them without a question.
      editor->tabProcessor->lstProcs->item(1)->setCheckState(Qt::Checked);
      editor->findChild<QSlider*>("tbBrightness")->setValue(40);
      editor->cbAskOverwrite->setChecked(false);
      (process ? editor->btnOK : editor->Button2)->click();
    });
    DropOn(Quick(), TQuickTarget::CustomBox, files);
    shownFiles.sort();
    QCOMPARE(shownFiles, files);
    QVERIFY(createBoxShown);
    QVERIFY(previewOpen);
    WaitIdle();
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    if (process) {
      QVERIFY(Bytes(files[0]) != before0);
      QVERIFY(Bytes(files[1]) != before1);
    } else {
      QVERIFY(Bar(TQuickTarget::CustomBox).isHidden());
      QCOMPARE(Bytes(files[0]), before0);
      QCOMPARE(Bytes(files[1]), before1);
    }
  }

  // Every drop on the red-eye target opens a fixer of its own over the dropped photos, in
  // the order the drop delivered them; closing the panel closes them, each asking about
  // its unsaved changes, and a fixer kept open keeps the panel open.
  void redEyeTargetOpensAFixerPerDrop() {
    const QStringList files = Photos(3);
    DropOn(Quick(), TQuickTarget::RedEye, {files[0], files[1]});
    DropOn(Quick(), TQuickTarget::RedEye, {files[2]});
    const QList<TfmRedEyeFixer*> fixers = Panel().RedEyeFixers();
    QCOMPARE(fixers.size(), 2);
    QVERIFY(fixers[0]->isVisible() && fixers[1]->isVisible());
    QCOMPARE(fixers[0]->lblImageCount->text(), QString(" Image 1 of 2 "));
    QCOMPARE(fixers[0]->txtImgFile->text(), files[0]);
    QCOMPARE(fixers[1]->lblImageCount->text(), QString(" Image 1 of 1 "));
    QCOMPARE(fixers[1]->txtImgFile->text(), files[2]);
    QCOMPARE(fixers[1]->imgView->View().Bitmap().Width(), 24);

    fixers[1]->imgView->View().Selection = TSelectionMask::Ellipse(0, 0, 23, 15);
    QTRY_VERIFY(fixers[1]->btnRemoveRedEye->isEnabled());
    fixers[1]->btnRemoveRedEye->click();
    QCOMPARE(fixers[1]->imgView->View().Proc().UndoCount(), 1);
    test::WhenBoxOpens([](QMessageBox& box) { box.button(QMessageBox::Cancel)->click(); });
    QVERIFY(!Panel().close());
    QVERIFY(Panel().isVisible());
    QCOMPARE(Panel().RedEyeFixers().size(), 1);  // the unchanged one closed without a word
    test::WhenBoxOpens([](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
    QVERIFY(Panel().close());
    QTRY_VERIFY(Panel().RedEyeFixers().isEmpty());
  }

  // Closing the panel cancels the batches at their next file and waits: every photo is
  // either untouched or fully written, and no temporary file stays behind.
  void closingMidBatchLosesNothing() {
    test::WhenBoxOpens([](QMessageBox& box) { Answer(box, "&Yes", true); });
    const QStringList files = Photos(40);
    DropOn(Quick(), TQuickTarget::AutoContrast, files);
    QTRY_VERIFY(Bar(TQuickTarget::AutoContrast).Position() >= 2);
    Panel().close();
    QCOMPARE(Panel().Dispatch().Bridge().Running(), 0);
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(Dir().Path())) {
      ++entries;
      TIOParams io;
      QVERIFY(LoadImageFile(entry.path(), io).Width() == 24);
    }
    QCOMPARE(entries, 40);
  }

  void overwriteQuestionAnswers_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(QMessageBox::Yes) << int(TOverwriteAnswer::Yes);
    QTest::newRow("no to all") << int(QMessageBox::NoToAll) << int(TOverwriteAnswer::NoToAll);
    QTest::newRow("yes to all") << int(QMessageBox::YesToAll) << int(TOverwriteAnswer::YesToAll);
    QTest::newRow("escape means no") << -1 << int(TOverwriteAnswer::No);
  }
  void overwriteQuestionAnswers() {
    QFETCH(int, button);
    QFETCH(int, answer);
    test::WhenBoxOpens([button](QMessageBox& box) {
      QCOMPARE(box.windowTitle(), QString("Confirm"));
      QCOMPARE(box.buttons().size(), 4);
      if (button < 0)
        QTest::keyClick(&box, Qt::Key_Escape);
      else
        box.button(QMessageBox::StandardButton(button))->click();
    });
    QCOMPARE(int(AskOverwriteQuestion("File /p/a.jpg already exists. Do you want to replace it?")),
             answer);
  }
};

}  // namespace tw

QTEST_MAIN(tw::TBoxDispatchTest)
#include "BoxDispatchTest.moc"
