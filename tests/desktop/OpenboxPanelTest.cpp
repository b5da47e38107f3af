// The panel under openbox, a window manager that keeps 14 columns of every window on the
// screen, with a 24-pixel top bar: it starts flush with the work area's bottom right
// corner, is offered no resizing or maximising, hides and comes back by the edge and the
// tray without ever losing its skip-taskbar state, and waits while a menu is open. Real
// X server, real window manager, real pointer moves.
#include <QtGui/qguiapplication_platform.h>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QtTest>
#include <cstdio>
#include <memory>

#include "panel/MainForm.h"
#include "platform/IniFile.h"
#include "tests/desktop/DesktopSession.h"
#include "tests/support/TestSupport.h"

namespace tw {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;
constexpr int kTopBarHeight = 24;

class OpenboxPanelTest : public QObject {
  Q_OBJECT

 public:
  explicit OpenboxPanelTest(fs::path home) : home_(std::move(home)) {}

 private:
  fs::path home_;
  std::unique_ptr<TfmMain> panel_;

  static xcb_connection_t* X() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
  }
  xcb_window_t Id() const { return static_cast<xcb_window_t>(panel_->winId()); }
  bool Viewable() const { return test::IsViewable(X(), Id()); }
  std::vector<int> Geometry() const { return test::RootGeometry(X(), Id()).value(); }
  bool SkipsTaskbarAndPager() const {
    const std::vector<std::string> state = test::AtomNames(X(), Id(), "_NET_WM_STATE");
    const auto has = [&](const char* name) {
      return std::find(state.begin(), state.end(), name) != state.end();
    };
    return has("_NET_WM_STATE_SKIP_TASKBAR") && has("_NET_WM_STATE_SKIP_PAGER");
  }

  void StartPanel(bool autoHide) {
    fs::remove(home_ / "Tarnwell.ini");
    TIniFile ini(home_ / "Tarnwell.ini");
    ini.WriteBool("Window", "FirstTime", false);
    ini.WriteBool("Window", "MinimizeNotification", false);
    ini.WriteBool("Window", "AutoHide", autoHide);
    panel_ = std::make_unique<TfmMain>();
    panel_->show();
    QTRY_VERIFY(Viewable());
  }

 private slots:
  void cleanup() { panel_.reset(); }

  void startsFlushWithTheWorkAreaUnderATopBar() {
    StartPanel(false);
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(),
             QRect(0, kTopBarHeight, kScreenWidth, kScreenHeight - kTopBarHeight));
    QTRY_COMPARE(Geometry()[0] + Geometry()[2], kScreenWidth);
    QTRY_COMPARE(Geometry()[1] + Geometry()[3], kScreenHeight);
    QVERIFY(Geometry()[1] >= kTopBarHeight);
    QTRY_VERIFY(SkipsTaskbarAndPager());
  }

  // The panel sizes itself: the window manager offers moving and closing it, but neither
  // resizing nor maximising, which would leave it where its column does not fit, nor
  // minimising: hidden, the docked strip goes to the tray through its own button.
  void windowManagerOffersOnlyMovingAndClosing() {
    StartPanel(false);
    const auto allowed = [this] { return test::AtomNames(X(), Id(), "_NET_WM_ALLOWED_ACTIONS"); };
    const auto offers = [&](const char* action) {
      const std::vector<std::string> actions = allowed();
      return std::find(actions.begin(), actions.end(), action) != actions.end();
    };
    QTRY_VERIFY(offers("_NET_WM_ACTION_MOVE"));
    QVERIFY(offers("_NET_WM_ACTION_CLOSE"));
    for (const char* action : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                               "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_MINIMIZE"})
      QVERIFY2(!offers(action), action);
  }

  // Openbox frames the panel where it asked to stand and says nothing more, while Qt may
  // have read the panel's place before the frame got there: Qt must know the place the
  // window really has, or drops are mapped to the wrong points and refused, and the next
  // growth of the column sends the panel to the screen's corner. A few starts, since the
  // early read depends on timing.
  void qtKnowsWhereThePanelStandsAfterEachStart() {
    for (int start = 0; start < 12; ++start) {
      StartPanel(false);
      QTRY_COMPARE(Geometry()[0] + Geometry()[2], kScreenWidth);
      const QPoint place(Geometry()[0], Geometry()[1]);
      QTRY_COMPARE(panel_->windowHandle()->position(), place);
      panel_.reset();
    }
  }

  void hidesAndComesBackByTheEdgeAndTheTray() {
    StartPanel(true);
    const std::vector<int> docked = Geometry();
    const int middle = docked[1] + docked[3] / 2;
    QCursor::setPos(600, 400);
    QTRY_VERIFY_WITH_TIMEOUT(!Viewable(), 9000);

    QCursor::setPos(kScreenWidth - 1, middle);
    QTRY_VERIFY_WITH_TIMEOUT(Viewable(), 3000);
    QTRY_COMPARE(Geometry()[0], docked[0]);
    QTRY_VERIFY(SkipsTaskbarAndPager());

    // Hidden to the tray, the edge does not bring it back; the tray's Show does.
    QTest::mouseClick(panel_->findChild<QLabel*>("btnMin"), Qt::LeftButton);
    QTRY_VERIFY(!Viewable());
    QTest::qWait(1000);
    QVERIFY(!Viewable());
    panel_->Actions().actShow->trigger();
    QTRY_VERIFY(Viewable());
    QTRY_COMPARE(Geometry()[0], docked[0]);
    QTRY_VERIFY(SkipsTaskbarAndPager());
  }

  void waitsWhileAMenuIsOpen() {
    StartPanel(true);
    QMenu* view = nullptr;
    for (QAction* action : panel_->findChild<QMenuBar*>("TBXToolbar1")->actions())
      if (action->text() == "&View") view = action->menu();
    QVERIFY(view);
    view->popup(panel_->mapToGlobal(QPoint(0, 60)));
    QCursor::setPos(600, 400);
    QTest::qWait(6500);
    QVERIFY(Viewable());
    view->close();
    QTRY_VERIFY_WITH_TIMEOUT(!Viewable(), 9000);
  }
};

}  // namespace tw

int main(int argc, char** argv) {
  for (const char* program : {"Xvfb", "openbox"})
    if (!tw::test::FindProgram(program)) {
      std::printf("SKIP: %s is not installed (scripts/install-deps.sh installs it)\n", program);
      return tw::test::kSkipped;
    }
  const tw::test::TOpenboxDesktop desktop(/*topBar=*/true);
  if (desktop.Display().empty()) {
    std::fprintf(stderr, "the openbox desktop did not come up: %s\n", desktop.Error().c_str());
    return 1;
  }
  const tw::test::TTempDir home;
  setenv("DISPLAY", desktop.Display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("TARNWELL_HOME", home.Path().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  QApplication app(argc, argv);
  tw::OpenboxPanelTest test(home.Path());
  return QTest::qExec(&test, argc, argv);
}

#include "OpenboxPanelTest.moc"
