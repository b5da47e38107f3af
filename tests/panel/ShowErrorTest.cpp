/*
 * Checks the window that lists processing errors. A single window is filled several times, because
 * each call to ShowLines must replace the old lines and set the total to match, whether the window
 * is open or closed.
 */
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "panel/ShowErrorForm.h"

namespace tw {

class ShowErrorTest : public QObject {
  Q_OBJECT

 private slots:
  void showsTheLinesAndTheirCount() {
    TfmShowError window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Error"));
    // Kept in a variable because the second line is compared with the list item below.
    QStringList lines{"Processing a.jpg : Corrupt or truncated JPEG data",
                      "Processing b.png : Cannot open", "Processing c.gif : Cannot open"};
    window.ShowLines(lines);
    QVERIFY(window.isVisible());
    QCOMPARE(window.lst->count(), 3);
    QCOMPARE(window.lst->item(1)->text(), lines[1]);
    QCOMPARE(window.lblTotalError->text(), QStringLiteral("Total Error: 3"));
    // The next box's lines replace these, also while the window is open.
    window.ShowLines({"Processing d.bmp : Cannot open"});
    QCOMPARE(window.lst->count(), 1);
    QCOMPARE(window.lblTotalError->text(), QStringLiteral("Total Error: 1"));
    // The button closes the window but does not use it up; the next call fills it again.
    window.Button1->click();
    QVERIFY(!window.isVisible());
    // An empty list is valid input and must reset the total to 0 rather than leave the earlier 1.
    window.ShowLines({});
    QCOMPARE(window.lblTotalError->text(), QStringLiteral("Total Error: 0"));
  }
};

}  // namespace tw

QTEST_MAIN(tw::ShowErrorTest)
#include "ShowErrorTest.moc"
