#include <QTest>
#include <algorithm>
#include <vector>

#include "panel/AutoHide.h"

Q_DECLARE_METATYPE(tw::TCursorPos)

namespace tw {
namespace {

using std::chrono::milliseconds;

// A window at the screen edge with a clock the test advances; records every move. With
// KeptOnScreen set it acts as a window manager that keeps that many columns of every
// window on the screen (openbox keeps 14).
class TFakeHost : public TAutoHideHost {
 public:
  TPanelBounds Bounds{0, 100, 140, 300};
  TPanelScreen OnScreen{{0, 0, 1024, 768}, {0, 0, 1024, 768}};
  int KeptOnScreen = 0;
  bool InUse = false;
  bool Parkable = true;
  bool Visible = true;
  milliseconds Clock{0};
  std::vector<int> Moves;
  milliseconds Paused{0};
  int Reasserts = 0;
  int Foregrounds = 0;
  int Shows = 0;
  int Remaps = 0;
  std::vector<bool> StoredAutoHide, StoredAlwaysOnTop;

  TPanelBounds PanelBounds() const override { return Bounds; }
  TPanelScreen Screen() const override { return OnScreen; }
  bool PanelInUse() const override { return InUse; }
  bool CanPark() const override { return Parkable; }
  milliseconds Now() const override { return Clock; }
  void MovePanelLeft(int left) override {
    Moves.push_back(left);
    if (KeptOnScreen > 0)
      left = std::clamp(left, OnScreen.Screen.Left + KeptOnScreen - Bounds.Width,
                        OnScreen.Screen.Right() - KeptOnScreen);
    Bounds.Left = left;
  }
  void PauseSlide(milliseconds duration) override {
    Paused += duration;
    Clock += duration;
  }
  void Withdraw() override { Visible = false; }
  void Remap() override {
    Visible = true;
    ++Remaps;
  }
  void MakeVisible() override {
    Visible = true;
    ++Shows;
  }
  void ForceForeground() override { ++Foregrounds; }
  void ReassertTopmost() override { ++Reasserts; }
  void StoreAutoHide(bool value) override { StoredAutoHide.push_back(value); }
  void StoreAlwaysOnTop(bool value) override { StoredAlwaysOnTop.push_back(value); }
};

constexpr TCursorPos kFarAway{500, 500};

}  // namespace

class AutoHideTest : public QObject {
  Q_OBJECT

  TFakeHost host;

  // Runs 200 ms ticks with the cursor at one place for a duration.
  void TickFor(TAutoHide& autoHide, TCursorPos cursor, milliseconds duration) {
    for (milliseconds end = host.Clock + duration; host.Clock < end;) {
      host.Clock += milliseconds(200);
      autoHide.Tick(cursor);
    }
  }
  TCursorPos InsidePanel() const { return {host.Bounds.Left + 10, host.Bounds.Top + 10}; }

 private slots:
  void init() { host = TFakeHost(); }

  void slidesOutInFourSteps_data() {
    QTest::addColumn<int>("dockedLeft");
    QTest::addColumn<std::vector<int>>("steps");
    QTest::newRow("left") << 0 << std::vector<int>{-35, -70, -105, -140};
    QTest::newRow("right") << 1024 - 140 << std::vector<int>{919, 954, 989, 1024};
  }
  void slidesOutInFourSteps() {
    QFETCH(int, dockedLeft);
    QFETCH(std::vector<int>, steps);
    host.Bounds.Left = dockedLeft;
    TAutoHide autoHide(host);
    TickFor(autoHide, kFarAway, milliseconds(5200));
    QCOMPARE(host.Moves, steps);
    QCOMPARE(host.Paused, milliseconds(300));
    QVERIFY(!autoHide.Shown());
    QVERIFY(!autoHide.Counting());
    QVERIFY(!host.Visible);
    QCOMPARE(autoHide.HomeLeft(), dockedLeft);
  }

  void countsFiveSecondsFromTheFirstTickOutside() {
    TAutoHide autoHide(host);
    TickFor(autoHide, kFarAway, milliseconds(4800));  // ticks at 200 .. 4800, count from 200
    QVERIFY(autoHide.Counting());
    QVERIFY(host.Moves.empty());
    TickFor(autoHide, kFarAway, milliseconds(200));  // 5000: 4.8 s counted
    QVERIFY(host.Moves.empty());
    TickFor(autoHide, kFarAway, milliseconds(200));  // 5200: 5 s counted
    QCOMPARE(host.Moves.back(), -140);
  }

