// The image view window, its navigator and the bitmap adapter: the adapter shares the
// bitmap's memory and keeps colours; zoom obeys its limits around the middle of the
// window; what is drawn is the photo at the zoom and scroll position; a mouse drag
// selects the ellipse under it in photo pixels; the navigator's frame follows and moves
// the view.
#include <QScrollBar>
#include <QtTest>

#include "imageio/PixelBits.h"
#include "imageops/ImageView.h"
#include "tests/support/TestSupport.h"
#include "widgets/BitmapImage.h"
#include "widgets/ImageViewWidget.h"
#include "widgets/NavigatorWidget.h"

namespace tw {

namespace {

// A 24-bit photo whose every pixel names its place: blue = x, green = y, red = 77.
TImageBitmap PlacePattern(int width, int height) {
  TImageBitmap bitmap(width, height, TPixelLayout::Rgb24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = bitmap.Row(y).data() + 3 * x;
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = 77;
    }
  return bitmap;
}

// A shown view of that size with the photo in it (the viewport gets its size when shown).
void ShowPhoto(TImageViewWidget& view, QSize size, TImageBitmap photo) {
  view.resize(size);
  view.View().Bitmap() = std::move(photo);
  view.ImageChanged();
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
}

QPoint ToViewport(const TImageViewWidget& view, double x, double y) {
  return view.ImageToViewport(QPointF(x, y)).toPoint();
}

}  // namespace

class TImageViewWidgetTest : public QObject {
  Q_OBJECT

 private slots:
  void adapterSharesMemoryAndKeepsColours() {
    for (TPixelLayout layout : {TPixelLayout::Rgb24, TPixelLayout::Gray8, TPixelLayout::Bits1}) {
      const TImageBitmap bitmap = test::MakePattern(17, 13, layout);
      const QImage image = BitmapImageView(bitmap);
      QCOMPARE(image.size(), QSize(17, 13));
      QCOMPARE(image.constBits(), bitmap.Data());
      const TImageBitmap back = QImageToBitmap(image);
      for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 17; ++x) {
          const std::uint8_t* row = bitmap.Row(y).data();
          int b, g, r;
          if (layout == TPixelLayout::Rgb24) {
            b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
          } else if (layout == TPixelLayout::Gray8) {
            b = g = r = row[x];
          } else {
            b = g = r = GetBit(row, x) ? 255 : 0;
          }
          QCOMPARE(image.pixel(x, y), qRgb(r, g, b));
          const std::uint8_t* p = back.Row(y).data() + 3 * x;
          QCOMPARE((QList<int>{p[0], p[1], p[2]}), (QList<int>{b, g, r}));
        }
    }
  }

