// Start-up: when the panel runs through XWayland, and how a second start reaches the
// running panel.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "panel/InstanceChannel.h"
#include "panel/Startup.h"

namespace tw {

class TStartupTest : public QObject {
  Q_OBJECT

 private slots:
  void xwaylandChoice_data() {
    QTest::addColumn<bool>("wayland");
    QTest::addColumn<bool>("x11");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("argument");
    QTest::addColumn<bool>("plugin");
    QTest::addColumn<bool>("useXWayland");
    QTest::newRow("wayland with xwayland") << true << true << "" << false << true << true;
    QTest::newRow("plain x11 session") << false << true << "" << false << true << false;
    QTest::newRow("no xwayland") << true << false << "" << false << true << false;
    QTest::newRow("user chose wayland") << true << true << "wayland" << false << true << false;
    QTest::newRow("user passed -platform") << true << true << "" << true << true << false;
    QTest::newRow("no xcb plugin") << true << true << "" << false << false << false;
  }
  void xwaylandChoice() {
    QFETCH(bool, wayland);
    QFETCH(bool, x11);
    QFETCH(QString, platform);
    QFETCH(bool, argument);
    QFETCH(bool, plugin);
    QFETCH(bool, useXWayland);
    TPlatformEnvironment environment;
    if (wayland) environment.WaylandDisplay = "wayland-0";
    if (x11) environment.X11Display = ":0";
    if (!platform.isEmpty()) environment.QpaPlatform = platform.toStdString();
    environment.PlatformArgument = argument;
    environment.XcbPluginPresent = plugin;
    QCOMPARE(ShouldUseXWayland(environment), useXWayland);
  }

  void secondStartReachesRunningPanel() {
    QTemporaryDir folder;
    const QString socket =
        InstanceSocketPath((folder.path() + "/HollyfernSemaphore.lock").toStdString());
    QCOMPARE(socket, folder.path() + "/HollyfernSemaphore.socket");
    QVERIFY(!SendShowRequest(socket));  // nobody listens yet
    TInstanceServer server(socket);
    QVERIFY(server.IsListening());
    QSignalSpy requests(&server, &TInstanceServer::ShowRequested);
    QVERIFY(SendShowRequest(socket));
    QTRY_COMPARE(requests.count(), 1);
  }

  void leftOverSocketIsReplaced() {
    QTemporaryDir folder;
    const QString socket = folder.path() + "/HollyfernSemaphore.socket";
    {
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
