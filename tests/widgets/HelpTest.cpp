// The help pages: each context finds its page, every link and picture a page uses is
// there, and a page or address that no browser can show is given to the user by path.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QtTest>

#include "tests/support/FakeOpener.h"
#include "widgets/Help.h"

namespace tw {

class THelpTest : public QObject {
  Q_OBJECT

 private:
  // Finds the box by its object name, as the calls under test return no pointer to it. The cast
  // relies on that name belonging to a message box.
  static QMessageBox* OpenBox() {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->objectName() == "BrowserMissingBox" && window->isVisible())
        return static_cast<QMessageBox*>(window);
    return nullptr;
  }

 private slots:
  // Qt Test runs this after every test function and data row, so a box left by one row cannot
  // satisfy the next. Closing hides the box, OpenBox then skips it, and the loop ends.
  void cleanup() {
    while (QMessageBox* box = OpenBox()) box->close();
  }

  // opener: the exit status of the desktop's opener, -1 for none on PATH.
  void pageOrAddressNoBrowserCanShowIsGivenByPath_data() {
    QTest::addColumn<bool>("help");
    QTest::addColumn<int>("opener");
    QTest::addColumn<QString>("told");  // empty: nothing to tell
    const QString page = HelpPagePath(HelpContextPanel);
    const QString address = "https://www.hollyfern.example/tarnwell/";
    QTest::newRow("help, browser there") << true << 0 << QString();
    QTest::newRow("help, opener finds no browser") << true << 3 << page;
    QTest::newRow("help, no opener") << true << -1 << page;
    QTest::newRow("address, browser there") << false << 0 << QString();
    QTest::newRow("address, opener finds no browser") << false << 3 << address;
  }
  void pageOrAddressNoBrowserCanShowIsGivenByPath() {
    QFETCH(bool, help);
    QFETCH(int, opener);
    QFETCH(QString, told);
    // Must exist before the call below, because it replaces PATH. For -1 the PATH is a folder
    // without xdg-open, so an opener installed on the machine is not found either.
    const test::TFakeOpener fake(opener < 0 ? std::nullopt : std::optional<int>(opener));
    if (help)
      ShowHelp(HelpContextPanel, nullptr);
    else
      OpenWebAddress("https://www.hollyfern.example/tarnwell/", nullptr);
    // The opener is a separate process that writes its log in its own time, so the count is
    // polled. It must be exactly one address.
    if (opener >= 0) QTRY_COMPARE(fake.Opened().size(), size_t(1));
    if (told.isEmpty()) {
      // There is no event to wait for when nothing should appear, so a wrong box gets 300 ms to
      // show itself.
      QTest::qWait(300);
      QVERIFY(!OpenBox());
    } else {
      QTRY_VERIFY(OpenBox());
      // The path or address has to stand alone on the last line of the text.
      QVERIFY2(OpenBox()->text().endsWith("\n" + told), qPrintable(OpenBox()->text()));
      // Masking leaves other interaction flags free; only selecting with the mouse, which lets the
      // user copy the text, is required.
      QCOMPARE(OpenBox()->textInteractionFlags() & Qt::TextSelectableByMouse,
               Qt::TextSelectableByMouse);
    }
  }

  void contextPages_data() {
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("page");
    QTest::newRow("the panel") << HelpContextPanel << "panel.html";
    QTest::newRow("getting started") << HelpContextGettingStarted << "getting-started.html";
    QTest::newRow("the red-eye fixer") << HelpContextRedEyeFixer << "red-eye.html";
    QTest::newRow("the processor editor") << HelpContextProcessor << "processor.html";
    QTest::newRow("settings of a built-in box") << HelpContextBoxType << "box-settings.html";
    // 999 stands for a context without a page of its own.
    QTest::newRow("other contexts open the contents") << 999 << "index.html";
  }
  void contextPages() {
    QFETCH(int, context);
    QFETCH(QString, page);
    const QFileInfo found(HelpPagePath(context));
    // Checked apart from the name, since fileName would give the right answer for a missing file
    // too.
    QVERIFY(found.isFile());
    QCOMPARE(found.fileName(), page);
  }

  void linksAndPicturesExist() {
    const QDir folder = QFileInfo(HelpPagePath(HelpContextPanel)).dir();
    // The target may hold no colon, which leaves out addresses such as "https:...", and needs a
    // character before any "#", which leaves out links within a page. From href="panel.html#top"
    // it captures panel.html.
    const QRegularExpression reference(R"((?:href|src)="([^"#:]+)(?:#[^"]*)?")");
    for (const QString& name : folder.entryList({"*.html"})) {
      QFile page(folder.filePath(name));
      QVERIFY(page.open(QIODevice::ReadOnly));
      const QString html = QString::fromUtf8(page.readAll());
      for (const QRegularExpressionMatch& match : reference.globalMatch(html)) {
        const QString target = match.captured(1);
        // Targets are resolved against the help folder, where the pages themselves lie.
        QVERIFY2(QFileInfo(folder.filePath(target)).isFile(), qPrintable(name + ": " + target));
      }
    }
  }
};

}  // namespace tw

QTEST_MAIN(tw::THelpTest)
#include "HelpTest.moc"
