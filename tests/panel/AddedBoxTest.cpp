// The added boxes ready for the box manager: their controls and names (none taking drops
// of its own), FindChildByPrefix, the quick values written at each drop and shown from
// the settings file, size presets, the value popup, error icons into the error list
// window, the overwrite question of a box's own recipe, and a box removed while its
// batch runs.
#include <QApplication>
#include <QDropEvent>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "engine/Processor.h"
#include "imageio/ImageLoader.h"
#include "panel/AddedBox.h"
#include "panel/ErrorListBox.h"
#include "panel/MainForm.h"
#include "panel/QuickValues.h"
#include "panel/TrackBarForm.h"
#include "platform/IniFile.h"
#include "tests/panel/DropTestSupport.h"
#include "tests/support/TestSupport.h"
#include "widgets/ClickLabel.h"

// Runs added boxes against a live panel and real files, and checks what ends up on screen and on
// disk. NewBox builds a box on the panel's dock, gives it a settings file in the test home and
// attaches it to the dispatcher; Drop then sends it a synthetic file drop that starts a batch. The
// batch reports back through the event loop, so tests call WaitIdle before they read photos,
// settings or error lists. The home lasts for the whole run while the panel is started and stopped
// around each test, so settings files must be removed between tests.
Q_DECLARE_METATYPE(tw::TBoxType)

namespace tw {
namespace {

namespace fs = std::filesystem;

void Drop(TPicBoxWindow& box, const QStringList& files) {
  test::DropFiles(box, QPoint(20, 10), files);
}

}  // namespace

class TAddedBoxTest : public QObject {
  Q_OBJECT

  test::TPanelWithHome run_;

  TBoxDispatch& Dispatch() { return run_.Dispatch(); }
  fs::path SettingFile(const char* name) const { return run_.HomeFile(std::string(name) + ".dat"); }
  QStringList Photos(int count) { return test::MakePhotos(run_.Photos(), count); }
  // The drop target gets its settings path before the box is attached and shown. Callers receive a
  // reference and normally leave the box to the dock; only removingABoxFinishesItsBatchesFirst
  // deletes one itself. Calling this twice with one name gives two boxes over the same settings
  // file, which resizeBoxSizePresetsAndValues relies on.
  TAddedBox& NewBox(TBoxType type, const char* name) {
    auto* box = new TAddedBox(type, name, run_.Panel().findChild<QWidget*>("BoxDock"));
    box->InitDropTarget(QString::fromStdString(SettingFile(name).string()));
    Dispatch().AttachBox(*box);
    box->show();
    return *box;
  }
  void WaitIdle() { run_.WaitIdle(); }

 private slots:
  void initTestCase() { run_.StartHome(); }
  void init() { run_.StartPanel(); }
  // The panel stops before the files go, so no box is left that could still use them. fs::remove
  // only returns false for a missing file, so tests that wrote one file or none pass through here
  // too. A test using another box name must add it to this list, or its settings leak into later
  // tests.
  void cleanup() {
    run_.StopPanel();
    for (const char* name : {"box1", "box2"}) fs::remove(SettingFile(name));
  }

