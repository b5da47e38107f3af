// The red-eye fixer window driven as a user drives it: counter and button states, a
// selection drawn with the mouse, fixes and undo, the save question on moving on with its
// "Do not ask me again." box, the close question, zoom, and the files written back
// (format kept, read-only photos refused, links written through, photos that cannot be
// written opened with Save off), and photos a camera stored sideways shown and saved upright.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QtTest>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "imageio/ImageLoader.h"
#include "imageio/metadata/Metadata.h"
#include "imageops/ImageView.h"
#include "imageops/PixelProcessor.h"
#include "redeye/RedEyeFixerForm.h"
#include "tests/support/FakeOpener.h"
#include "tests/support/MetadataFixtures.h"
#include "tests/support/TestSupport.h"
#include "widgets/BitmapImage.h"
#include "widgets/DontAskAgain.h"
#include "widgets/ImageViewWidget.h"
#include "widgets/NavigatorWidget.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

constexpr QRgb kSkin = qRgb(220, 160, 130);
// The fix test finds pupil pixels by comparing with exactly this colour, so it must differ from
// the mouth's similar red (190, 40, 50).
constexpr QRgb kPupil = qRgb(200, 30, 40);

// A face 120 x 90: skin, two white eyes with red pupils around (35, 40) and (85, 40),
// and a red mouth.
QImage SyntheticFace() {
  QImage face(120, 90, QImage::Format_RGB32);
  face.fill(kSkin);
  // Antialiasing is off by default and has to stay off: it keeps every pixel at one of four exact
  // colours, without blended edges that a comparison with kPupil would miss.
  QPainter painter(&face);
  painter.setPen(Qt::NoPen);
  for (int eyeX : {35, 85}) {
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPoint(eyeX, 40), 12, 7);
    painter.setBrush(QColor(kPupil));
    painter.drawEllipse(QPoint(eyeX, 40), 5, 5);
  }
  // A red area away from the eyes: a fix that reached beyond the selection would change it and
  // show up in the pixel comparisons.
  painter.setBrush(QColor(190, 40, 50));
  painter.drawRect(45, 65, 30, 6);
  return face;
}

void WriteFace(const fs::path& path) {
  TIOParams io;
  SaveImageFile(QImageToBitmap(SyntheticFace()), path, io);
}

TImageBitmap Load(const fs::path& path) {
  TIOParams io;
  return LoadImageFile(path, io);
}

// Answers the message boxes the window opens, in order: clicks the button whose text
// (without its "&") is given, after ticking "Do not ask me again." when asked to, and
// keeps the texts it saw.
class TAnswers : public QObject {
 public:
  struct TAnswer {
    QString Button;
    bool TickDontAsk = false;
  };
  // A message box runs its own event loop and holds up the click that opened it, so the answer has
  // to come from a timer firing inside that loop. Create the object before the action that opens
  // the box; it looks for a box every 10 ms.
  explicit TAnswers(QList<TAnswer> answers) : answers_(std::move(answers)) {
    connect(&poll_, &QTimer::timeout, this, &TAnswers::Poll);
    poll_.start(10);
  }
  QStringList Seen;

 private:
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || answers_.isEmpty()) return;
    Seen << box->windowTitle() + ": " + box->text();
    // Taken off the list before the click, so one answer serves one box. The tick must also come
    // before the click, since the click ends the box.
    const TAnswer answer = answers_.takeFirst();
    if (answer.TickDontAsk) box->checkBox()->setChecked(true);
    for (QAbstractButton* button : box->buttons())
      if (button->text().remove('&') == answer.Button) {
        button->click();
        return;
      }
    QFAIL(qPrintable("no button " + answer.Button));
  }
  QList<TAnswer> answers_;
  QTimer poll_;
};

// Takes the addresses the window asks the desktop to open.
const QString kQuestion =
    "Confirm: You have made some changes to current image\nDo you want to save it?";

}  // namespace

