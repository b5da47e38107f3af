// The panel's geometry: where it stands when shown, the left it stores at close, and
// snapping it to the work area's edges while dragged (which docks it for auto hide).
#include <QtTest>

#include "widgets/WindowPlacement.h"

namespace tw {

// Each check is a pair of slots: the _data slot fills a table, and Qt Test runs the slot of the
// same name once per row. QFETCH finds a column by its name, so a column's name and type must
// agree in both slots.
class TWindowPlacementTest : public QObject {
  Q_OBJECT

 private slots:
  // Every row gives its values in the order of the columns: work area, stored left, top and
  // height, then the expected left, top and height.
  void panelPlacement_data() {
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("placedLeft");
    QTest::addColumn<int>("placedTop");
    QTest::addColumn<int>("placedHeight");
    // Panel width 140.
    const QRect plain(0, 0, 1024, 740);
    const QRect topBar(0, 24, 1280, 776);   // a 24-pixel bar along the top
    const QRect sideBar(48, 0, 1232, 800);  // a 48-pixel bar along the left
    const QRect rightScreen(1280, 0, 1920, 1080);
    // The right-hand default is the area's right edge less the panel's width: 1024 - 140 = 884.
    QTest::newRow("-100 is the right-hand default")
        << plain << -100 << 440 << 300 << 884 << 440 << 300;
    // Only -100 itself selects the default; one more is already an ordinary left, brought in to 0.
    QTest::newRow("-99 is a coordinate, kept inside")
        << plain << -99 << 440 << 300 << 0 << 440 << 300;
    QTest::newRow("stored left kept") << plain << 0 << 10 << 300 << 0 << 10 << 300;
    QTest::newRow("on the right edge moved in") << plain << 1024 << 10 << 300 << 884 << 10 << 300;
    // At 1010 only 14 of the panel's 140 pixels would show, so it moves fully inside.
    QTest::newRow("strip kept by a window manager")
        << plain << 1010 << 10 << 300 << 884 << 10 << 300;
    // 440 + 300 is exactly 740, which still fits; the next row's 500 + 300 = 800 does not, so its
    // top becomes 740 - 300 = 440.
    QTest::newRow("bottom on the work area's bottom")
        << plain << 0 << 440 << 300 << 0 << 440 << 300;
    QTest::newRow("bottom below the work area") << plain << 0 << 500 << 300 << 0 << 440 << 300;
    QTest::newRow("taller than the work area") << plain << 0 << 0 << 900 << 0 << 0 << 740;
    // The bottom is 24 + 776 = 800, so 500 + 300 just fits. Taking the height 776 for the bottom
    // would wrongly lift the panel to 476.
    QTest::newRow("top bar: default at the bottom")
        << topBar << -100 << 500 << 300 << 1140 << 500 << 300;
    QTest::newRow("top bar: under the bar") << topBar << 0 << 0 << 300 << 0 << 24 << 300;
    QTest::newRow("side bar: flush with it") << sideBar << 0 << 10 << 300 << 48 << 10 << 300;
    // The area's own left counts: 1280 + 1920 - 140 = 3060.
    QTest::newRow("second screen: right edge")
        << rightScreen << 3200 << 10 << 300 << 3060 << 10 << 300;
  }
  void panelPlacement() {
    QFETCH(QRect, workArea);
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, height);
    QFETCH(int, placedLeft);
    QFETCH(int, placedTop);
    QFETCH(int, placedHeight);
    TPanelPlacement placement = PlacePanel(left, top, height, workArea, 140);
    QCOMPARE(placement.Left, placedLeft);
    QCOMPARE(placement.Top, placedTop);
    QCOMPARE(placement.Height, placedHeight);
  }

  void leftStoredAtClose_data() {
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("autoHide");
    QTest::addColumn<int>("stored");
    QTest::newRow("parked right") << 1024 << true << 884;
    QTest::newRow("parked left") << -140 << true << 0;
    // At -139 one column of the panel is still inside the area, so it does not count as parked and
    // its left is stored unchanged.
    QTest::newRow("partly off the left") << -139 << true << -139;
    QTest::newRow("parked right, auto hide off") << 1024 << false << 1024;
    QTest::newRow("parked left, auto hide off") << -140 << false << -140;
    QTest::newRow("docked right") << 884 << true << 884;
  }
  void leftStoredAtClose() {
    QFETCH(int, left);
    QFETCH(bool, autoHide);
    QFETCH(int, stored);
    QCOMPARE(LeftToStore(left, 140, QRect(0, 0, 1024, 740), autoHide), stored);
  }

  // The rows pin the snapping distance: 10 pixels off an edge snaps, 11 does not. Right and bottom
  // are measured from the panel's far side, so 1135 + 140 = 1275 is 5 short of 1280.
  void snapToArea_data() {
    QTest::addColumn<QPoint>("dragged");
    QTest::addColumn<QPoint>("placed");
    // A 140 x 200 panel in a 1280 x 1000 work area.
    QTest::newRow("free stays") << QPoint(500, 300) << QPoint(500, 300);
    QTest::newRow("near the left edge") << QPoint(8, 300) << QPoint(0, 300);
    QTest::newRow("slightly beyond the left edge") << QPoint(-10, 300) << QPoint(0, 300);
    QTest::newRow("just too far from the left edge") << QPoint(11, 300) << QPoint(11, 300);
    QTest::newRow("near the right edge") << QPoint(1135, 300) << QPoint(1140, 300);
    QTest::newRow("near the bottom") << QPoint(500, 795) << QPoint(500, 800);
    // Both axes snap independently, which is how a corner is reached.
    QTest::newRow("into the top left corner") << QPoint(-4, 6) << QPoint(0, 0);
  }
  void snapToArea() {
    QFETCH(QPoint, dragged);
    QFETCH(QPoint, placed);
    QCOMPARE(SnapToArea(QRect(dragged, QSize(140, 200)), QRect(0, 0, 1280, 1000)), placed);
  }
};

}  // namespace tw

QTEST_MAIN(tw::TWindowPlacementTest)
#include "WindowPlacementTest.moc"
