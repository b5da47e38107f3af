// The quick box: nine targets at their places, with their bars, and a drop point that
// picks at most one target, edge lines included.
#include <QtTest>

#include "panel/QuickBox.h"

// QTest::addColumn and QFETCH pass values through Qt's meta-type system, so the optional is
// declared to it here.
Q_DECLARE_METATYPE(std::optional<tw::TQuickTarget>)

namespace tw {

class TQuickBoxTest : public QObject {
  Q_OBJECT

 private slots:
  // Points are client coordinates: (0, 0) already hits a target, without the frame offset that the
  // layout test adds.
  void quickBoxTargetAt_data() {
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<std::optional<TQuickTarget>>("target");
    using T = TQuickTarget;
    const std::optional<T> none;
    QTest::newRow("rotate left, top left corner") << QPoint(0, 0) << std::optional(T::RotateLeft);
    // A 24-pixel target starting at 0 also takes x = 24. QRect(0, 0, 24, 24).contains() would
    // refuse it, because its last column is 23.
    QTest::newRow("right edge line counts") << QPoint(24, 10) << std::optional(T::RotateLeft);
    QTest::newRow("bottom edge line counts") << QPoint(10, 24) << std::optional(T::RotateLeft);
    // Only x = 25 is free here: the first target ends at 24 and the next one starts at 26.
    QTest::newRow("gap after rotate left") << QPoint(25, 0) << none;
    QTest::newRow("rotate right") << QPoint(26, 12) << std::optional(T::RotateRight);
    QTest::newRow("rotate 180") << QPoint(64, 12) << std::optional(T::Rotate180);
    QTest::newRow("flip horizontal") << QPoint(90, 12) << std::optional(T::HFlip);
    QTest::newRow("flip vertical, far edge") << QPoint(128, 24) << std::optional(T::VFlip);
    // The upper row ends at y = 24 and the lower one starts at y = 30, so 27 belongs to neither.
    QTest::newRow("between the rows") << QPoint(10, 27) << none;
    QTest::newRow("auto level") << QPoint(12, 42) << std::optional(T::AutoLevel);
    QTest::newRow("auto contrast") << QPoint(38, 30) << std::optional(T::AutoContrast);
    QTest::newRow("red eye") << QPoint(76, 54) << std::optional(T::RedEye);
    // The far corner is still inside: the target starts at (78, 30) and measures 50 x 24, which
    // gives 128 and 54.
    QTest::newRow("custom, wide target") << QPoint(128, 54) << std::optional(T::CustomBox);
    QTest::newRow("right of custom") << QPoint(129, 40) << none;
  }
  void quickBoxTargetAt() {
    QFETCH(QPoint, point);
    QFETCH(std::optional<TQuickTarget>, target);
    const TQuickBox box;
    QCOMPARE(box.TargetAt(point), target);
  }

  void quickBoxLayout() {
    const TQuickBox box;
    QCOMPARE(box.objectName(), QString("BoxQuickProcessor"));
    QCOMPARE(box.width(), TPicBoxWindow::OuterWidth);
    // The frame is counted twice, once above and once below the client area.
    QCOMPARE(box.height() - 2 * TPicBoxWindow::FrameSize, TQuickBox::ClientHeight);
    const QPoint origin = TPicBoxWindow::ClientOrigin();
    const QLabel& custom = box.Target(TQuickTarget::CustomBox);
    QCOMPARE(custom.objectName(), QString("imgCustomBox"));
    QCOMPARE(custom.geometry(), QRect(origin + QPoint(78, 30), QSize(50, 24)));
    QCOMPARE(custom.toolTip(), QString("Drop image files here for Custom Processing"));
    QCOMPARE(custom.focusPolicy(), Qt::NoFocus);
    const TProgressBar* bar = box.ProgressBar(TQuickTarget::RotateRight);
    QCOMPARE(bar->objectName(), QString("ProgRotateRight"));
    // The bar sits one pixel below its target, at 24 + 1 = 25, and is as wide as the target.
    QCOMPARE(bar->geometry(), QRect(origin + QPoint(26, 25), QSize(24, 4)));
    QVERIFY(bar->isHidden());
    QCOMPARE(bar->toolTip(), QString("Click here to cancel current process"));
    // A target without a bar gives a null pointer, so callers must check before using it.
    QCOMPARE(box.ProgressBar(TQuickTarget::RedEye), nullptr);
    // Lower row: 30 + 24 + 1 = 55.
    QCOMPARE(box.ProgressBar(TQuickTarget::AutoLevel)->y(), origin.y() + 55);
  }
};

}  // namespace tw

QTEST_MAIN(tw::TQuickBoxTest)
#include "QuickBoxTest.moc"