  void returningWithinTheCountKeepsItDockedAndRestartsTheCount() {
    TAutoHide autoHide(host);
    TickFor(autoHide, kFarAway, milliseconds(4800));
    TickFor(autoHide, InsidePanel(), milliseconds(200));
    QVERIFY(!autoHide.Counting());
    TickFor(autoHide, kFarAway, milliseconds(4800));
    QVERIFY(host.Moves.empty());
    QVERIFY(autoHide.Shown());
    TickFor(autoHide, kFarAway, milliseconds(400));
    QCOMPARE(host.Moves.back(), -140);
  }

  void panelEdgesCountAsInside() {
    TAutoHide autoHide(host);
    TickFor(autoHide, {140, 400}, milliseconds(6000));  // right and bottom edge
    TickFor(autoHide, {0, 100}, milliseconds(6000));    // left and top edge
    QVERIFY(host.Moves.empty());
  }

  void comesBackAtTheEdge_data() {
    QTest::addColumn<int>("parkedLeft");
    QTest::addColumn<TCursorPos>("cursor");
    QTest::addColumn<int>("expectedLeft");  // -1: stays parked
    QTest::newRow("left x=4") << -140 << TCursorPos{4, 200} << 0;
    QTest::newRow("left x=5") << -140 << TCursorPos{5, 200} << -1;
    QTest::newRow("left above the top") << -140 << TCursorPos{0, 99} << -1;
    QTest::newRow("left on the top edge") << -140 << TCursorPos{0, 100} << 0;
    QTest::newRow("left on the bottom edge") << -140 << TCursorPos{0, 400} << 0;
    QTest::newRow("left below the bottom") << -140 << TCursorPos{0, 401} << -1;
    QTest::newRow("right x=1019") << 1024 << TCursorPos{1019, 200} << 1024 - 140;
    QTest::newRow("right x=1018") << 1024 << TCursorPos{1018, 200} << -1;
  }
  void comesBackAtTheEdge() {
    QFETCH(int, parkedLeft);
    QFETCH(TCursorPos, cursor);
    QFETCH(int, expectedLeft);
    host.Bounds.Left = parkedLeft == -140 ? 0 : 1024 - 140;
    TAutoHide autoHide(host);
    TickFor(autoHide, kFarAway, milliseconds(5200));
    QCOMPARE(host.Bounds.Left, parkedLeft);
    host.Moves.clear();
    host.Reasserts = 0;
    autoHide.Tick(cursor);
    if (expectedLeft < 0) {
      QVERIFY(host.Moves.empty());
      QVERIFY(!autoHide.Shown());
    } else {
      QCOMPARE(host.Moves, std::vector<int>{expectedLeft});
      QVERIFY(autoHide.Shown());
      QVERIFY(host.Visible);
      QCOMPARE(host.Remaps, 1);
      QCOMPARE(host.Reasserts, 1);
    }
  }

  void neverHidesOffTheEdgeOrWhenSwitchedOff_data() {
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("autoHideOn");
    QTest::addColumn<bool>("alwaysOnTop");
    QTest::newRow("1 pixel from the left") << 1 << true << true;
    QTest::newRow("1 pixel from the right") << 1024 - 141 << true << true;
    QTest::newRow("auto hide off") << 0 << false << true;
    QTest::newRow("always on top off") << 0 << true << false;
    QTest::newRow("window system cannot park") << 0 << true << true;
  }
  void neverHidesOffTheEdgeOrWhenSwitchedOff() {
    QFETCH(int, left);
    QFETCH(bool, autoHideOn);
    QFETCH(bool, alwaysOnTop);
    host.Bounds.Left = left;
    TAutoHide autoHide(host);
    autoHide.SetSwitches(autoHideOn, alwaysOnTop);
    host.Parkable = QByteArray(QTest::currentDataTag()) != "window system cannot park";
    TickFor(autoHide, kFarAway, milliseconds(20000));
    QVERIFY(host.Moves.empty());
    QVERIFY(autoHide.Shown());
    QCOMPARE(autoHide.AutoHideItemEnabled(), alwaysOnTop);
  }

