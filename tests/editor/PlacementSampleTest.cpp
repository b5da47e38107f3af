// The samples of the Text, Watermark and Shadow pages: placement by position and offsets,
// offsets that follow a drag, the watermark's loading, shadow and opacity, the text drawn
// as the batch draws it, and shadows that never add up.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

#include "editor/PreviewImage.h"
#include "editor/ProcessorForm.h"
#include "editor/ProcessorPage.h"
#include "editor/ShadowSample.h"
#include "editor/TextSample.h"
#include "editor/WatermarkSample.h"
#include "engine/OverlayEffects.h"
#include "engine/TextEffect.h"
#include "imageio/ImageLoader.h"
#include "imageops/ImageView.h"
#include "tests/support/MetadataFixtures.h"
#include "tests/support/TestSupport.h"
#include "widgets/BitmapImage.h"

using namespace tw;

namespace {

// Looks the control up by object name through the whole widget tree below parent. A missing name
// ends the test program through qFatal, so callers dereference the result unchecked, and the
// member initialisers of TFixture rely on that.
template <typename T>
T* Find(const QWidget& parent, const char* name) {
  T* child = parent.findChild<T*>(QString::fromLatin1(name));
  if (!child) qFatal("no control %s", name);
  return child;
}

// Writes a test pattern of that size and returns the path as the string a file box takes. Writing
// to a path that exists replaces the picture there, which the shadow test uses to change a file
// behind the sample's back.
QString WritePicture(const std::filesystem::path& path, int width, int height) {
  SaveImageFile(test::MakePattern(width, height, TPixelLayout::Rgb24), path, TIOParams{});
  return QString::fromStdString(path.string());
}

// A press, moves and a release of the left button, as the mouse makes them.
void Drag(QWidget& widget, QPoint from, QPoint to) {
  // sendEvent runs the handlers before it returns, so a test can compare boxes and offsets right
  // after Drag. The buttons argument is the state after the event: held for the press and the
  // moves, none for the release.
  auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton);
  // Two moves make the widget follow a drag in steps. From x 160 to 30 they lie 65 and 130 left of
  // the press, so a widget that summed these distances would end at 195 instead of 130.
  const QPoint middle = (from + to) / 2;
  send(QEvent::MouseMove, middle, Qt::LeftButton);
  send(QEvent::MouseMove, to, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// The point of a box a grip sits on, by the edges the grip moves.
QPoint GripPoint(QRect box, Qt::Edges edges) {
  // QRect's right and bottom are the last pixels inside the box, so the point lies on the box
  // itself. For 40, 50, 300 x 16 the right edge gives x 339 and the bottom y 65; an axis without
  // an edge takes the centre, here 189 or 57.
  return {edges & Qt::LeftEdge    ? box.left()
          : edges & Qt::RightEdge ? box.right()
                                  : box.center().x(),
          edges & Qt::TopEdge      ? box.top()
          : edges & Qt::BottomEdge ? box.bottom()
                                   : box.center().y()};
}

// The user picks a position from the list.
void ChoosePosition(QComboBox* list, const QString& position) {
  // setCurrentIndex alone doesn't emit activated, which Qt keeps for a choice made by the user, so
  // the signal is sent by hand. Tests that only want the position set call setCurrentIndex
  // directly.
  const int index = list->findText(position);
  list->setCurrentIndex(index);
  emit list->activated(index);
}

// A shown form with the Text and Watermark pages switched on and both samples at fixed sizes. The
// members are initialised in the order they are declared, so form has to stay ahead of the
// pointers that Find takes from it.
struct TFixture {
  TfmProcessor form;
  test::TTempDir temp;
  TWatermarkSample* image = Find<TWatermarkSample>(form, "imgSampleImage");
  TTextSample* text = Find<TTextSample>(form, "imgSampleText");
  QComboBox* imgPos = Find<QComboBox>(form, "cbbImgPos");
  QSpinBox* imgX = Find<QSpinBox>(form, "seImgXOff");
  QSpinBox* imgY = Find<QSpinBox>(form, "seImgYOff");
  QLineEdit* imageFile = Find<QLineEdit>(form, "txtImageFile");

  TFixture() {
    form.show();
    // A page's controls take input while its procedure is on.
    form.tabProcessor->SetProcedureEnabled("Text", true);
    form.tabProcessor->SetProcedureEnabled("WaterMark", true);
    // The expected numbers in the tests come from these two sizes. A 100 x 50 watermark leaves 300
    // x 143 free here, which puts a centred one at 150, 71; changing a size means working out the
    // data rows again.
    image->setFixedSize(400, 193);
    text->setFixedSize(396, 169);
  }
  // A 100 x 50 watermark loaded and placed.
  void LoadWatermark() { imageFile->setText(WritePicture(temp / "mark.png", 100, 50)); }
};

}  // namespace

// Drives the sample widgets through the editor's own controls and through mouse events, then
// compares the boxes, offsets, stored parameters and pixels that come out. Most slots build a
// fresh TFixture, so no setting passes from one to the next; the grip test uses a bare TTextSample
// and the shadow test a form of its own. Where the batch must agree with a sample, StoreControls
// first carries the controls into the processor, whose parameters are then read or drawn with.
class PlacementSampleTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test pairs a slot with its rows by the _data suffix, so the two names have to change
  // together.
  void watermarkIsPlacedByPositionAndOffsets_data();
  void watermarkIsPlacedByPositionAndOffsets();
  void draggedWatermarkGivesTheOffsetsOfItsPlace();
  void choosingAPositionResetsTheOffsets();
  void watermarkFileShadowAndOpacity();
  void watermarkStandsAsTurnPhotosUprightSays();
  void textSampleIsWhatTheBatchDraws();
  void draggingTheTextMovesItsOffsetsAndTheGripItsSize();
  void everyGripResizesTheTextBox_data();
  void everyGripResizesTheTextBox();
  void resizingKeepsTheEdgeThePositionAnchors_data();
  void resizingKeepsTheEdgeThePositionAnchors();
  void shadowsDoNotAccumulate();
};