  void adapterCarriesAlpha() {
    TImageBitmap bitmap = PlacePattern(5, 4);
    bitmap.Alpha().Row(2).data()[3] = 40;
    const QImage image = BitmapImageView(bitmap);
    QCOMPARE(image.pixel(3, 2), qRgba(77, 2, 3, 40));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 255);
    const TImageBitmap back = QImageToBitmap(image);
    QVERIFY(back.SameContent(bitmap));
  }

  void zoomLimitsAndMiddle_data() {
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("expected");
    QTest::newRow("zoom 0 is ignored") << 0.0 << 100.0;
    QTest::newRow("below 0 is ignored") << -20.0 << 100.0;
    QTest::newRow("beyond the largest is ignored") << TImageViewWidget::MaxZoom + 1 << 100.0;
    QTest::newRow("a fraction") << 62.5 << 62.5;
    QTest::newRow("enlarged") << 400.0 << 400.0;
  }
  void zoomLimitsAndMiddle() {
    QFETCH(double, zoom);
    QFETCH(double, expected);
    TImageViewWidget view;
    ShowPhoto(view, {200, 150}, PlacePattern(1000, 800));
    view.CenterOn(QPointF(300, 200));
    const QPointF middle = view.VisibleImageRect().center();
    view.SetZoom(zoom);
    QCOMPARE(view.Zoom(), expected);
    QVERIFY(QLineF(view.VisibleImageRect().center(), middle).length() < 2);
  }

  void drawsTheVisiblePartAtTheZoom() {
    TImageViewWidget view;
    ShowPhoto(view, {260, 200}, PlacePattern(240, 220));
    for (double zoom : {100.0, 200.0, 300.0, 50.0}) {
      view.SetZoom(zoom);
      view.CenterOn(QPointF(101, 57));
      const QImage shot = view.viewport()->grab().toImage();
      for (QPointF pixel : {QPointF(101, 57), QPointF(110, 60)}) {
        const QPoint at = view.ImageToViewport(pixel + QPointF(0.5, 0.5)).toPoint();
        const QRgb drawn = shot.pixel(at);
        QVERIFY2(qRed(drawn) == 77 && std::abs(qBlue(drawn) - int(pixel.x())) <= 1 &&
                     std::abs(qGreen(drawn) - int(pixel.y())) <= 1,
                 qPrintable(QString("zoom %1 at %2,%3: %4")
                                .arg(zoom)
                                .arg(pixel.x())
                                .arg(pixel.y())
                                .arg(drawn, 0, 16)));
      }
    }
    // A photo smaller than the window stands in its middle on white.
    view.SetZoom(50);
    const QImage shot = view.viewport()->grab().toImage();
    QCOMPARE(shot.pixel(1, 1), qRgb(255, 255, 255));
    const QPointF middle = QRectF(view.viewport()->rect()).center();
    QVERIFY(QLineF(view.ImageToViewport(QPointF(120, 110)), middle).length() < 1.5);
  }

  void dragSelectsTheEllipseUnderTheMouse() {
    TImageViewWidget view;
    ShowPhoto(view, {300, 240}, PlacePattern(400, 300));
    view.SetZoom(200);
    view.CenterOn(QPointF(150, 120));
    QSignalSpy changed(&view, &TImageViewWidget::SelectionChanged);
    QWidget* port = view.viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, ToViewport(view, 140.5, 110.5));
    QTest::mouseMove(port, ToViewport(view, 150.5, 118.5));
    QTest::mouseRelease(port, Qt::LeftButton, {}, ToViewport(view, 160.5, 125.5));
    QVERIFY(view.View().HasSelection());
    const TSelectionMask& mask = *view.View().Selection;
    QCOMPARE((QList<int>{mask.X1, mask.Y1, mask.X2, mask.Y2}), (QList<int>{140, 110, 160, 125}));
    QVERIFY(mask.IsSelected(150, 118));
    QVERIFY(!mask.IsSelected(140, 110));  // the box's corner lies outside the ellipse
    QCOMPARE(changed.count(), 1);

    // A click without a drag removes it.
    QTest::mouseClick(port, Qt::LeftButton, {}, ToViewport(view, 10, 10));
    QVERIFY(!view.View().HasSelection());
  }

  void dragOutsideThePhotoStopsAtItsEdge() {
    TImageViewWidget view;
    ShowPhoto(view, {300, 240}, PlacePattern(100, 80));
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, ToViewport(view, 90.2, 70.2));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(299, 239));
    const TSelectionMask& mask = *view.View().Selection;
    QCOMPARE((QList<int>{mask.X1, mask.Y1, mask.X2, mask.Y2}), (QList<int>{90, 70, 99, 79}));
  }

  void navigatorFrameFollowsAndMovesTheView() {
    QWidget window;
    auto* view = new TImageViewWidget(&window);
    view->setGeometry(0, 0, 300, 200);
    auto* nav = new TNavigatorWidget(&window);
    nav->setGeometry(310, 0, 185, 140);
    view->View().Bitmap() = PlacePattern(1850, 1400);
    view->ImageChanged();
    nav->SetView(view);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // 1850 x 1400 shrinks by 10 into 185 x 140: the frame is the visible part over 10.
    view->CenterOn(QPointF(600, 500));
    const QRectF visible = view->VisibleImageRect();
    const QRectF frame = nav->FrameRect();
    QVERIFY(QLineF(frame.topLeft(), visible.topLeft() / 10).length() < 0.6);
    QVERIFY(std::abs(frame.width() - visible.width() / 10) < 0.6);

    // Drag the frame 30 navigator pixels right and 20 down: the view moves 300 and 200.
    const QPoint grab = frame.center().toPoint();
    QTest::mousePress(nav, Qt::LeftButton, {}, grab);
    QTest::mouseMove(nav, grab + QPoint(30, 20));
    QTest::mouseRelease(nav, Qt::LeftButton, {}, grab + QPoint(30, 20));
    QVERIFY(
        QLineF(view->VisibleImageRect().center(), visible.center() + QPointF(300, 200)).length() <
        11);

    // A press beside the frame brings it there.
    QTest::mouseClick(nav, Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(QLineF(view->VisibleImageRect().center(), QPointF(200, 200)).length() < 11);
  }

  // A reduced decode given to the navigator is what it shows; the photo keeps its size.
  void navigatorShowsItsPictureAtThePhotosPlace() {
    QWidget window;
    auto* view = new TImageViewWidget(&window);
    view->setGeometry(0, 0, 300, 200);
    auto* nav = new TNavigatorWidget(&window);
    nav->setGeometry(310, 0, 185, 140);
    nav->SetView(view);
    TImageBitmap picture(370, 280, TPixelLayout::Rgb24);
    picture.Fill(0, 0, 255);
    nav->SetPicture(std::move(picture));
    view->View().Bitmap() = PlacePattern(1850, 1400);
    view->ImageChanged();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(nav->PictureRect(), QRectF(0, 0, 185, 140));
    const QImage shown = nav->grab().toImage();
    QCOMPARE(shown.pixelColor(shown.width() / 4, shown.height() / 4), QColor(255, 0, 0));

    nav->SetPicture({});
    view->ImageChanged();
    const QImage bitmap = nav->grab().toImage();
    QCOMPARE(bitmap.pixelColor(bitmap.width() / 4, bitmap.height() / 4).red(), 77);
  }
};

}  // namespace tw

QTEST_MAIN(tw::TImageViewWidgetTest)
#include "ImageViewWidgetTest.moc"
