/*
 * Checks the slider popup that edits the number shown in a label. Every test gets a new owner
 * window with one label and a popup; opening the popup on a label makes that label its target, and
 * changes to the slider or the spin box are written there. Placement is tested as plain arithmetic
 * on a given work area. For the automatic closing, the tests supply the cursor position themselves
 * and mostly call the timer handler directly, so no real mouse is needed.
 */
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "panel/TrackBarForm.h"

namespace tw {

class TrackBarTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QWidget> owner;
  // Created with owner as its parent, like the label. The tests never delete either, and both
  // pointers are stale once cleanup has run.
  Tfmtrackbar* popup = nullptr;
  QLabel* label = nullptr;
  // The position the popup takes for the mouse; a test moves the cursor by assigning to it.
  QPoint cursor;

  QRect WorkArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

 private slots:
  void init() {
    owner = std::make_unique<QWidget>();
    owner->setGeometry(100, 200, 140, 300);
    label = new QLabel(QStringLiteral("0"), owner.get());
    label->setGeometry(60, 100, 30, 15);
    owner->show();
    popup = new Tfmtrackbar(owner.get());
    popup->SetCursorSource([this] { return cursor; });
  }
  void cleanup() { owner.reset(); }

  void placement_data() {
    QTest::addColumn<QPoint>("labelOrigin");
    QTest::addColumn<QPoint>("expected");
    // Work area 0, 0, 1024 x 740; popup 159 wide: left = label + 40 - 79, top = label - 35.
    QTest::newRow("centred above") << QPoint(300, 400) << QPoint(261, 365);
    // 1000 + 40 - 79 = 961, and 961 + 159 = 1120 is past 1024, so the popup moves left to 865.
    QTest::newRow("flush with the right edge") << QPoint(1000, 400) << QPoint(1024 - 159, 365);
    // The last position that needs no shift: 904 - 39 = 865, and 865 + 159 = 1024 exactly.
    QTest::newRow("just fits on the right") << QPoint(904, 400) << QPoint(865, 365);
    // 20 - 39 = -19, which is raised to the left edge of the work area.
    QTest::newRow("negative left goes to 0") << QPoint(20, 400) << QPoint(0, 365);
    QTest::newRow("top is not clamped") << QPoint(300, 10) << QPoint(261, -25);
  }
  void placement() {
    QFETCH(QPoint, labelOrigin);
    QFETCH(QPoint, expected);
    QCOMPARE(Tfmtrackbar::PopupPosition(labelOrigin, QRect(0, 0, 1024, 740)), expected);
  }

  void placementInAnOffsetWorkArea() {
    QRect workArea(1024, 0, 800, 600);  // a second screen to the right
    // The limits are the work area's own edges, not 0 and its width: 1030 - 39 = 991 is raised to
    // 1024.
    QCOMPARE(Tfmtrackbar::PopupPosition(QPoint(1030, 300), workArea), QPoint(1024, 265));
    // 1800 - 39 = 1761 would end at 1920, past the right edge at 1024 + 800 = 1824.
    QCOMPARE(Tfmtrackbar::PopupPosition(QPoint(1800, 300), workArea), QPoint(1824 - 159, 265));
  }

  void opensAboveTheLabelWithItsValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("0 right after start") << "0" << 0;
    QTest::newRow("35") << "35" << 35;
    QTest::newRow("-100") << "-100" << -100;
  }
  void opensAboveTheLabelWithItsValue() {
    QFETCH(QString, text);
    QFETCH(int, value);
    label->setText(text);
    popup->Showtrackbarclick(label);
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->Target(), label);
    QCOMPARE(popup->trackbar->value(), value);
    QCOMPARE(popup->sedit->value(), value);
    // The popup is a window of its own, so the label's corner is needed in screen coordinates.
    QPoint origin = label->mapToGlobal(QPoint(0, 0));
    QCOMPARE(popup->pos(), Tfmtrackbar::PopupPosition(origin, WorkArea()));
    QVERIFY(popup->Timer1->isActive());
  }

  void controlsMirrorEachOtherAndTheLabel() {
    popup->Showtrackbarclick(label);
    popup->trackbar->setValue(35);
    QCOMPARE(label->text(), QStringLiteral("35"));
    QCOMPARE(popup->sedit->value(), 35);
    // The other direction: the spin box must move the slider and the label as well.
    popup->sedit->setValue(-12);
    QCOMPARE(popup->trackbar->value(), -12);
    QCOMPARE(label->text(), QStringLiteral("-12"));
  }

  void reusedForTheNextLabel() {
    auto* other = new QLabel(QStringLiteral("50"), owner.get());
    popup->Showtrackbarclick(label);
    popup->trackbar->setValue(20);
    popup->close();
    QVERIFY(!popup->isVisible());
    QVERIFY(!popup->Timer1->isActive());
    // Loading the new label's 50 into the controls must not write to the old target, which is why
    // the first label is checked for 20 below.
    popup->Showtrackbarclick(other);
    QCOMPARE(popup->trackbar->value(), 50);
    popup->trackbar->setValue(60);
    QCOMPARE(label->text(), QStringLiteral("20"));
    QCOMPARE(other->text(), QStringLiteral("60"));
  }

  void hideCountRunsOnlyWhileTheCursorIsOutside() {
    popup->Showtrackbarclick(label);
    QRect bounds = popup->frameGeometry();
    // QRect's bottomRight() is topLeft plus size minus 1, so this point is one pixel beyond it on
    // both axes and must still count as inside.
    cursor = bounds.topLeft() + QPoint(bounds.width(), bounds.height());  // edge: inside
    popup->Timer1Timer();
    QVERIFY(!popup->tmrHide->isActive());
    cursor = bounds.topLeft() - QPoint(1, 0);
    popup->Timer1Timer();
    QVERIFY(popup->tmrHide->isActive());
    int remaining = popup->tmrHide->remainingTime();
    // Lets the count run down a little, so that a restart would show as a remaining time that is
    // not smaller.
    QTest::qWait(50);
    popup->Timer1Timer();  // still outside: the count is not restarted
    QVERIFY(popup->tmrHide->remainingTime() < remaining);
    // Coming back stops the count altogether, and the popup stays open.
    cursor = bounds.center();
    popup->Timer1Timer();
    QVERIFY(!popup->tmrHide->isActive());
    QVERIFY(popup->isVisible());
  }

  void closesTwoSecondsAfterTheCursorLeft() {
    popup->Showtrackbarclick(label);
    cursor = popup->frameGeometry().bottomRight() + QPoint(50, 50);
    popup->Timer1Timer();
    QCOMPARE(popup->tmrHide->interval(), 2000);
    // The limit is a second longer than the interval, to allow for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), 3000);
    QVERIFY(!popup->Timer1->isActive());
    QVERIFY(!popup->tmrHide->isActive());
  }

  void closesWhenItLosesActivation() {
    popup->Showtrackbarclick(label);
    QApplication::setActiveWindow(popup);
    // The popup must really have been active first; otherwise it has no activation to lose and the
    // test would prove nothing.
    QTRY_VERIFY(popup->isActiveWindow());
    QApplication::setActiveWindow(owner.get());
    QTRY_VERIFY(!popup->isVisible());
  }
};

}  // namespace tw

QTEST_MAIN(tw::TrackBarTest)
#include "TrackBarTest.moc"
