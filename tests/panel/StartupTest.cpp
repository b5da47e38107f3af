// Start-up: when the panel runs through XWayland, and how a second start reaches the
// running panel.
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "panel/InstanceChannel.h"
#include "panel/Startup.h"

// Needed for the choice column of the platform table.
Q_DECLARE_METATYPE(tw::TPlatformChoice)

namespace tw {

class TStartupTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row describes an environment and the platform choice it must lead to. The first row has
  // everything present and nothing chosen by the user; the others change one or two things from
  // there.
  void platformChoice_data() {
    QTest::addColumn<bool>("wayland");
    QTest::addColumn<bool>("x11");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("argument");
    QTest::addColumn<bool>("xcbPlugin");
    QTest::addColumn<bool>("waylandPlugin");
    QTest::addColumn<TPlatformChoice>("choice");
    using C = TPlatformChoice;
    QTest::newRow("wayland with xwayland")
        << true << true << "" << false << true << true << C::XWayland;
    QTest::newRow("plain x11 session")
        << false << true << "" << false << true << true << C::Unchanged;
    // Without an X11 display the panel falls back to a Wayland window, which needs the wayland
    // plugin. The next row takes that plugin away too, and no way to run is left.
    QTest::newRow("no xwayland") << true << false << "" << false << true << true
                                 << C::WaylandWindow;
    QTest::newRow("no xwayland, no wayland plugin")
        << true << false << "" << false << true << false << C::NoXWayland;
    QTest::newRow("user chose wayland")
        << true << true << "wayland" << false << true << true << C::Unchanged;
    // The user's choice is looked at first: the same environment without it gives NoXWayland in
    // the row above.
    QTest::newRow("user chose, no xwayland")
        << true << false << "wayland" << false << true << false << C::Unchanged;
    QTest::newRow("user passed -platform")
        << true << true << "" << true << true << true << C::Unchanged;
    // XWayland is of use only with the xcb plugin, so without it the platform is left alone.
    QTest::newRow("no xcb plugin") << true << true << "" << false << false << true << C::Unchanged;
  }
  void platformChoice() {
    QFETCH(bool, wayland);
    QFETCH(bool, x11);
    QFETCH(QString, platform);
    QFETCH(bool, argument);
    QFETCH(bool, xcbPlugin);
    QFETCH(bool, waylandPlugin);
    QFETCH(TPlatformChoice, choice);
    TPlatformEnvironment environment;
    // Only what a row turns on is filled in; the other members keep their initial state, which
    // means not set.
    if (wayland) environment.WaylandDisplay = "wayland-0";
    if (x11) environment.X11Display = ":0";
    if (!platform.isEmpty()) environment.QpaPlatform = platform.toStdString();
    environment.PlatformArgument = argument;
    environment.XcbPluginPresent = xcbPlugin;
    environment.WaylandPluginPresent = waylandPlugin;
    QCOMPARE(ChoosePlatform(environment), choice);
  }

  void noXWaylandMessageSaysWhatToInstall() {
    // Both choices arise when XWayland is missing, so both texts must name the package. Only the
    // one for the Wayland window is checked for the note on auto hide.
    for (TPlatformChoice choice : {TPlatformChoice::WaylandWindow, TPlatformChoice::NoXWayland}) {
      const QString message = QString::fromStdString(NoXWaylandMessage(choice));
      QVERIFY(message.contains("no XWayland"));
      QVERIFY(message.contains("the package xwayland"));
    }
    QVERIFY(QString::fromStdString(NoXWaylandMessage(TPlatformChoice::WaylandWindow))
                .contains("auto hide is off"));
  }

  void secondStartReachesRunningPanel() {
    QTemporaryDir folder;
    const QString socket =
        InstanceSocketPath((folder.path() + "/HollyfernSemaphore.lock").toStdString());
    // The socket path is the lock file's path with .lock replaced by .socket, so both starts work
    // it out from the same lock file.
    QCOMPARE(socket, folder.path() + "/HollyfernSemaphore.socket");
    // With no listener the call reports false instead of waiting or raising.
    QVERIFY(!SendShowRequest(socket));  // nobody listens yet
    TInstanceServer server(socket);
    QVERIFY(server.IsListening());
    // The spy must be connected before the request is sent, or the signal could be missed.
    QSignalSpy requests(&server, &TInstanceServer::ShowRequested);
    QVERIFY(SendShowRequest(socket));
    // Keeps the event loop running while it waits, since the server may handle the request only
    // after the sender has returned.
    QTRY_COMPARE(requests.count(), 1);
  }

  // "Open with Tarnwell": the paths reach the running panel whole, odd bytes and all.
  void secondStartHandsOverItsFiles() {
    QTemporaryDir folder;
    const QString socket = folder.path() + "/HollyfernSemaphore.socket";
    TInstanceServer server(socket);
    QSignalSpy shown(&server, &TInstanceServer::ShowRequested);
    QSignalSpy opened(&server, &TInstanceServer::OpenRequested);
    // A space, a line break and a non-ASCII letter: a transfer that split the list at spaces or
    // line ends would yield more than three paths.
    const QStringList files = {"/photos/a b.jpg", "/photos/new\nline.jpg",
                               QString::fromUtf8("/é.png")};
    QVERIFY(SendShowRequest(socket, files));
    QTRY_COMPARE(opened.count(), 1);
    QCOMPARE(opened.first().first().toStringList(), files);
    // Handing over files also asks the panel to show itself, once. There is no waiting here, so
    // that signal must have come by the time the files did.
    QCOMPARE(shown.count(), 1);
  }

  void fileArgumentsSkipOptionsAndBecomeAbsolute() {
    // The first word is the program. The value "xcb" belongs to -platform and is skipped with it,
    // while "--" ends the options, so "-dash.jpg" counts as a file.
    QByteArray words[] = {"tarnwell",       "-platform",  "xcb", "a.jpg",
                          "--style=Fusion", "/abs/b.png", "--",  "-dash.jpg"};
    char* argv[std::size(words)];
    // The pointers lead into the byte arrays, so words must outlive argv.
    for (std::size_t i = 0; i < std::size(words); ++i) argv[i] = words[i].data();
    const QString here = QDir::currentPath();
    // Relative names are resolved against the current folder, and an absolute one stays as it is.
    QCOMPARE(FileArguments(int(std::size(words)), argv),
             QStringList({here + "/a.jpg", "/abs/b.png", here + "/-dash.jpg"}));
  }

  void leftOverSocketIsReplaced() {
    QTemporaryDir folder;
    const QString socket = folder.path() + "/HollyfernSemaphore.socket";
    {
      // An ordinary file occupies the path, as the socket of a panel that ended abruptly would.
      // The inner block closes it before the server starts, but the file stays on disk.
      QFile stale(socket);
      QVERIFY(stale.open(QIODevice::WriteOnly));
    }
    TInstanceServer server(socket);
    QVERIFY(server.IsListening());
  }
};

}  // namespace tw

QTEST_MAIN(tw::TStartupTest)
#include "StartupTest.moc"