// Each row gives the offsets and the corner they lead to, with 300 x 143 left free by the
// watermark. Bottom Right starts from 300, 143, so offsets of -10, -10 give 290, 133.
void PlacementSampleTest::watermarkIsPlacedByPositionAndOffsets_data() {
  QTest::addColumn<QString>("position");
  QTest::addColumn<QPoint>("offsets");
  QTest::addColumn<QPoint>("topLeft");
  QTest::newRow("bottom right inside the corner")
      << "Bottom Right" << QPoint(-10, -10) << QPoint(290, 133);
  // Half of the 143 free rows is 71.5, and the integer division drops the half, as it does in the
  // Right row: 71 - 4 = 67.
  QTest::newRow("centre, div truncates") << "Center" << QPoint(0, 0) << QPoint(150, 71);
  QTest::newRow("top left") << "Top Left" << QPoint(5, 7) << QPoint(5, 7);
  // The box isn't held inside the sample: 303 + 100 passes the width of 400, and in the next row
  // 145 + 50 passes the height of 193.
  QTest::newRow("right, middle") << "Right" << QPoint(3, -4) << QPoint(303, 67);
  QTest::newRow("bottom centre") << "Bottom Center" << QPoint(0, 2) << QPoint(150, 145);
}

void PlacementSampleTest::watermarkIsPlacedByPositionAndOffsets() {
  QFETCH(QString, position);
  QFETCH(QPoint, offsets);
  QFETCH(QPoint, topLeft);
  TFixture f;
  QVERIFY(!f.image->HasPicture());
  f.LoadWatermark();
  // The position is set before the offsets, so that the offsets stand whatever the change of
  // position does to them.
  f.imgPos->setCurrentIndex(f.imgPos->findText(position));
  f.imgX->setValue(offsets.x());
  f.imgY->setValue(offsets.y());
  QCOMPARE(f.image->Box(), QRect(topLeft, QSize(100, 50)));
}

