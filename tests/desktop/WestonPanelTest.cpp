// The panel on a Wayland session: under weston (headless) with its XWayland module it
// starts through XWayland by itself, and without XWayland it says so and what to install.
// The real program is started, as a user would start it.
#include <fcntl.h>
#include <unistd.h>

#include <QtTest>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/IniFile.h"
#include "tests/desktop/DesktopSession.h"
#include "tests/support/TestSupport.h"

namespace tw {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Runs the panel as a separate process against one shared compositor, and judges it from outside:
// by its window on the X display or by the text it prints.
class WestonPanelTest : public QObject {
  Q_OBJECT

 public:
  WestonPanelTest(test::TWestonDesktop& desktop, fs::path home)
      : desktop_(desktop), home_(std::move(home)) {}

 private:
  // Only a reference, so the desktop in main must outlive the test object.
  test::TWestonDesktop& desktop_;
  fs::path home_;

  // The program's environment on the session: no platform chosen, as on a login.
  std::vector<std::string> Environment(bool withXWayland) const {
    std::vector<std::string> environment = desktop_.ClientEnvironment();
    // The order matters: TChild applies entries one after the other, so this bare name removes the
    // DISPLAY=:N that ClientEnvironment() has just added.
    if (!withXWayland) environment.push_back("DISPLAY");
    environment.push_back("QT_QPA_PLATFORM");
    environment.push_back("TARNWELL_HOME=" + home_.string());
    return environment;
  }

 private slots:
  // QtTest calls this before each test, so no settings carry over from the one before.
  void init() {
    fs::remove(home_ / "Tarnwell.ini");
    TIniFile ini(home_ / "Tarnwell.ini");
    ini.WriteBool("Window", "FirstTime", false);
  }

  void startsThroughXWayland() {
    xcb_connection_t* connection = xcb_connect(desktop_.X11Display().c_str(), nullptr);
    QVERIFY2(!xcb_connection_has_error(connection), "cannot reach XWayland");
    test::TChild panel({TW_PANEL_PROGRAM}, Environment(true));
    // The window is looked for over the test's own connection to XWayland, so a hit shows that the
    // panel came up as an X client there.
    const bool appeared = test::WaitFor(
        [&] { return !test::WindowsNamed(connection, "Edit pictures in one drag").empty(); },
        milliseconds(15000));
    QVERIFY2(appeared, "the panel's window did not appear on XWayland's display");
    // Gives the panel time to fail after its window has appeared; only then are both processes
    // checked.
    QTest::qWait(1500);
    QVERIFY2(panel.Running(), "the panel ended");
    QVERIFY2(desktop_.Running(), "the compositor ended");
    xcb_disconnect(connection);
  }

  void withoutXWaylandSaysWhatToInstall() {
    const fs::path output = home_ / "output.txt";
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY(fd >= 0);
    // Output and errors go to the same file. The child has its own copies of the descriptor, so
    // the test can close its own at once.
    test::TChild panel({TW_PANEL_PROGRAM}, Environment(false), fd);
    close(fd);
    // Reads the file afresh at each poll, since the text may arrive in pieces; both phrases must
    // be there.
    const auto said = [&] {
      std::ifstream file(output);
      const std::string text{std::istreambuf_iterator<char>(file),
                             std::istreambuf_iterator<char>()};
      return text.find("no XWayland") != std::string::npos &&
             text.find("the package xwayland") != std::string::npos;
    };
    QVERIFY2(test::WaitFor(said, milliseconds(15000)), "no message about the missing XWayland");
  }
};

}  // namespace tw

int main(int argc, char** argv) {
  for (const char* program : {"weston", "Xwayland"})
    if (!tw::test::FindProgram(program)) {
      std::printf(
          "SKIP: %s is not installed; this test runs the panel under weston's headless "
          "backend with XWayland (packages weston and xwayland)\n",
          program);
      return tw::test::kSkipped;
    }
  // Declared before the desktop and so removed after it, once the compositor has ended.
  const tw::test::TTempDir runtime, home;
  tw::test::TWestonDesktop desktop(runtime.Path().string());
  if (!desktop.Error().empty()) {
    std::fprintf(stderr, "%s\n", desktop.Error().c_str());
    return 1;
  }
  // No GUI application is needed, as the panel's window lives in its own process.
  QCoreApplication app(argc, argv);
  tw::WestonPanelTest test(desktop, home.Path());
  return QTest::qExec(&test, argc, argv);
}

#include "WestonPanelTest.moc"