  // The children are listed without the box name, as the template carries them; the test appends
  // the name for a copy. The first entry is also looked up bare in the template, so each list
  // needs at least one.
  void boxesAreBuiltLikeCopiesOfTheirTemplates_data() {
    QTest::addColumn<TBoxType>("type");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<int>("clientHeight");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QStringList>("children");
    using T = TBoxType;
    QTest::newRow("resize") << T::ResizeBox << "BoxResize" << 37 << "Drop photos here to resize"
                            << QStringList{"txtResizeWidth", "txtResizeHeight", "btnProportional",
                                           "btnAutoCrop",    "lblSizePreset",   "ProgResize",
                                           "lstErrResize",   "imgerrresize"};
    QTest::newRow("bc") << T::BrightnessContrastBox << "BoxBC" << 31
                        << "Drop photos here to adjust\nBrightness & Contrast"
                        << QStringList{"lblBrightness", "lblContrast", "ProgBC", "lstErrBC",
                                       "imgerrbc"};
    QTest::newRow("hsl") << T::HueSaturationBox << "BoxHSL" << 30
                         << "Drop photos here to adjust\nHue, Saturation, Lightness"
                         << QStringList{"lblHue",  "lblSat",    "lblLight",
                                        "ProgHSL", "lstErrHSL", "imgerrhsl"};
    QTest::newRow("rgb") << T::ColorBalanceBox << "BoxRGB" << 30
                         << "Drop photos here to adjust\nColor Balance (RGB Value)"
                         << QStringList{"lblRed",  "lblGreen",  "lblBlue",
                                        "ProgRGB", "lstErrRGB", "imgerrrgb"};
    QTest::newRow("custom") << T::CustomBox << "BoxCustom" << 28
                            << "Custom Vessa\n(Drop photos here to process)"
                            << QStringList{"lblName", "ProgAdvanceBox", "lstErrCustom",
                                           "imgerrcustom"};
  }
  void boxesAreBuiltLikeCopiesOfTheirTemplates() {
    QFETCH(TBoxType, type);
    QFETCH(QString, templateName);
    QFETCH(int, clientHeight);
    QFETCH(QString, hint);
    QFETCH(QStringList, children);
    // An empty name makes the template: it is called after its type and its controls keep their
    // bare names. A named copy takes that name and adds it to its controls, so lblHue becomes
    // lblHuebox3.
    const TAddedBox templ(type, "");
    QCOMPARE(templ.objectName(), templateName);
    QVERIFY(templ.findChild<QWidget*>(children.first()));
    const TAddedBox copy(type, "box3");
    QCOMPARE(copy.objectName(), QString("box3"));
    QCOMPARE(copy.height() - 2 * TPicBoxWindow::FrameSize, clientHeight);
    QCOMPARE(copy.width(), TPicBoxWindow::OuterWidth);
    QCOMPARE(copy.toolTip(), hint);
    for (const QString& child : children)
      QVERIFY2(copy.findChild<QWidget*>(child + "box3"), qPrintable(child));
    // The copy is never shown, so isVisible would be false for every child. isHidden is true only
    // for children that stay hidden once the box itself is shown.
    QVERIFY(FindChildByPrefix(copy, "Prog")->isHidden());
    QVERIFY(FindChildByPrefix(copy, "lsterr")->isHidden());
    QVERIFY(FindChildByPrefix(copy, "imgerr")->isHidden());
    QCOMPARE(FindChildByPrefix(copy, "imgSetting")->toolTip(), QString("Open settings"));
    // A drag over any control of the box is the box's: no child takes drops of its own.
    for (const QWidget* child : copy.findChildren<QWidget*>())
      QVERIFY2(!child->acceptDrops(), qPrintable(child->objectName()));
  }

  void findChildByPrefixTakesTheLastMatchIgnoringCase() {
    QWidget box;
    auto* first = new QWidget(&box);
    first->setObjectName("lstErrBCbox1");
    auto* last = new QWidget(&box);
    last->setObjectName("LSTERRbcbox2");
    auto* grandChild = new QWidget(last);
    grandChild->setObjectName("lsterrInner");
    // Both direct children match this prefix when case is ignored, and the later one wins. The
    // longer prefix below fits only the first, because the other name ends in 2, and a prefix
    // nobody has gives null.
    QCOMPARE(FindChildByPrefix(box, "lsterrBC"), last);
    QCOMPARE(FindChildByPrefix(box, "lstErrBCbox1"), first);
    QCOMPARE(FindChildByPrefix(box, "imgerr"), nullptr);
  }