void PlacementSampleTest::draggedWatermarkGivesTheOffsetsOfItsPlace() {
  TFixture f;
  f.LoadWatermark();
  QCOMPARE(f.image->Box().topLeft(), QPoint(150, 71));
  // The press is 10, 10 inside the box at 150, 71, so the corner ends at 20, 30. The offsets count
  // from the centred place: 20 - 150 = -130 and 30 - 71 = -41.
  Drag(*f.image, {160, 81}, {30, 40});
  QCOMPARE(f.imgX->value(), 20 - 150);
  QCOMPARE(f.imgY->value(), 30 - 71);
  QCOMPARE(f.image->Box().topLeft(), QPoint(20, 30));  // placed again at the same spot
}

void PlacementSampleTest::choosingAPositionResetsTheOffsets() {
  TFixture f;
  f.LoadWatermark();
  f.imgX->setValue(12);
  f.imgY->setValue(-8);
  // Goes through activated, as a user's choice does; that is what has to clear the 12 and -8. With
  // no offsets left the box stands at 400 - 100 = 300, 0.
  ChoosePosition(f.imgPos, "Top Right");
  QCOMPARE(f.imgX->value(), 0);
  QCOMPARE(f.imgY->value(), 0);
  QCOMPARE(f.image->Box().topLeft(), QPoint(300, 0));
}

void PlacementSampleTest::watermarkFileShadowAndOpacity() {
  TFixture f;
  f.LoadWatermark();
  const QImage loaded = f.image->Picture();
  f.imageFile->setText(f.imageFile->text() + "x");  // half typed: no such file
  // A name that can't be loaded leaves the last picture in place, so the sample doesn't go blank
  // while the user types.
  QCOMPARE(f.image->Picture(), loaded);

  auto* shadow = Find<QCheckBox>(f.form, "cbImgShadow");
  shadow->setChecked(true);
  QVERIFY(f.image->Picture().width() > 100);  // grown to hold the shadow
  // Unticking loads the file again, which now holds another picture.
  f.imageFile->setText(f.imageFile->text().chopped(1));
  // The file is replaced after its name is whole again, so the edit of the name can't be what
  // brings in the new picture. An exact 60 x 30 below then shows both that unticking read the disk
  // again and that no shadow margin is left.
  WritePicture(f.temp / "mark.png", 60, 30);
  shadow->setChecked(false);
  QCOMPARE(f.image->Picture().size(), QSize(60, 30));

  Find<QSlider>(f.form, "tbImgOpacity")->setValue(50);
  QCOMPARE(f.image->Transparency(), 128);  // 127.5 to the even whole number
  Find<QSlider>(f.form, "tbTextOpacity")->setValue(50);
  QCOMPARE(f.text->Object().Transparency, 128);
}