// Qt Test runs the private slots as tests, and a function ending in _data supplies the rows for
// its namesake. init and cleanup surround each test and each row, so changed photos and a ticked
// "Do not ask me again." box do not carry over from one to the next.
class TRedEyeFixerTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<test::TTempDir> dir_;
  std::unique_ptr<TDontAskAgain> dontAsk_;

  // A shown fixer over the files (names in the temporary folder).
  TfmRedEyeFixer* Open(const QStringList& names) {
    // Returns null when the window does not appear in time, which is why the tests check the
    // pointer first. The caller need not delete the window: closing frees it, and cleanup deletes
    // those still open.
    QStringList paths;
    for (const QString& name : names)
      paths << QString::fromStdString((*dir_ / name.toStdString()).string());
    auto* form = new TfmRedEyeFixer(*dontAsk_);
    form->SetFiles(paths);
    form->show();
    if (!QTest::qWaitForWindowExposed(form)) return nullptr;
    return form;
  }
  fs::path Path(const char* name) const { return *dir_ / name; }

  // Draws the selection around the left eye with the mouse.
  static void SelectLeftEye(TfmRedEyeFixer& form) {
    // The points are image coordinates mapped to the viewport, so the drag hits the eye wherever
    // the photo lies in the window. At 100% zoom the drag from (22.2, 30.2) to (48.2, 50.2) must
    // give the mask 22, 30, 48, 50.
    TImageViewWidget& view = *form.imgView;
    auto at = [&view](double x, double y) { return view.ImageToViewport({x, y}).toPoint(); };
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at(22.2, 30.2));
    QTest::mouseMove(view.viewport(), at(35.2, 40.2));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at(48.2, 50.2));
  }
  // Selects the left eye and presses "Fix Red-Eye" once the status tick enabled it.
  static void Fix(TfmRedEyeFixer& form) {
    // Sets the same ellipse that SelectLeftEye draws, but without mouse events. The wait is needed
    // because the button follows the selection with a delay, and click() does nothing on a
    // disabled button.
    form.imgView->View().Selection = TSelectionMask::Ellipse(22, 30, 48, 50);
    QVERIFY(QTest::qWaitFor([&form] { return form.btnRemoveRedEye->isEnabled(); }));
    form.btnRemoveRedEye->click();
  }
  // Lets events run for the whole of waitMs before looking, unlike QTRY_VERIFY, which stops as
  // soon as the condition holds. That suits a button that was already enabled and must still be so
  // after the next status ticks.
  static bool Enabled(QWidget* w, int waitMs = 0) {
    QTest::qWait(waitMs);
    return w->isEnabled();
  }

 private slots:
  void init() {
    dir_ = std::make_unique<test::TTempDir>();
    // The store's file lies in the temporary folder, so dir_ has to exist first. Each test starts
    // with no question switched off.
    dontAsk_ = std::make_unique<TDontAskAgain>(*dir_ / "DontAskAgain.ini");
    for (const char* name : {"a.png", "b.png", "c.png"}) WriteFace(Path(name));
  }
  void cleanup() {
    QList<QPointer<TfmRedEyeFixer>> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* form = qobject_cast<TfmRedEyeFixer*>(w)) forms << form;
    // The windows go first because they work with the store behind dontAsk_ and with photos in
    // dir_. Collecting them as QPointer means that one destroyed along with another turns null,
    // and deleting null does nothing.
    qDeleteAll(forms);
    dontAsk_.reset();
    dir_.reset();
  }

  void windowCounterAndButtonStates() {
    TfmRedEyeFixer* form = Open({"a.png", "b.png", "c.png"});
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QString("Red Eye Removal"));
    QCOMPARE(form->size(), QSize(692, 550));
    QCOMPARE(form->minimumSize(), QSize(640, 460));
    QCOMPARE(form->lblImageCount->text(), QString(" Image 1 of 3 "));
    QCOMPARE(form->txtImgFile->text(), QString::fromStdString(Path("a.png").string()));
    QVERIFY(!form->btnPrev->isEnabled());
    QVERIFY(form->btnNext->isEnabled());
    QVERIFY(!form->btnRemoveRedEye->isEnabled());
    QVERIFY(!form->btnUndo->isEnabled());
    QVERIFY(!form->btnSave->isEnabled());
    QCOMPARE(form->cbZoom->currentText(), QString("100%"));

    // A selection is made on the first photo so that the check at the end can show that moving on
    // drops it.
    SelectLeftEye(*form);
    QTRY_VERIFY(form->btnRemoveRedEye->isEnabled());

    form->btnNext->click();
    form->btnNext->click();
    QCOMPARE(form->lblImageCount->text(), QString(" Image 3 of 3 "));
    // Waiting here lets a status tick run for the last photo, and the plain checks after it rely
    // on that.
    QTRY_VERIFY(!form->btnNext->isEnabled());
    QVERIFY(form->btnPrev->isEnabled());
    // The new photo starts without a selection.
    QVERIFY(!form->btnRemoveRedEye->isEnabled());
  }

  void photoOpensWithItsCentreInTheMiddle() {
    // Larger than the window in both directions, so both scroll bars have a range. The expected
    // value is half of what does not fit: with a viewport 600 wide it would be (1500 - 600) / 2 =
    // 450.
    SaveImageFile(test::MakeGradient(1500, 1100), Path("large.png"), TIOParams{});
    TfmRedEyeFixer* form = Open({"large.png"});
    QVERIFY(form);
    const QSize port = form->imgView->viewport()->size();
    QCOMPARE(form->imgView->horizontalScrollBar()->value(), (1500 - port.width()) / 2);
    QCOMPARE(form->imgView->verticalScrollBar()->value(), (1100 - port.height()) / 2);
  }

  void fixTakesRedOutInsideTheSelectionOnly() {
    TfmRedEyeFixer* form = Open({"a.png"});
    QVERIFY(form);
    // Loaded before the fix because Save overwrites the same file, which leaves this as the copy
    // to compare with.
    const TImageBitmap before = Load(Path("a.png"));
    SelectLeftEye(*form);
    const TSelectionMask mask = *form->imgView->View().Selection;
    QCOMPARE((QList<int>{mask.X1, mask.Y1, mask.X2, mask.Y2}), (QList<int>{22, 30, 48, 50}));
    QTRY_VERIFY(form->btnRemoveRedEye->isEnabled());
    form->btnRemoveRedEye->click();
    QTRY_VERIFY(form->btnSave->isEnabled());
    QVERIFY(form->btnUndo->isEnabled());
    form->btnSave->click();
    // Save going off is the sign that the file is written. Undo goes off with it, so a saved
    // change can no longer be taken back.
    QTRY_VERIFY(!form->btnSave->isEnabled());
    QVERIFY(!form->btnUndo->isEnabled());
    QVERIFY(form->btnRemoveRedEye->isEnabled());  // the selection stays

    TIOParams io;
    const TImageBitmap after = LoadImageFile(Path("a.png"), io);
    QCOMPARE(io.FileType, TFileType::Png);
    // Counted so that the loop cannot pass by finding no pupil at all. A circle of radius 5 covers
    // about 78 pixels, hence the lower bound of 60 below.
    int pupilPixels = 0;
    for (int y = 0; y < after.Height(); ++y)
      for (int x = 0; x < after.Width(); ++x) {
        // Rows hold three bytes per pixel in the order blue, green, red, so index 2 is red; pixel
        // x = 35 starts at byte 105.
        const std::uint8_t* was = before.Row(y).data() + 3 * x;
        const std::uint8_t* now = after.Row(y).data() + 3 * x;
        const bool red = qRgb(was[2], was[1], was[0]) == kPupil;
        if (mask.IsSelected(x, y) && red) {
          ++pupilPixels;
          QVERIFY2(now[2] < now[1] && now[2] < now[0], qPrintable(QString("%1,%2").arg(x).arg(y)));
        } else {
          // This branch also takes the white of the selected eye, the other pupil and the mouth.
          // PNG is lossless, so they must match byte for byte.
          QVERIFY2(std::equal(was, was + 3, now), qPrintable(QString("%1,%2").arg(x).arg(y)));
        }
      }
    QVERIFY(pupilPixels > 60);
  }

  void undoGoesBackStepByStep() {
    TfmRedEyeFixer* form = Open({"a.png"});
    QVERIFY(form);
    // A copy, not a reference: the view's bitmap changes with the fix, and a reference would then
    // be compared with itself.
    const TImageBitmap loaded = form->imgView->View().Bitmap();
    Fix(*form);
    QVERIFY(!form->imgView->View().Bitmap().SameContent(loaded));
    QVERIFY(Enabled(form->btnUndo, 60));
    form->btnUndo->click();
    QVERIFY(form->imgView->View().Bitmap().SameContent(loaded));
    QTRY_VERIFY(!form->btnUndo->isEnabled());
    QVERIFY(!form->btnSave->isEnabled());

    // Eleven fixes: ten can be undone, back to the photo after the first.
    Fix(*form);
    const TImageBitmap first = form->imgView->View().Bitmap();
    for (int i = 1; i < 11; ++i) Fix(*form);
    // Fixing an already fixed eye still counts as a step, or the count would stay below ten. The
    // history holds ten steps, so the eleventh fix pushes out the oldest, the one leading back to
    // the loaded photo.
    QCOMPARE(form->imgView->View().Proc().UndoCount(), 10);
    for (int i = 0; i < 10; ++i) {
      QVERIFY(Enabled(form->btnUndo, 60));
      form->btnUndo->click();
    }
    QTRY_VERIFY(!form->btnUndo->isEnabled());
    QVERIFY(form->imgView->View().Bitmap().SameContent(first));
    // Shows that the two states differ, so the comparison before it really tells the first fix
    // from the loaded photo.
    QVERIFY(!first.SameContent(loaded));
  }

  void nextAsksBeforeLeavingChanges_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Yes saves") << "Yes" << true;
    QTest::newRow("No drops the changes") << "No" << false;
  }
  void nextAsksBeforeLeavingChanges() {
    QFETCH(QString, answer);
    QFETCH(bool, saved);
    // Kept as bytes rather than pixels, since answering No must leave the file untouched and not
    // merely rewritten with the same picture.
    const std::string original = test::ReadFileBytes(Path("a.png"));
    TfmRedEyeFixer* form = Open({"a.png", "b.png"});
    QVERIFY(form);
    Fix(*form);
    const TImageBitmap fixed = form->imgView->View().Bitmap();
    TAnswers answers({{answer}});
    form->btnNext->click();
    QCOMPARE(answers.Seen, QStringList{kQuestion});
    QCOMPARE(form->lblImageCount->text(), QString(" Image 2 of 2 "));
    if (saved)
      QVERIFY(Load(Path("a.png")).SameContent(fixed));
    else
      QCOMPARE(test::ReadFileBytes(Path("a.png")), original);
    // An answer given without the tick must leave the question on for the next time.
    QVERIFY(!dontAsk_->IsDontAskSet(TDsaDialog::RedEye));
  }

  // The tick switches the question off but does not store the answer given with it: No holds for
  // that one move, and later moves save.
  void dontAskAgainSavesLaterMovesWithoutAsking() {
    TfmRedEyeFixer* form = Open({"a.png", "b.png"});
    QVERIFY(form);
    const std::string original = test::ReadFileBytes(Path("a.png"));
    Fix(*form);
    {
      TAnswers answers({{"No", true}});
      form->btnNext->click();
      QCOMPARE(answers.Seen.size(), 1);
    }
    QCOMPARE(test::ReadFileBytes(Path("a.png")), original);  // that time the answer was No
    QVERIFY(dontAsk_->IsDontAskSet(TDsaDialog::RedEye));

    // Back without changes asks nothing; a change then is saved on the way, unasked.
    TAnswers none({});
    form->btnPrev->click();
    Fix(*form);
    const TImageBitmap fixed = form->imgView->View().Bitmap();
    form->btnNext->click();
    QTest::qWait(50);
    QVERIFY(none.Seen.isEmpty());
    QCOMPARE(form->Index(), 1);
    QVERIFY(Load(Path("a.png")).SameContent(fixed));
  }

  void closeAsksWhenThereAreChanges_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Yes saves and closes") << "Yes" << true << true;
    QTest::newRow("No closes without saving") << "No" << true << false;
    QTest::newRow("Cancel stays") << "Cancel" << false << false;
  }
  void closeAsksWhenThereAreChanges() {
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    const std::string original = test::ReadFileBytes(Path("a.png"));
    // Both ways out, the Close button and the window's own close, must ask the same question and
    // treat its answer alike.
    for (bool closeBox : {false, true}) {
      QPointer<TfmRedEyeFixer> form = Open({"a.png"});
      QVERIFY(form);
      Fix(*form);
      TAnswers answers({{answer}});
      if (closeBox)
        form->close();
      else
        form->BitBtn4->click();
      QCOMPARE(answers.Seen, QStringList{kQuestion});
      // The window may be freed a little after the close, so this waits. QPointer turns null at
      // that moment, where a plain pointer would dangle.
      QTRY_COMPARE(form.isNull(), closed);  // closing frees the window
      QCOMPARE(test::ReadFileBytes(Path("a.png")) != original, saved);
      // After Cancel the window is still there and must go before the next round; after Yes or No
      // the pointer is null and this does nothing.
      delete form;
      // Yes has changed the file, so the plain face is put back for the second round to start from
      // the same bytes as original.
      WriteFace(Path("a.png"));
    }
  }

  void closeWithoutChangesAsksNothing() {
    QPointer<TfmRedEyeFixer> form = Open({"a.png"});
    QVERIFY(form);
    TAnswers none({});
    form->BitBtn4->click();
    QTRY_VERIFY(form.isNull());
    QVERIFY(none.Seen.isEmpty());
  }

  void zoomButtonsAndList() {
    TfmRedEyeFixer* form = Open({"a.png"});
    QVERIFY(form);
    form->TBXItem4->click();
    QCOMPARE(form->imgView->Zoom(), 120.0);
    QTRY_COMPARE(form->cbZoom->currentText(), QString("120%"));
    form->cbZoom->setCurrentIndex(0);  // a programmatic change is no choice
    QCOMPARE(form->imgView->Zoom(), 120.0);
    emit form->cbZoom->activated(0);  // the user picks "25%"
    QCOMPARE(form->imgView->Zoom(), 25.0);
    // The button goes down in steps of 20: from 25 to 5 here, while from 20 it would reach 0, and
    // the zoom then stays at 20.
    form->TBXItem3->click();
    QCOMPARE(form->imgView->Zoom(), 5.0);
    form->imgView->SetZoom(20);
    form->TBXItem3->click();  // 0 is ignored
    QCOMPARE(form->imgView->Zoom(), 20.0);
    QTRY_COMPARE(form->cbZoom->currentText(), QString("20%"));
    // A click on the zoom text opens the list as the arrow does.
    QTest::mouseClick(form->cbZoom->lineEdit(), Qt::LeftButton);
    QTRY_VERIFY(form->cbZoom->view()->isVisible());
    form->cbZoom->hidePopup();
    // A zoom that is no whole number has to keep its fraction in the text.
    form->imgView->SetZoom(62.5);
    QTRY_COMPARE(form->cbZoom->currentText(), QString("62.5%"));
  }

  void photosThatCannotBeOpenedAreShownAsSuch() {
    // The name promises a JPEG and the content is none, while missing.png does not exist at all.
    // Both keep their place in the list and show a message instead of a photo, and Next goes on
    // past them.
    test::WriteFileBytes(Path("notes.jpg"), "not a picture");
    TfmRedEyeFixer* form = Open({"notes.jpg", "missing.png", "a.png"});
    QVERIFY(form);
    QVERIFY(form->imgView->Message().contains("cannot be opened"));
    QVERIFY(form->imgView->Message().contains("Unknown Image File!"));
    form->btnNext->click();
    QVERIFY(form->imgView->Message().contains("cannot be opened"));
    QVERIFY(!form->btnSave->isEnabled());
    QVERIFY(!form->btnRemoveRedEye->isEnabled());
    form->btnNext->click();
    QVERIFY(form->imgView->Message().isEmpty());
    QCOMPARE(form->imgView->View().Bitmap().Width(), 120);
  }

  void saveKeepsTheFormatAndItsOptions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::newRow("PNG, interlaced, transparent") << "face.png" << int(TFileType::Png);
    QTest::newRow("TIFF, LZW, transparent") << "face.tif" << int(TFileType::Tiff);
    QTest::newRow("GIF, transparent") << "face.gif" << int(TFileType::Gif);
    QTest::newRow("JPEG, progressive, quality 87, 4:2:2") << "face.jpeg" << int(TFileType::Jpeg);
  }
  void saveKeepsTheFormatAndItsOptions() {
    QFETCH(QString, name);
    QFETCH(int, type);
    const bool holdsAlpha = type != int(TFileType::Jpeg);
    // Sets the options of all the formats at once, though a file keeps just its own. Read back,
    // the PNG is interlaced but not progressive, the JPEG the other way round, and each other
    // format reports the default.
    TIOParams written;
    written.PngInterlaced = true;
    written.TiffCompression = TTiffCompression::Lzw;
    written.JpegProgressive = true;
    written.JpegQuality = 87;
    // With the horizontal factor left at its default of 2 this is 4:2:2, which the check below
    // reads as 2 * 10 + 1 = 21.
    written.JpegSamplingV = 1;
    written.WriteAlpha = true;
    TImageBitmap face = QImageToBitmap(SyntheticFace());
    // Lies outside the selection, so the fix has no reason to touch it and it must come back as 0
    // from the formats that hold transparency.
    face.Alpha().Row(0)[0] = 0;  // one transparent corner
    SaveImageFile(face, Path(qPrintable(name)), written);
    TfmRedEyeFixer* form = Open({name});
    QVERIFY(form);
    Fix(*form);
    QVERIFY(Enabled(form->btnSave, 60));
    form->btnSave->click();
    QTRY_VERIFY(!form->btnSave->isEnabled());
    TIOParams io;
    const TImageBitmap saved = LoadImageFile(Path(qPrintable(name)), io);
    QCOMPARE(int(io.FileType), type);
    QCOMPARE(io.PngInterlaced, type == int(TFileType::Png));
    QCOMPARE(io.TiffCompression,
             type == int(TFileType::Tiff) ? TTiffCompression::Lzw : TTiffCompression::None);
    QCOMPARE(io.JpegProgressive, type == int(TFileType::Jpeg));
    if (type == int(TFileType::Jpeg)) {
      QCOMPARE(io.JpegQuality, 87);
      QCOMPARE(io.JpegSamplingH * 10 + io.JpegSamplingV, 21);
    }
    QCOMPARE(saved.HasAlpha(), holdsAlpha);
    if (holdsAlpha) QCOMPARE(int(saved.AlphaPlane()->Row(0)[0]), 0);
    // The left pupil's middle lost its red in the file.
    const std::uint8_t* pupil = saved.Row(40).data() + 3 * 35;
    // The pupil started with a red of 200. A bound rather than an exact value is used because JPEG
    // does not keep colours exactly.
    QVERIFY(pupil[2] < 100);
  }

  // A camera stores a portrait sideways or upside down and says how to turn it (EXIF
  // Orientation): the fixer shows it upright in the view and the navigator, the selection
  // is drawn on the upright photo, and Save writes the upright pixels with Orientation 1
  // and their own pixel size.
  void orientedPhotoIsFixedAndSavedUpright_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("orientation");
    // PNG is lossless, so nothing may differ; the JPEG is compressed once by the test and again by
    // Save, so a channel may be off by up to 12.
    QTest::addColumn<int>("tolerance");  // of a pixel outside the selection
    QTest::newRow("PNG, to be turned right (6)") << "side.png" << 6 << 0;
    QTest::newRow("PNG, upside down (3)") << "down.png" << 3 << 0;
    QTest::newRow("JPEG, to be turned left (8)") << "side.jpg" << 8 << 12;
  }
  void orientedPhotoIsFixedAndSavedUpright() {
    QFETCH(QString, name);
    QFETCH(int, orientation);
    QFETCH(int, tolerance);
    const TImageBitmap upright = QImageToBitmap(SyntheticFace());
    TIOParams written;
    written.Metadata = test::CameraMetadata(orientation);
    written.JpegQuality = 100;
    // Factors of 1 keep the colour at full resolution, which together with quality 100 holds the
    // JPEG's differences within the tolerance.
    written.JpegSamplingH = written.JpegSamplingV = 1;
    const fs::path path = Path(qPrintable(name));
    // For 6 and 8 the stored picture is 90 wide and 120 high, so the size checks after saving fail
    // if the pixels were written back sideways.
    SaveImageFile(test::StoredAs(upright, orientation), path, written);

    TfmRedEyeFixer* form = Open({name});
    QVERIFY(form);
    const TImageBitmap& shown = form->imgView->View().Bitmap();
    QVERIFY(test::CompareImages(shown, upright).MaxDifference <= tolerance);
    QCOMPARE(form->imgView->View().Proc().UndoCount(), 0);  // turning is no change
    // The navigator's thumbnail has the left pupil where the upright photo has it, and
    // shows it fixed after the fix.
    const QRectF picture = form->imgNav->PictureRect();
    // Turns photo pixels into navigator pixels: were the thumbnail 60 wide, the scale would be 60
    // / 120 = 0.5 and the pupil at (35, 40) would lie 17.5 right of and 20 below the picture's
    // corner.
    const double scale = picture.width() / upright.Width();
    const auto navigatorPupil = [&] {
      return form->imgNav->grab().toImage().pixelColor(
          (picture.topLeft() + QPointF(35, 40) * scale).toPoint());
    };
    // The bounds are loose because a scaled thumbnail mixes neighbouring pixels, yet skin (green
    // 160) and white (green 255) both fail them.
    QVERIFY2(navigatorPupil().red() > 150 && navigatorPupil().green() < 90,
             qPrintable(navigatorPupil().name()));

    SelectLeftEye(*form);
    QTRY_VERIFY(form->btnRemoveRedEye->isEnabled());
    form->btnRemoveRedEye->click();
    QVERIFY2(navigatorPupil().red() < 100, qPrintable(navigatorPupil().name()));
    QTRY_VERIFY(form->btnSave->isEnabled());
    form->btnSave->click();
    QTRY_VERIFY(!form->btnSave->isEnabled());

    TIOParams io;
    const TImageBitmap saved = LoadImageFile(path, io);
    QCOMPARE(saved.Width(), upright.Width());
    QCOMPARE(saved.Height(), upright.Height());
    // With the pixels upright the tag must say 1, or a viewer that honours it would turn the photo
    // once more. The pixel dimensions have to be 120 x 90 for the same reason, while the camera's
    // make must survive unchanged.
    QCOMPARE(ReadOrientation(io.Metadata), 1);
    const auto found = test::ReadBackMetadata(path);
    QCOMPARE(found.at("Exif.Image.Orientation"), std::string("1"));
    QCOMPARE(found.at("Exif.Photo.PixelXDimension"), std::string("120"));
    QCOMPARE(found.at("Exif.Photo.PixelYDimension"), std::string("90"));
    QCOMPARE(found.at("Exif.Image.Make"), std::string("Tarnwell Test Camera"));
    const TSelectionMask mask = TSelectionMask::Ellipse(22, 30, 48, 50);
    for (int y = 0; y < saved.Height(); ++y)
      for (int x = 0; x < saved.Width(); ++x) {
        const std::uint8_t* was = upright.Row(y).data() + 3 * x;
        const std::uint8_t* now = saved.Row(y).data() + 3 * x;
        // Three zones: within 3 pixels of the centre the red must be gone, outside the mask the
        // photo must be as before, and the ring between them is not checked, since colours run
        // into each other there in a JPEG.
        if (std::hypot(x - 35, y - 40) <= 3)  // the pupil's middle lost its red
          QVERIFY2(now[2] < now[1] && now[2] < now[0], qPrintable(QString("%1,%2").arg(x).arg(y)));
        else if (!mask.IsSelected(x, y))
          for (int c = 0; c < 3; ++c)
            QVERIFY2(std::abs(now[c] - was[c]) <= tolerance,
                     qPrintable(QString("%1,%2").arg(x).arg(y)));
      }
  }

  void helpOpensItsPage() {
    TfmRedEyeFixer* form = Open({"a.png"});
    QVERIFY(form);
    // In place before the click so that the request to open the page is recorded. Only the file
    // name is compared below, as the folder of the help pages depends on the installation.
    const test::TFakeOpener opener(0);
    form->BitBtn1->click();
    QTRY_COMPARE(opener.Opened().size(), size_t(1));
    QCOMPARE(QFileInfo(QUrl(QString::fromStdString(opener.Opened()[0])).toLocalFile()).fileName(),
             QString("red-eye.html"));
  }

  void readOnlyPhotoIsReportedAndKept() {
    // The folder itself stays writable, so replacing the file by a rename would still work; the
    // refusal has to come from the photo's own permissions.
    fs::permissions(Path("a.png"),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string original = test::ReadFileBytes(Path("a.png"));
    TfmRedEyeFixer* form = Open({"a.png"});
    QVERIFY(form);
    Fix(*form);
    QVERIFY(Enabled(form->btnSave, 60));
    TAnswers answers({{"OK"}});
    form->btnSave->click();
    QCOMPARE(answers.Seen,
             QStringList{"Red Eye Removal: The photo was not saved.\na.png is read-only"});
    QCOMPARE(test::ReadFileBytes(Path("a.png")), original);
    QCOMPARE(form->imgView->View().Proc().UndoCount(), 1);  // the change can still be undone
    QVERIFY(Enabled(form->btnSave, 60));
  }

  void linkedPhotoIsWrittenThroughItsLink() {
    // The photo moves to a folder of its own, so link and target lie apart and a file written
    // beside the link would not pass for the target.
    fs::create_directory(Path("real"));
    fs::rename(Path("a.png"), Path("real") / "a.png");
    // The link's name says JPEG, the file it points to is a PNG and stays one.
    fs::create_symlink(Path("real") / "a.png", Path("link.jpg"));
    TfmRedEyeFixer* form = Open({"link.jpg"});
    QVERIFY(form);
    Fix(*form);
    const TImageBitmap fixed = form->imgView->View().Bitmap();
    QVERIFY(Enabled(form->btnSave, 60));
    form->btnSave->click();
    // Fails if saving put a plain file in the link's place.
    QVERIFY(fs::is_symlink(Path("link.jpg")));
    TIOParams io;
    QVERIFY(LoadImageFile(Path("real") / "a.png", io).SameContent(fixed));
    QCOMPARE(io.FileType, TFileType::Png);
  }

  void photosThatCannotBeWrittenOpenWithSaveOff_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("note");
    QTest::newRow("a format read but not written")
        << "gradient.jp2"
        << "Tarnwell reads \".jp2\" photos but cannot write them, so this photo cannot be saved.";
  }
  void photosThatCannotBeWrittenOpenWithSaveOff() {
    QFETCH(QString, name);
    QFETCH(QString, note);
    // The photo comes from the test data because the program cannot write this format and so
    // cannot make one here.
    fs::copy_file(QFINDTESTDATA("data/gradient.jp2").toStdString(), Path("gradient.jp2"));
    TfmRedEyeFixer* form = Open({name, "a.png"});
    QVERIFY(form);
    QVERIFY(form->imgView->Message().isEmpty());
    QCOMPARE(form->lblNote->text(), note);
    QVERIFY(form->lblNote->isVisible());
    // Fixing and undoing still work on such a photo; Save alone stays off. The wait for Undo also
    // gives the status ticks time to enable Save wrongly.
    Fix(*form);
    QVERIFY(Enabled(form->btnUndo, 60));
    QVERIFY(!form->btnSave->isEnabled());
    // Nothing to ask on moving on: the changes could not be saved anyway.
    TAnswers none({});
    form->btnNext->click();
    QCOMPARE(form->Index(), 1);
    QVERIFY(none.Seen.isEmpty());
    QVERIFY(!form->lblNote->isVisible());
  }

  void severalFixersAtOnce() {
    TfmRedEyeFixer* one = Open({"a.png"});
    TfmRedEyeFixer* two = Open({"b.png", "c.png"});
    QVERIFY(one && two);
    // A change and a move in one window must leave the other's undo steps and counter alone, which
    // state shared between the windows would break.
    Fix(*one);
    QCOMPARE(one->imgView->View().Proc().UndoCount(), 1);
    QCOMPARE(two->imgView->View().Proc().UndoCount(), 0);
    QCOMPARE(two->lblImageCount->text(), QString(" Image 1 of 2 "));
    two->btnNext->click();
    QCOMPARE(one->lblImageCount->text(), QString(" Image 1 of 1 "));
    QCOMPARE(two->lblImageCount->text(), QString(" Image 2 of 2 "));
  }
};

}  // namespace tw

// Supplies main with the QApplication that the widgets need. The class with Q_OBJECT is defined in
// a source file and not in a header, so its moc file has to be included after it.
QTEST_MAIN(tw::TRedEyeFixerTest)
#include "RedEyeFixerTest.moc"
