// The box's progress bar: what a batch worker reads and writes, the gradient fill it
// draws for that, and the click that asks to cancel.
#include <QSignalSpy>
#include <QtTest>

#include "widgets/ProgressBar.h"

namespace tw {

class TProgressBarTest : public QObject {
  Q_OBJECT

 private slots:
  void drawsTheShareOfPositionToMax() {
    TProgressBar bar;
    bar.resize(40, 4);
    bar.SetMax(8);
    bar.SetPosition(4);
    QCOMPARE(bar.Fraction(), 0.5);
    const QImage drawn = bar.grab().toImage();
    const QColor filled = drawn.pixelColor(5, 2), empty = drawn.pixelColor(35, 2);
    QVERIFY2(filled.green() > filled.red() + 60, qPrintable(filled.name()));
    QCOMPARE(empty, QColor(70, 70, 70));
    bar.SetPosition(12);  // more steps than the maximum never overflow the bar
    QCOMPARE(bar.Fraction(), 1.0);
    bar.SetMax(0);
    QCOMPARE(bar.Fraction(), 0.0);
  }

  void visibilityAndTagAsTheWorkerSeesThem() {
    TProgressBar bar;
    bar.SetVisible(false);
    QVERIFY(!bar.Visible());
    bar.SetVisible(true);
    QVERIFY(bar.Visible());  // also while its window is not shown yet
    QCOMPARE(bar.Tag(), 0);
    bar.SetTag(1);
    QCOMPARE(bar.Tag(), 1);
  }

  void leftClickRaisesClicked() {
    TProgressBar bar;
    bar.resize(24, 4);
    bar.show();
    QSignalSpy clicked(&bar, &TProgressBar::Clicked);
    QTest::mouseClick(&bar, Qt::RightButton);
    QCOMPARE(clicked.count(), 0);
    QTest::mouseClick(&bar, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().at(0).value<TProgressBar*>(), &bar);
    QCOMPARE(bar.cursor().shape(), Qt::PointingHandCursor);
  }
};

}  // namespace tw

QTEST_MAIN(tw::TProgressBarTest)
#include "ProgressBarTest.moc"
