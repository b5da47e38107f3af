// The drop box window: drops deliver whole local paths in the dragged order; boxes move
// inside their column.
#include <QDropEvent>
#include <QMimeData>
#include <QtTest>

#include "panel/PicBoxWindow.h"

namespace tw {
namespace {

std::unique_ptr<QMimeData> UrlData(const QStringList& urls) {
  auto mime = std::make_unique<QMimeData>();
  QList<QUrl> list;
  for (const QString& url : urls) list.append(QUrl(url));
  mime->setUrls(list);
  return mime;
}

// Gives 8 + 300 + 4 = 312 characters, long enough to reveal a path that is cut off at a fixed
// buffer size.
QString LongPath() {
  return "/photos/" + QString(300, 'x') + ".jpg";
}

// Sends the event directly and returns the window's answer, without a real drag. The event only
// borrows the data, which must live until the call returns.
bool DragEnterAccepted(QWidget& window, const QMimeData& mime) {
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &enter);
  return enter.isAccepted();
}

// A drag enters before it drops, as in a real drag (Qt delivers the drop to the widget
// that took the enter).
bool Drop(QWidget& window, const QMimeData& mime, QPoint at = {5, 5}) {
  DragEnterAccepted(window, mime);
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &drop);
  return drop.isAccepted();
}

}  // namespace

class TPicBoxWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void dropDeliversLocalPathsInOrder_data() {
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QStringList>("delivered");
    QTest::newRow("three files") << QStringList{"file:///p/a.jpg", "file:///p/b.jpg",
                                                "file:///p/c.jpg"}
                                 << QStringList{"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"};
    QTest::newRow("300-character path kept whole")
        << QStringList{QUrl::fromLocalFile(LongPath()).toString()} << QStringList{LongPath()};
    QTest::newRow("folder, blanks and accents")
        << QStringList{QUrl::fromLocalFile("/home/ann/Holiday photos").toString(),
                       QUrl::fromLocalFile("/home/ann/Été 2024.jpg").toString()}
        << QStringList{"/home/ann/Holiday photos", "/home/ann/Été 2024.jpg"};
    // A link among the files doesn't spoil the drop: it is skipped and the files around it keep
    // their order.
    QTest::newRow("web links left out")
        << QStringList{"file:///p/a.jpg", "https://example.org/b.jpg", "file:///p/c.jpg"}
        << QStringList{"/p/a.jpg", "/p/c.jpg"};
  }
  void dropDeliversLocalPathsInOrder() {
    QFETCH(QStringList, urls);
    QFETCH(QStringList, delivered);
    TPicBoxWindow window;
    // Needed before the first drag, because a window that has not been initialised takes no drops.
    // The path given here is kept in SettingFile.
    window.InitDropTarget("/settings/box1.bps");
    // Holds one entry per call, so the comparison below also proves that all files come in a
    // single call and that entering alone delivers nothing.
    QList<QStringList> received;
    window.OnReceiveFiles = [&](TPicBoxWindow* sender, const QStringList& files) {
      // On a mismatch this leaves only the lambda, but the failure is still recorded for the case.
      QCOMPARE(sender, &window);
      received.append(files);
    };
    const auto mime = UrlData(urls);
    QVERIFY(DragEnterAccepted(window, *mime));
    QVERIFY(Drop(window, *mime));
    QCOMPARE(received, QList<QStringList>{delivered});
    QCOMPARE(window.SettingFile, QString("/settings/box1.bps"));
  }

  void dragsWithoutLocalFilesOrBeforeInitAreRefused() {
    TPicBoxWindow window;
    const auto files = UrlData({"file:///p/a.jpg"});
    window.show();
    QVERIFY(!window.acceptDrops());
    window.InitDropTarget(QString());
    QVERIFY(window.acceptDrops());
    QVERIFY(DragEnterAccepted(window, *files));
    QVERIFY(!DragEnterAccepted(window, *UrlData({"https://example.org/a.jpg"})));
    QMimeData text;
    // A path given as plain text is not a file URL, so the drag is refused although the text looks
    // like a file.
    text.setText("/p/a.jpg");
    QVERIFY(!DragEnterAccepted(window, text));
  }

  void windowWithoutHandlerAcceptsAndDiscards() {
    TPicBoxWindow window;
    window.InitDropTarget(QString());
    // OnReceiveFiles is left unset, so the drop must be accepted without calling an empty
    // function.
    QVERIFY(Drop(window, *UrlData({"file:///p/a.jpg"})));
  }

  void dragInsideColumnMovesBox() {
    QWidget column;
    // Exactly as wide as a box, so there is no room to move sideways, while the height of 300
    // leaves plenty below.
    column.resize(TPicBoxWindow::OuterWidth, 300);
    TPicBoxWindow box(&column);
    box.SetClientHeight(40);
    box.move(0, 0);
    int moved = 0;
    box.OnBoxMoved = [&](TPicBoxWindow*) { ++moved; };
    column.show();
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(10, 10));
    // The box was gripped at y 10 and the mouse goes to y 90, so it must move down by 80 and keep
    // its x of 0.
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 90), box.mapToGlobal(QPointF(10, 90)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &move);
    QCOMPARE(box.pos(), QPoint(0, 80));
    // The box has followed the mouse, so (10, 10) is again the point under the cursor, and
    // releasing there adds no movement.
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(10, 10));
    // The whole drag is reported once, not once for each step.
    QCOMPARE(moved, 1);
  }
};

}  // namespace tw

QTEST_MAIN(tw::TPicBoxWindowTest)
#include "PicBoxWindowTest.moc"
