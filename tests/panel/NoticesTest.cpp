/*
 * Checks the welcome, minimise and about dialogs: their sizes, window flags, texts and the result
 * each one ends with. The dialogs are built directly, without a panel, and the flag given to the
 * first two says whether there is a tray, which changes their wording. Texts are searched for in
 * the child labels. Results come from running a dialog modally while a queued action ticks its box
 * and presses a button.
 */
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "panel/AboutForm.h"
#include "panel/MinimizeForm.h"
#include "panel/Notices.h"
#include "panel/WelcomeForm.h"

namespace tw {

namespace {

// Runs the dialog modally, lets act do something once it is open, returns its result.
int RunModal(QDialog& dialog, std::function<void()> act) {
  // Has to be queued before exec(), which blocks until the dialog ends; the timer then fires
  // inside the dialog's own event loop. With the dialog as context, the action is dropped if the
  // dialog is destroyed first.
  QTimer::singleShot(0, &dialog, act);
  return dialog.exec();
}

// Searches labels at any depth, hidden ones included, and respects case. Texts of check boxes and
// buttons are not found this way.
bool ShowsText(const QWidget& window, const QString& text) {
  for (const QLabel* label : window.findChildren<QLabel*>())
    if (label->text().contains(text)) return true;
  return false;
}

}  // namespace

class NoticesTest : public QObject {
  Q_OBJECT

 private slots:
  void picturesHaveTheirSizes() {
    // Sizes are compared in device-independent pixels, so a 300 x 226 image with a pixel ratio of
    // 2 still counts as 150 x 113.
    QCOMPARE(AutoHidePicture().deviceIndependentSize().toSize(), QSize(150, 113));
    QCOMPARE(TrayIconPicture().deviceIndependentSize().toSize(), QSize(122, 34));
    QCOMPARE(HowItWorksPicture().deviceIndependentSize().toSize(), QSize(300, 226));
  }

  void welcomeNoticeWithoutATrayNamesNoTrayIcon() {
    TfmWelcome welcome(false);
    QVERIFY(!ShowsText(welcome, QStringLiteral("tray")));
    QVERIFY(ShowsText(welcome, QStringLiteral("start Tarnwell again")));
    QVERIFY(ShowsText(welcome, QStringLiteral("View menu")));
  }

  // Window managers show a maximise button on any plain window, fixed size or not.
  void noticesAreFixedDialogsWithoutMaximiseButtons() {
    TfmWelcome welcome(true);
    TfmMinimize minimise(true);
    TfmAbout about;
    // The element type is spelled out because the three addresses have different types and no
    // common one would be deduced.
    for (QDialog* dialog : std::initializer_list<QDialog*>{&welcome, &minimise, &about}) {
      const Qt::WindowFlags flags = dialog->windowFlags();
      QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
      // This hint turns off the default title bar buttons, so just those asked for explicitly
      // appear.
      QVERIFY(flags & Qt::CustomizeWindowHint);
      QVERIFY(flags & Qt::WindowCloseButtonHint);
      QVERIFY(!(flags & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint)));
      QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    }
  }

  void welcomeNoticeTexts() {
    TfmWelcome welcome(true);
    QCOMPARE(welcome.windowTitle(), QStringLiteral("Welcome to Tarnwell"));
    QCOMPARE(welcome.size(), QSize(522, 377));
    QCOMPARE(welcome.scrollBox->size(), QSize(505, 305));
    QVERIFY(ShowsText(welcome, QStringLiteral("Getting Started")));
    QVERIFY(ShowsText(welcome,
                      QStringLiteral("By default the Tarnwell window will auto hide when the mouse "
                                     "is away from Tarnwell within 5 seconds.")));
    QVERIFY(ShowsText(welcome, QStringLiteral("Tarnwell Tray Icon")));
    QVERIFY(ShowsText(welcome, QStringLiteral("How Tarnwell works")));
    QVERIFY(
        welcome.Label9->text().contains(QStringLiteral("Click here to know more about Tarnwell")));
    QCOMPARE(welcome.CheckBox1->text(), QStringLiteral("Don't show this window again"));
    QVERIFY(welcome.CheckBox1->isChecked());
    QCOMPARE(welcome.Button1->text(), QStringLiteral("OK"));
    QSignalSpy help(&welcome, &TfmWelcome::HelpRequested);
    // Emits what a click on the link would emit, so no position inside the text has to be found.
    // The welcome notice must answer with a single help request carrying 20.
    emit welcome.Label9->linkActivated(QStringLiteral("help"));
    QCOMPARE(help.count(), 1);
    QCOMPARE(help.at(0).at(0).toInt(), 20);
  }