  // A Brightness & Contrast box showing 20 and -15 writes them under BC at the drop and
  // switches BC on, whatever the file held; its recipe asks before replacing files.
  void bcBoxWritesItsValuesAndAsksBeforeReplacing() {
    // The file starts with a brightness that differs from the label's and with a description the
    // box does not show. The drop must replace the 99 with 20 yet leave the description alone,
    // which proves that it edits the stored recipe instead of writing a new one.
    TProcessor before;
    before.Procs.SetParamStr("BC", "Brightness", "99");
    before.Description = "kept";
    before.SavePreset(SettingFile("box1"));
    TAddedBox& box = NewBox(TBoxType::BrightnessContrastBox, "box1");
    test::Child<QLabel>(box, "lblBrightness").setText("20");
    test::Child<QLabel>(box, "lblContrast").setText("-15");
    const QStringList files = Photos(3);
    const std::string original = test::ReadFileBytes(files[0].toStdString());
    int questions = 0;
    // The question comes from the worker, after the drop has returned.
    QTimer poll;
    // A failed check in this lambda leaves only the lambda, before the click. The question then
    // stays open and the next timeout counts it again.
    connect(&poll, &QTimer::timeout, [&] {
      auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!question) return;
      ++questions;
      QCOMPARE(question->windowTitle(), QString("Confirm"));
      QVERIFY(question->text().endsWith("already exists. Do you want to replace it?"));
      question->button(QMessageBox::YesToAll)->click();
    });
    poll.start(20);
    Drop(box, files);
    WaitIdle();
    // Three files would each be replaced, but Yes to All on the first question answers for the
    // rest of the batch.
    QCOMPARE(questions, 1);
    QVERIFY(test::ReadFileBytes(files[0].toStdString()) != original);
    TProcessor after;
    after.LoadPreset(SettingFile("box1"));
    // The fallback of 0 differs from both expected values, so a parameter missing from the file
    // fails the test instead of passing by default.
    QCOMPARE(after.Procs.GetParamInt("BC", "Brightness", 0), 20);
    QCOMPARE(after.Procs.GetParamInt("BC", "Contrast", 0), -15);
    QVERIFY(after.Procs.FindByName("BC")->Enabled);
    QCOMPARE(after.Description, std::string("kept"));
  }

  void resizeBoxSizePresetsAndValues() {
    TAddedBox& box = NewBox(TBoxType::ResizeBox, "box1");
    QCOMPARE(test::Child<QSpinBox>(box, "txtResizeWidth").value(), 1024);
    QCOMPARE(test::Child<QSpinBox>(box, "txtResizeHeight").maximum(), 9999);
    QTest::mouseClick(&test::Child<TClickLabel>(box, "lblSizePreset"), Qt::LeftButton);
    QMenu& sizes = Dispatch().SizePresetMenu();
    // The menu belongs to the dispatcher, not to the box, and may open only after the click has
    // returned, hence the wait.
    QTRY_VERIFY(sizes.isVisible());
    QStringList captions;
    for (const QAction* item : sizes.actions()) captions.append(item->text());
    QCOMPARE(captions,
             (QStringList{"100x75", "120x100", "320x240", "640x480", "800x600", "1024x768",
                          "1280x1024", "1600x1200", "Use Desktop Resolution"}));
    // Index 2 is the 320x240 entry; one choice must fill both spin boxes.
    sizes.actions()[2]->trigger();
    QCOMPARE(test::Child<QSpinBox>(box, "txtResizeWidth").value(), 320);
    QCOMPARE(test::Child<QSpinBox>(box, "txtResizeHeight").value(), 240);
    // The last entry gives physical pixels, the logical screen size times the device pixel ratio:
    // 1280 logical columns at a ratio of 1.5 become 1920.
    sizes.actions().last()->trigger();
    const QScreen* screen = box.screen();
    QCOMPARE(test::Child<QSpinBox>(box, "txtResizeWidth").value(),
             qRound(screen->size().width() * screen->devicePixelRatio()));
    // Triggering an action from code does not close its menu, so it is hidden by hand before the
    // test goes on.
    sizes.hide();
    test::Child<QToolButton>(box, "btnProportional").setChecked(true);
    QCOMPARE(StoreResizeValues(box), box.SettingFile);
    TProcessor stored;
    stored.LoadPreset(SettingFile("box1"));
    QVERIFY(stored.Procs.FindByName("Resize")->Enabled);
    // Each fallback here is the opposite of the expected value: KeepRatio must be stored as true
    // because its button is checked, and AutoCrop as false because its button was left alone.
    QVERIFY(stored.Procs.GetParamBool("Resize", "KeepRatio", false));
    QVERIFY(!stored.Procs.GetParamBool("Resize", "AutoCrop", true));
    QCOMPARE(stored.Procs.GetParamInt("Resize", "Filter", 0), 5);
    // Shown again in a fresh box from the same file.
    TAddedBox& again = NewBox(TBoxType::ResizeBox, "box1");
    ShowQuickValues(again);
    // The height came from the desktop entry and depends on the machine, so the two boxes are
    // compared with each other and not with a fixed number.
    QCOMPARE(test::Child<QSpinBox>(again, "txtResizeHeight").value(),
             test::Child<QSpinBox>(box, "txtResizeHeight").value());
    QVERIFY(test::Child<QToolButton>(again, "btnProportional").isChecked());
  }