// A picture stored sideways (Orientation 6) stands upright in the sample while the General
// page turns photos upright, as the batch lays it on, and as stored otherwise; a change
// of the check box loads it again, keeps its shadow and places it again.
void PlacementSampleTest::watermarkStandsAsTurnPhotosUprightSays() {
  TFixture f;
  auto* upright = Find<QCheckBox>(f.form, "cbAutoOrient");
  auto* shadow = Find<QCheckBox>(f.form, "cbImgShadow");
  // The first box below counts on the check box being ticked from the start.
  QVERIFY(upright->isChecked());
  TIOParams sideways;
  sideways.Metadata = test::CameraMetadata(6);
  const std::filesystem::path mark = f.temp / "sideways.png";
  SaveImageFile(test::MakePattern(100, 50, TPixelLayout::Rgb24), mark, sideways);
  f.imageFile->setText(QString::fromStdString(mark.string()));
  // Upright, the 100 x 50 picture is 50 x 100 and leaves 350 x 93 free, so the centred corner is
  // 175, 46, with the half of 46.5 dropped.
  QCOMPARE(f.image->Box(), QRect(175, 46, 50, 100));  // centred

  upright->setChecked(false);
  QCOMPARE(f.image->Box(), QRect(150, 71, 100, 50));
  shadow->setChecked(true);
  // This size includes the shadow's margin. A reload that lost the shadow would give a bare 50 x
  // 100 and fail the comparison with the transposed size.
  const QSize stored = f.image->Picture().size();
  upright->setChecked(true);
  QCOMPARE(f.image->Picture().size(), stored.transposed());  // the shadow is kept
  const QSize turned = stored.transposed();
  // The margin counts as part of the picture when it is placed, so the centre is worked out from
  // the turned size with the same truncating division.
  QCOMPARE(f.image->Box(),
           QRect(QPoint((400 - turned.width()) / 2, (193 - turned.height()) / 2), turned));
  shadow->setChecked(false);
  QCOMPARE(f.image->Picture().size(), QSize(50, 100));

  // The batch lays the same picture on.
  const TImageBitmap batch = LoadWatermark(mark.string(), true);
  QCOMPARE(f.image->Picture(), BitmapImageView(batch).copy());
}

// The sample is the batch's drawing of the stored parameters on a picture of the
// sample's size.
void PlacementSampleTest::textSampleIsWhatTheBatchDraws() {
  TFixture f;
  Find<QTextEdit>(f.form, "txtText")->setPlainText("Sample caption\nsecond line");
  Find<QComboBox>(f.form, "cbbTextPos")
      ->setCurrentIndex(Find<QComboBox>(f.form, "cbbTextPos")->findText("Bottom Left"));
  Find<QSpinBox>(f.form, "seTextXOff")->setValue(7);
  Find<QSpinBox>(f.form, "seTextYOff")->setValue(-9);
  Find<QSlider>(f.form, "tbTextOpacity")->setValue(70);
  // The parameters are read from the processor, so the controls have to be stored first; otherwise
  // EffectText would draw with older settings.
  f.form.StoreControls();
  const TEffParams& params = f.form.Processor()->Procs.FindByName("Text")->Params;

  // The same chessboard at the same size as the sample's ground, so that translucent text blends
  // with identical pixels and the comparison can ask for a difference of 0.
  QImage ground(f.text->size(), QImage::Format_RGB888);
  QPainter painter(&ground);
  PaintChessboard(painter, ground.rect(), SampleSquare);
  // Ends the painting before the image's pixels are read.
  painter.end();
  TVectorView view;
  view.Bitmap() = QImageToBitmap(ground);
  EffectText(view, params);
  f.text->grab();  // draws the sample
  const TImageBitmap sample = QImageToBitmap(f.text->Rendered());
  QCOMPARE(test::CompareImages(sample, view.Bitmap()).MaxDifference, 0);
  // Guards the check above: if neither side drew any text, both would be the bare chessboard and
  // would agree. The sample must therefore differ from the ground as well.
  QVERIFY(test::CompareImages(sample, QImageToBitmap(ground)).MaxDifference > 0);
}

void PlacementSampleTest::draggingTheTextMovesItsOffsetsAndTheGripItsSize() {
  TFixture f;
  auto* x = Find<QSpinBox>(f.form, "seTextXOff");
  auto* y = Find<QSpinBox>(f.form, "seTextYOff");
  const QRect box = f.text->Box();
  // A press in the middle of the box moves it, while one on its edge or corner resizes it, as the
  // second drag does.
  Drag(*f.text, box.center(), box.center() + QPoint(15, -6));
  QCOMPARE(QPoint(x->value(), y->value()), QPoint(15, -6));
  QCOMPARE(f.text->Box().topLeft(), box.topLeft() + QPoint(15, -6));

  // Taken from the box as it stands after the move; the corner of the old box is no longer where
  // the grip is.
  const QPoint grip = f.text->Box().bottomRight();
  Drag(*f.text, grip, grip + QPoint(-40, 10));
  f.form.StoreControls();
  const TImageProcs& procs = f.form.Processor()->Procs;
  QCOMPARE(procs.GetParamInt("Text", "Width", 0), box.width() - 40);
  QCOMPARE(procs.GetParamInt("Text", "Height", 0), box.height() + 10);
  // Compared with the box as it is now, since a change of size can make the placement shift the
  // corner too.
  QCOMPARE(procs.GetParamInt("Text", "Left", 0), f.text->Box().left());
  QCOMPARE(procs.GetParamInt("Text", "Top", 0), f.text->Box().top());
}