  void noticesEndByTheirCheckBox_data() {
    QTest::addColumn<int>("notice");  // 0 welcome, 1 minimise
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("useCloseBox");
    QTest::addColumn<int>("result");
    for (int notice : {0, 1}) {
      const char* name = notice == 0 ? "welcome" : "minimise";
      QTest::addRow("%s OK ticked", name) << notice << true << false << int(QDialog::Accepted);
      QTest::addRow("%s OK unticked", name) << notice << false << false << int(QDialog::Rejected);
      // The box is ticked here as well, which shows that a tick alone is not enough: only OK with
      // the box ticked gives Accepted.
      QTest::addRow("%s close box", name) << notice << true << true << int(QDialog::Rejected);
    }
  }
  void noticesEndByTheirCheckBox() {
    QFETCH(int, notice);
    QFETCH(bool, ticked);
    QFETCH(bool, useCloseBox);
    QFETCH(int, result);
    TfmWelcome welcome(true);
    TfmMinimize minimise(true);
    // The cast gives both branches the common type QDialog&, which the two unrelated dialog
    // classes would not have by themselves.
    QDialog& dialog = notice == 0 ? static_cast<QDialog&>(welcome) : minimise;
    QCheckBox* box = notice == 0 ? welcome.CheckBox1 : minimise.CheckBox1;
    QPushButton* ok = notice == 0 ? welcome.Button1 : minimise.Button1;
    int answer = RunModal(dialog, [&] {
      box->setChecked(ticked);
      // close() returns a bool and click() nothing, so the cast to void lets both stand in one
      // conditional expression.
      useCloseBox ? static_cast<void>(dialog.close()) : ok->click();
    });
    QCOMPARE(answer, result);
  }

  void minimiseNoticeNamesTheTrayOnlyWhenThereIsOne() {
    TfmMinimize withTray(true);
    QCOMPARE(withTray.windowTitle(), QStringLiteral("Hint: Minimize on Tray"));
    QCOMPARE(withTray.size(), QSize(347, 199));
    QCOMPARE(withTray.lblText->text(),
             QStringLiteral("The Tarnwell window will be minimized on tray. To restore it back, "
                            "click the Tarnwell tray icon."));
    QVERIFY(withTray.imgTray);
    QVERIFY(withTray.CheckBox1->isChecked());
    TfmMinimize withoutTray(false);
    QVERIFY(!withoutTray.lblText->text().contains(QStringLiteral("click the Tarnwell tray icon")));
    QVERIFY(withoutTray.lblText->text().contains(QStringLiteral("start Tarnwell again")));
    // Without a tray the picture is not created at all, so the pointer is null and must be tested
    // before use.
    QVERIFY(!withoutTray.imgTray);
  }

  void aboutBoxCentresItsButton() {
    TfmAbout about;
    // Shown first so that the layout has placed the button before its position is read.
    about.show();
    QCOMPARE(about.windowTitle(), QStringLiteral("About"));
    QCOMPARE(about.size(), QSize(360, 320));
    QVERIFY(ShowsText(about, QStringLiteral("Version " TW_VERSION)));
    QVERIFY(QStringLiteral(TW_VERSION).contains(QRegularExpression("^\\d+\\.\\d+")));
    // Whole-number division, so an odd remainder puts the button half a pixel left of the centre.
    QCOMPARE(about.Button1->x(), (about.width() - about.Button1->width()) / 2);
    QVERIFY(about.Button1->y() > about.page->geometry().bottom());
    QCOMPARE(RunModal(about, [&] { about.Button1->click(); }), int(QDialog::Accepted));
  }
};

}  // namespace tw

QTEST_MAIN(tw::NoticesTest)
#include "NoticesTest.moc"