  void valueLabelsOpenThePopup() {
    TAddedBox& box = NewBox(TBoxType::HueSaturationBox, "box1");
    TClickLabel& saturation = test::Child<TClickLabel>(box, "lblSat");
    saturation.setText("35");
    QTest::mouseClick(&saturation, Qt::LeftButton);
    auto* popup = run_.Panel().findChild<Tfmtrackbar*>();
    QVERIFY(popup->isVisible());
    // The popup must point at the very label that was clicked, since the box has three value
    // labels it could serve.
    QCOMPARE(popup->Target(), &saturation);
  }

  // Failures of an added box stay in its list; the tick shows its error icon, a click on
  // the icon shows them in the error list window.
  void errorIconLeadsToTheErrorList() {
    TAddedBox& box = NewBox(TBoxType::ColorBalanceBox, "box1");
    const QString text = QString::fromStdString((run_.Photos() / "notes.txt").string());
    test::WriteFileBytes(text.toStdString(), "no photo");
    // The same unreadable file is dropped twice, and each attempt must add its own entry, which
    // gives the count of 2 in the list and in the window.
    Drop(box, {text, text});
    WaitIdle();
    auto& icon = test::Child<TClickLabel>(box, "imgerr");
    QTRY_VERIFY(icon.isVisible());  // the panel's 200 ms tick
    QCOMPARE(test::Child<TErrorListBox>(box, "lsterr").count(), 2);
    QTest::mouseClick(&icon, Qt::LeftButton);
    TfmShowError& window = Dispatch().ErrorWindow();
    QVERIFY(window.isVisible());
    QCOMPARE(window.lst->count(), 2);
    QCOMPARE(window.lblTotalError->text(), QString("Total Error: 2"));
    window.hide();
  }

  // A custom box runs its file as it is; No to All keeps every file.
  void customBoxRunsItsPresetAndNoToAllKeepsTheFiles() {
    TProcessor recipe;
    // The added red would change the bytes of any photo that was processed, so unchanged bytes
    // show that the file was skipped.
    recipe.SetRGB(30, 0, 0);
    recipe.AskOverwrite = true;
    recipe.SavePreset(SettingFile("box2"));
    TAddedBox& box = NewBox(TBoxType::CustomBox, "box2");
    const QStringList files = Photos(4);
    // The last photo is the one watched: the answer given at the first question must still hold
    // for the fourth file.
    const std::string original = test::ReadFileBytes(files[3].toStdString());
    int questions = 0;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        ++questions;
        question->button(QMessageBox::NoToAll)->click();
      }
    });
    poll.start(20);
    Drop(box, files);
    // Checked before WaitIdle, because the bar shows only while the batch runs and is hidden again
    // at its end.
    QVERIFY(test::Child<TProgressBar>(box, "ProgAdvanceBox").isVisible());
    WaitIdle();
    QCOMPARE(questions, 1);
    QCOMPARE(test::ReadFileBytes(files[3].toStdString()), original);
    QVERIFY(test::Child<TProgressBar>(box, "ProgAdvanceBox").isHidden());
  }

  // Removing a box while its batch runs cancels the batch at its next file and waits
  // for it before the box's bar and list go.
  void removingABoxFinishesItsBatchesFirst() {
    TProcessor recipe;
    recipe.SetBC(10, 0);
    // With questions on, the worker would stop at the first file waiting for an answer that nobody
    // gives here.
    recipe.AskOverwrite = false;
    recipe.SavePreset(SettingFile("box2"));
    TAddedBox* box = &NewBox(TBoxType::CustomBox, "box2");
    const QStringList files = Photos(40);
    Drop(*box, files);
    // Waits until the batch is under way. Forty photos leave plenty still to do after the second,
    // so the deletion falls in the middle of the run.
    QTRY_VERIFY(test::Child<TProgressBar>(*box, "ProgAdvanceBox").Position() >= 2);
    delete box;
    // No event loop runs between the deletion and this check, so the destructor itself must have
    // waited for the batch.
    QCOMPARE(Dispatch().Bridge().Running(), 0);
    for (const QString& file : files) {
      TIOParams io;
      // The recipe does not change the size, so processed and untouched photos alike must load at
      // 24 columns; a half-written file would not.
      QCOMPARE(LoadImageFile(file.toStdString(), io).Width(), 24);
    }
  }
};

}  // namespace tw

QTEST_MAIN(tw::TAddedBoxTest)
#include "AddedBoxTest.moc"
