// The help pages: each context finds its page, and every link and picture a page uses is
// there.
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include "widgets/Help.h"

namespace tw {

class THelpTest : public QObject {
  Q_OBJECT

 private slots:
  void contextPages_data() {
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("page");
    QTest::newRow("the panel") << HelpContextPanel << "panel.html";
    QTest::newRow("getting started") << HelpContextGettingStarted << "getting-started.html";
    QTest::newRow("the red-eye fixer") << HelpContextRedEyeFixer << "red-eye.html";
    QTest::newRow("the processor editor") << HelpContextProcessor << "processor.html";
    QTest::newRow("settings of a built-in box") << HelpContextBoxType << "box-settings.html";
    QTest::newRow("other contexts open the contents") << 999 << "index.html";
  }
  void contextPages() {
    QFETCH(int, context);
    QFETCH(QString, page);
    const QFileInfo found(HelpPagePath(context));
    QVERIFY(found.isFile());
    QCOMPARE(found.fileName(), page);
  }

  void linksAndPicturesExist() {
    const QDir folder = QFileInfo(HelpPagePath(HelpContextPanel)).dir();
    const QRegularExpression reference(R"((?:href|src)="([^"#:]+)(?:#[^"]*)?")");
    for (const QString& name : folder.entryList({"*.html"})) {
      QFile page(folder.filePath(name));
      QVERIFY(page.open(QIODevice::ReadOnly));
      const QString html = QString::fromUtf8(page.readAll());
      for (const QRegularExpressionMatch& match : reference.globalMatch(html)) {
        const QString target = match.captured(1);
        QVERIFY2(QFileInfo(folder.filePath(target)).isFile(), qPrintable(name + ": " + target));
      }
    }
  }
};

}  // namespace tw

QTEST_MAIN(tw::THelpTest)
#include "HelpTest.moc"
