// Snapping a dragged panel to the work area's edges, which is what docks it for auto hide.
#include <QtTest>

#include "panel/ControlGeometry.h"

namespace tw {

class TControlGeometryTest : public QObject {
  Q_OBJECT

 private slots:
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
    QTest::newRow("into the top left corner") << QPoint(-4, 6) << QPoint(0, 0);
  }
  void snapToArea() {
    QFETCH(QPoint, dragged);
    QFETCH(QPoint, placed);
    QCOMPARE(SnapToArea(QRect(dragged, QSize(140, 200)), QRect(0, 0, 1280, 1000)), placed);
  }
};

}  // namespace tw

QTEST_MAIN(tw::TControlGeometryTest)
#include "ControlGeometryTest.moc"