void PlacementSampleTest::everyGripResizesTheTextBox_data() {
  QTest::addColumn<Qt::Edges>("grip");
  QTest::addColumn<QPoint>("step");
  QTest::addColumn<QRect>("box");  // from 40, 50, 300 x 16
  QTest::addColumn<Qt::CursorShape>("cursor");
  // Its parameter types turn a single Qt::Edge into Qt::Edges and the braces into points and
  // boxes. Row data must have exactly the column's type, so streaming Qt::TopEdge directly would
  // not match.
  const auto row = [](const char* name, Qt::Edges grip, QPoint step, QRect box,
                      Qt::CursorShape cursor) {
    QTest::newRow(name) << grip << step << box << cursor;
  };
  row("top left", Qt::TopEdge | Qt::LeftEdge, {-10, -5}, {30, 45, 310, 21}, Qt::SizeFDiagCursor);
  // A grip on one edge ignores the other axis: the 8 to the right changes nothing, and the -5
  // raises the top from 50 to 45 and the height from 16 to 21.
  row("top", Qt::TopEdge, {8, -5}, {40, 45, 300, 21}, Qt::SizeVerCursor);
  row("top right", Qt::TopEdge | Qt::RightEdge, {-20, 4}, {40, 54, 280, 12}, Qt::SizeBDiagCursor);
  row("right", Qt::RightEdge, {25, 3}, {40, 50, 325, 16}, Qt::SizeHorCursor);
  row("bottom right", Qt::BottomEdge | Qt::RightEdge, {5, 9}, {40, 50, 305, 25},
      Qt::SizeFDiagCursor);
  row("bottom", Qt::BottomEdge, {-7, 30}, {40, 50, 300, 46}, Qt::SizeVerCursor);
  row("bottom left", Qt::BottomEdge | Qt::LeftEdge, {30, -6}, {70, 50, 270, 10},
      Qt::SizeBDiagCursor);
  row("left", Qt::LeftEdge, {-40, 2}, {0, 50, 340, 16}, Qt::SizeHorCursor);
  // An edge stops one pixel short of crossing its opposite. The left edge would land at 440 but
  // halts at 339, the box's last column, leaving a width of 1; the next row does the same at y 65.
  row("left past the right edge", Qt::LeftEdge, {400, 0}, {339, 50, 1, 16}, Qt::SizeHorCursor);
  row("top past the bottom", Qt::TopEdge, {0, 90}, {40, 65, 300, 1}, Qt::SizeVerCursor);
}