  void panelMovedAwayDuringTheCountStaysAndCountsAgainWhenDocked() {
    TAutoHide autoHide(host);
    TickFor(autoHide, kFarAway, milliseconds(3000));
    host.Bounds.Left = 300;
    TickFor(autoHide, kFarAway, milliseconds(3000));
    QVERIFY(host.Moves.empty());
    QVERIFY(autoHide.Shown());
    host.Bounds.Left = 0;  // dragged back against the edge: a fresh 5-second count
    TickFor(autoHide, kFarAway, milliseconds(4800));
    QVERIFY(host.Moves.empty());
    TickFor(autoHide, kFarAway, milliseconds(400));
    QCOMPARE(host.Moves.back(), -140);
  }

  void switchesReloadedOffDropTheCount() {
    TAutoHide autoHide(host);
    TickFor(autoHide, kFarAway, milliseconds(4000));
    autoHide.SetSwitches(false, true);
    TickFor(autoHide, kFarAway, milliseconds(4000));
    autoHide.SetSwitches(true, true);
    TickFor(autoHide, kFarAway, milliseconds(4800));
    QVERIFY(host.Moves.empty());
    TickFor(autoHide, kFarAway, milliseconds(400));
    QCOMPARE(host.Moves.back(), -140);
  }

  void showBringsAParkedPanelBackAndStartsTheCount_data() {
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("expectedLeft");
    QTest::newRow("parked left") << -140 << 0;
    QTest::newRow("beyond the left") << -141 << 0;
    QTest::newRow("one pixel on the left") << -139 << -139;
    QTest::newRow("parked right") << 1024 << 884;
    QTest::newRow("one pixel on the right") << 1023 << 884;
    QTest::newRow("two pixels on the right") << 1022 << 1022;
  }
  void showBringsAParkedPanelBackAndStartsTheCount() {
    QFETCH(int, left);
    QFETCH(int, expectedLeft);
    host.Bounds.Left = left;
    TAutoHide autoHide(host);
    autoHide.Show();
    QCOMPARE(host.Bounds.Left, expectedLeft);
    QVERIFY(autoHide.Shown());
    QVERIFY(autoHide.Counting());
    QCOMPARE(host.Shows, 1);
    QCOMPARE(host.Foregrounds, 1);
    QCOMPARE(host.Reasserts, 1);
  }

  void showRestartsARunningCount() {
    TAutoHide autoHide(host);
    TickFor(autoHide, kFarAway, milliseconds(4000));
    autoHide.Show();
    TickFor(autoHide, kFarAway, milliseconds(4800));
    QVERIFY(host.Moves.empty());
    TickFor(autoHide, kFarAway, milliseconds(400));
    QCOMPARE(host.Moves.back(), -140);
  }

  // Under a window manager that keeps 14 columns on screen the last slide step lands at
  // -126 (or 1010): the panel is withdrawn there, comes back docked by the edge and by
  // Show, and its docked place (never the clamped one) is what gets stored.
  void clampingWindowManager_data() {
    QTest::addColumn<int>("dockedLeft");
    QTest::addColumn<int>("clampedLeft");
    QTest::addColumn<TCursorPos>("overStrip");
    QTest::addColumn<TCursorPos>("atEdge");
    QTest::newRow("left") << 0 << -126 << TCursorPos{10, 200} << TCursorPos{0, 200};
    QTest::newRow("right") << 1024 - 140 << 1024 - 14 << TCursorPos{1012, 200}
                           << TCursorPos{1023, 200};
  }
  void clampingWindowManager() {
    QFETCH(int, dockedLeft);
    QFETCH(int, clampedLeft);
    QFETCH(TCursorPos, overStrip);
    QFETCH(TCursorPos, atEdge);
    host.KeptOnScreen = 14;
    host.Bounds.Left = dockedLeft;
    TAutoHide autoHide(host);
    for (int round = 0; round < 2; ++round) {
      TickFor(autoHide, kFarAway, milliseconds(5200));
      QCOMPARE(host.Bounds.Left, clampedLeft);
      QVERIFY(!host.Visible);
      QVERIFY(autoHide.Parked());
      QCOMPARE(autoHide.HomeLeft(), dockedLeft);
      // The strip the window manager left is not the panel: the cursor over it (not at
      // the very edge) leaves the panel parked.
      TickFor(autoHide, overStrip, milliseconds(400));
      QVERIFY(autoHide.Parked());
      if (round == 0)
        autoHide.Tick(atEdge);
      else
        autoHide.Show();
      QCOMPARE(host.Bounds.Left, dockedLeft);
      QVERIFY(host.Visible);
      QVERIFY(autoHide.Shown());
    }
  }