// On its own the sample moves the grip's edges and keeps the opposite ones.
void PlacementSampleTest::everyGripResizesTheTextBox() {
  QFETCH(Qt::Edges, grip);
  QFETCH(QPoint, step);
  QFETCH(QRect, box);
  QFETCH(Qt::CursorShape, cursor);
  // With no form around it, nothing places the box again after a resize, so the result is the
  // grip's work alone.
  TTextSample sample;
  sample.setFixedSize(396, 169);
  sample.SetBoxPosition({40, 50});
  const QPoint at = GripPoint(sample.Box(), grip);
  // A move with no button held, so the cursor has to show the grip before any drag starts.
  QMouseEvent hover(QEvent::MouseMove, at, sample.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(&sample, &hover);
  QCOMPARE(sample.cursor().shape(), cursor);
  QSignalSpy resized(&sample, &TTextSample::BoxResized);
  Drag(sample, at, at + step);
  QCOMPARE(sample.Box(), box);
  // Drag makes two moves, so the signal can come more than once; the last one has to carry the
  // final size.
  QCOMPARE(resized.last().at(0).toSize(), box.size());
}

// The box is placed again from its new size with offsets of 0. Bottom Right grows to 320 x 34 and
// so starts at 396 - 320 = 76 and 169 - 34 = 135, which keeps the corner at the sample's own.
void PlacementSampleTest::resizingKeepsTheEdgeThePositionAnchors_data() {
  QTest::addColumn<QString>("position");
  QTest::addColumn<Qt::Edges>("grip");
  QTest::addColumn<QPoint>("step");
  QTest::addColumn<QRect>("box");  // from 300 x 30 in the 396 x 169 sample
  QTest::newRow("bottom right keeps its corner")
      << "Bottom Right" << Qt::Edges(Qt::TopEdge | Qt::LeftEdge) << QPoint(-20, -4)
      << QRect(76, 135, 320, 34);
  QTest::newRow("top left keeps its corner")
      << "Top Left" << Qt::Edges(Qt::BottomEdge | Qt::RightEdge) << QPoint(-50, 14)
      << QRect(0, 0, 250, 44);
  // The offsets stay, so a centred box grows on both sides.
  QTest::newRow("centre stays centred")
      << "Center" << Qt::Edges(Qt::RightEdge) << QPoint(40, 0) << QRect(28, 69, 340, 30);
}

// In the editor the placement sets the box again, and the size is stored.
void PlacementSampleTest::resizingKeepsTheEdgeThePositionAnchors() {
  QFETCH(QString, position);
  QFETCH(Qt::Edges, grip);
  QFETCH(QPoint, step);
  QFETCH(QRect, box);
  TFixture f;
  ChoosePosition(Find<QComboBox>(f.form, "cbbTextPos"), position);
  // Read after the position is chosen, because that choice moves the box and its grips.
  const QPoint at = GripPoint(f.text->Box(), grip);
  Drag(*f.text, at, at + step);
  QCOMPARE(f.text->Box(), box);
  f.form.StoreControls();
  const TImageProcs& procs = f.form.Processor()->Procs;
  QCOMPARE(procs.GetParamInt("Text", "Width", 0), box.width());
  QCOMPARE(procs.GetParamInt("Text", "Height", 0), box.height());
  // The 99 passed here differs from the expected 0, so a fallback to it can't pass for a stored
  // offset.
  QCOMPARE(procs.GetParamInt("Text", "XOffset", 99), 0);
  QCOMPARE(procs.GetParamInt("Text", "YOffset", 99), 0);
}

void PlacementSampleTest::shadowsDoNotAccumulate() {
  TfmProcessor form;
  auto* sample = Find<TShadowSample>(form, "imgSampleShadow");
  auto* radius = Find<QSpinBox>(form, "seShadowRadius");
  form.tabProcessor->SetProcedureEnabled("Shadow", true);
  radius->setValue(3);
  // Kept to compare with later: going from 3 to 5 and back must give this same image. A shadow
  // laid on an already shadowed photo would leave traces of the earlier radius or a wider margin.
  const QImage first = sample->Shown();
  QVERIFY(first.width() > 150);  // the photo grew by the shadow's margin
  radius->setValue(5);
  QVERIFY(sample->Shown() != first);
  radius->setValue(3);
  QCOMPARE(sample->Shown(), first);
  form.tabProcessor->SetProcedureEnabled("Shadow", false);
  // The size of the photo without a shadow, which also explains the 150 checked above.
  QCOMPARE(sample->Shown().size(), QSize(150, 113));
}

// The main function made here creates the QApplication that widgets need before they are built.
// The .moc include that follows is needed because a class with Q_OBJECT is declared in this .cpp.
QTEST_MAIN(PlacementSampleTest)
#include "PlacementSampleTest.moc"