  // Docked means flush with the edge of the screen or of its work area (a side bar takes
  // the first 40 columns); parked means beyond the screen's edge.
  void dockedNextToASideBar() {
    host.OnScreen.WorkArea = {40, 0, 984, 768};
    host.Bounds.Left = 40;
    TAutoHide autoHide(host);
    TickFor(autoHide, kFarAway, milliseconds(5200));
    QCOMPARE(host.Moves, (std::vector<int>{-5, -50, -95, -140}));
    autoHide.Tick({4, 200});
    QCOMPARE(host.Bounds.Left, 40);
    QVERIFY(autoHide.Shown());
  }

  // Two screens side by side: the edge between them is no place to park (the panel would
  // stand on the neighbour); the right screen's outer edge is.
  void neverParksOverANeighbouringScreen() {
    host.OnScreen = {{1024, 0, 1280, 1024}, {1024, 0, 1280, 1024}, true, false};
    host.Bounds.Left = 1024;
    TAutoHide autoHide(host);
    TickFor(autoHide, kFarAway, milliseconds(20000));
    QVERIFY(host.Moves.empty());
    host.Bounds.Left = 2304 - 140;
    TickFor(autoHide, kFarAway, milliseconds(5200));
    QCOMPARE(host.Bounds.Left, 2304);
    autoHide.Tick({2300, 200});
    QCOMPARE(host.Bounds.Left, 2304 - 140);
  }

  // While a notice, menu, dialog or drag is open (or the welcome notice is yet to come)
  // nothing counts; the 5 seconds start when it closes.
  void waitsWhileThePanelIsInUse() {
    host.InUse = true;
    TAutoHide autoHide(host);
    TickFor(autoHide, kFarAway, milliseconds(20000));
    QVERIFY(host.Moves.empty());
    QVERIFY(!autoHide.Counting());
    host.InUse = false;
    TickFor(autoHide, kFarAway, milliseconds(4800));
    QVERIFY(host.Moves.empty());
    TickFor(autoHide, kFarAway, milliseconds(400));
    QCOMPARE(host.Moves.back(), -140);
  }

  // Hidden to the tray: neither the edge nor a count brings it back, only Show.
  void hiddenToTheTrayComesBackOnlyThroughShow() {
    TAutoHide autoHide(host);
    autoHide.HideToTray();
    QVERIFY(!host.Visible);
    QVERIFY(!autoHide.Shown());
    TickFor(autoHide, {0, 200}, milliseconds(6000));
    QVERIFY(!host.Visible);
    QVERIFY(host.Moves.empty());
    autoHide.Show();
    QVERIFY(host.Visible);
    QVERIFY(autoHide.Shown());
    QVERIFY(autoHide.Counting());
  }

  void turningASwitchOffShowsTheParkedPanel_data() {
    QTest::addColumn<bool>("toggleAutoHide");
    QTest::newRow("Auto Hide") << true;
    QTest::newRow("Always on Top") << false;
  }
  void turningASwitchOffShowsTheParkedPanel() {
    QFETCH(bool, toggleAutoHide);
    TAutoHide autoHide(host);
    TickFor(autoHide, kFarAway, milliseconds(5200));
    QCOMPARE(host.Bounds.Left, -140);
    toggleAutoHide ? autoHide.ToggleAutoHide() : autoHide.ToggleAlwaysOnTop();
    QCOMPARE(host.Bounds.Left, 0);
    QVERIFY(autoHide.Shown());
    QVERIFY(!autoHide.Counting());
    QCOMPARE(toggleAutoHide ? host.StoredAutoHide : host.StoredAlwaysOnTop,
             std::vector<bool>{false});
    TickFor(autoHide, kFarAway, milliseconds(20000));
    QCOMPARE(host.Bounds.Left, 0);
    // Turning it back on stores it and does not show or count by itself.
    toggleAutoHide ? autoHide.ToggleAutoHide() : autoHide.ToggleAlwaysOnTop();
    QCOMPARE(toggleAutoHide ? host.StoredAutoHide : host.StoredAlwaysOnTop,
             (std::vector<bool>{false, true}));
    QCOMPARE(host.Shows, 1);
    TickFor(autoHide, kFarAway, milliseconds(5200));
    QCOMPARE(host.Bounds.Left, -140);
  }
};

}  // namespace tw

QTEST_MAIN(tw::AutoHideTest)
#include "AutoHideTest.moc"
