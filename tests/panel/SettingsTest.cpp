/*
 * Checks the settings kept in an ini file, the mapping from opacity to menu items, and the
 * question box that can remember its answer. Each test gets an empty temporary folder, and the
 * settings objects are built on a path inside it. Values are often read back through a second
 * object or a plain TIniFile, so a pass means that the file holds them and not just memory. The
 * question box blocks its caller, so the code that answers it must be queued before the call that
 * opens it.
 */
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "panel/Settings.h"
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestSupport.h"

// Needed for the answer column in confirmKeys_data.
Q_DECLARE_METATYPE(tw::TDsaResult)

namespace tw {

namespace fs = std::filesystem;

namespace {

// Runs handle on the message box once it is open (the box runs its own event loop).
void WhenBoxOpens(std::function<void(QMessageBox&)> handle) {
  // The timer must be started before the blocking call. It fires in the event loop that the box
  // runs, when the box is already the active modal widget. Queued after the call, it would never
  // get to answer the box.
  QTimer::singleShot(0, [handle] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(box);
    handle(*box);
  });
}

// Compares the whole caption including the ampersand, so "&No" matches and "No" does not. The
// result is null when no caption matches.
QPushButton* ButtonNamed(QMessageBox& box, const QString& text) {
  for (QAbstractButton* button : box.buttons())
    if (button->text() == text) return qobject_cast<QPushButton*>(button);
  return nullptr;
}

}  // namespace

class SettingsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TTempDir> dir;
  fs::path IniPath() const { return *dir / "Tarnwell.ini"; }
  // Every call builds a new object on the same file, which is how tests read back what another
  // object stored. The work area bottom is passed in, so the default for Top does not depend on
  // the screen of the machine.
  TSettings MakeSettings(int workAreaBottom = 740) const {
    return TSettings(IniPath(), [workAreaBottom] { return workAreaBottom; });
  }

 private slots:
  // QTest runs this before each test function, so no ini file is left over from the test before.
  void init() { dir = std::make_unique<test::TTempDir>(); }
  void cleanup() { dir.reset(); }

  void missingFileGivesEveryDefaultAndIsNotCreated() {
    TSettings settings = MakeSettings(740);
    QVERIFY(settings.AlwaysOnTop());
    QVERIFY(settings.AutoHide());
    QVERIFY(settings.AutoResize());
    QVERIFY(settings.BalloonHint());
    QVERIFY(settings.FirstTime());
    QVERIFY(settings.MinimizeNotification());
    QCOMPARE(settings.Height(), 300);
    QCOMPARE(settings.Left(), -100);
    QCOMPARE(settings.Opacity(), 100);
    QCOMPARE(settings.Skin(), QStringLiteral("Athen"));
    // The default puts the window's 300 pixels directly above the work area bottom: 740 - 300 =
    // 440.
    QCOMPARE(settings.Top(), 440);
    // Reading defaults must not write them to disk.
    QVERIFY(!fs::exists(IniPath()));
  }

  void topDefaultFollowsTheWorkAreaBottomAtReading() {
    int workAreaBottom = 600;  // e.g. a 24-pixel top bar over 576 rows
    // Captured by reference, so the change below reaches the object that already exists.
    TSettings settings(IniPath(), [&] { return workAreaBottom; });
    QCOMPARE(settings.Top(), 300);
    workAreaBottom = 1000;
    // 1000 - 300 = 700: the callback is asked at each reading, not once at construction.
    QCOMPARE(settings.Top(), 700);
  }

  void booleansRoundTripAsOneAndZero() {
    // Ties an ini key to its setter and getter, so one loop can run the same steps over the
    // boolean settings.
    struct TBoolKey {
      const char* Name;
      void (TSettings::*Write)(bool);
      bool (TSettings::*Read)() const;
    };
    const TBoolKey keys[] = {
        {"AlwaysOnTop", &TSettings::SetAlwaysOnTop, &TSettings::AlwaysOnTop},
        {"AutoHide", &TSettings::SetAutoHide, &TSettings::AutoHide},
        {"AutoResize", &TSettings::SetAutoResize, &TSettings::AutoResize},
        {"BalloonHint", &TSettings::SetBalloonHint, &TSettings::BalloonHint},
        {"FirstTime", &TSettings::SetFirstTime, &TSettings::FirstTime},
        {"MinimizeNotification", &TSettings::SetMinimizeNotification,
         &TSettings::MinimizeNotification},
    };
    for (const TBoolKey& key : keys) {
      TSettings settings = MakeSettings();
      // Reads the raw text past TSettings, so the stored form is checked apart from its conversion
      // to bool.
      auto stored = [&] { return TIniFile(IniPath()).ReadString("Window", key.Name, ""); };
      (settings.*key.Write)(false);
      QCOMPARE(stored(), std::string("0"));
      // A new object can know the value only from the file.
      QVERIFY2(!(MakeSettings().*key.Read)(), key.Name);
      (settings.*key.Write)(true);
      QCOMPARE(stored(), std::string("1"));
      QVERIFY2((settings.*key.Read)(), key.Name);
      // Any other integer reads as true, text that is no integer as the default (true).
      TIniFile(IniPath()).WriteString("Window", key.Name, "7");
      QVERIFY2((settings.*key.Read)(), key.Name);
      // Goes back to false first, so the true expected after "no" cannot be left over from the "7"
      // step.
      TIniFile(IniPath()).WriteString("Window", key.Name, "0");
      QVERIFY2(!(settings.*key.Read)(), key.Name);
      TIniFile(IniPath()).WriteString("Window", key.Name, "no");
      QVERIFY2((settings.*key.Read)(), key.Name);
    }
  }

  void integersAndSkinRoundTrip() {
    TSettings settings = MakeSettings();
    settings.SetLeft(-140);
    settings.SetTop(12);
    settings.SetHeight(480);
    settings.SetOpacity(50);
    settings.SetSkin(QStringLiteral("MacOS"));
    // A second object, so the values below come from the file and not from the one that wrote
    // them.
    TSettings reread = MakeSettings();
    QCOMPARE(reread.Left(), -140);
    QCOMPARE(reread.Top(), 12);
    QCOMPARE(reread.Height(), 480);
    QCOMPARE(reread.Opacity(), 50);
    QCOMPARE(reread.Skin(), QStringLiteral("MacOS"));
    TIniFile file(IniPath());
    // The keys written above share one section; a setter that used another would add a name to
    // this list.
    QCOMPARE(file.ReadSections(), std::vector<std::string>{"Window"});
    QCOMPARE(file.ReadString("Window", "Left", ""), std::string("-140"));
  }

  void readsEditsMadeToTheFileMeanwhile() {
    // The object exists before the file does, so the getters must look at the file when they are
    // called.
    TSettings settings = MakeSettings();
    test::WriteFileBytes(IniPath(), "[Window]\r\nBalloonHint=0\r\nSkin=Xito\r\n");
    QVERIFY(!settings.BalloonHint());
    QCOMPARE(settings.Skin(), QStringLiteral("Xito"));
  }

  // The tens digit picks the item: 55 / 10 = 5. Items run from 2 to 10, so 19 gives 1 and 150
  // gives 15, and neither has an item.
  void opacitySelectsTheItemOfItsTens_data() {
    QTest::addColumn<int>("opacity");
    QTest::addColumn<int>("tag");  // 0: no item
    QTest::newRow("100") << 100 << 10;
    QTest::newRow("55 selects 50%") << 55 << 5;
    QTest::newRow("20") << 20 << 2;
    QTest::newRow("19 selects none") << 19 << 0;
    QTest::newRow("0 selects none") << 0 << 0;
    QTest::newRow("150 selects none") << 150 << 0;
    QTest::newRow("-50 selects none") << -50 << 0;
  }
  void opacitySelectsTheItemOfItsTens() {
    QFETCH(int, opacity);
    QFETCH(int, tag);
    // No item comes back as an empty optional, which value_or turns into the 0 used in the table.
    QCOMPARE(OpacityTagFor(opacity).value_or(0), tag);
  }

  void opacityBlendValues() {
    // Each value is 255 * tag / 10, with halves rounded to the even neighbour: 9 gives 229.5 and
    // becomes 230, 7 gives 178.5 and becomes 178. Rounding halves up would break the rows for 7
    // and 3.
    const std::pair<int, int> expected[] = {{10, 255}, {9, 230}, {8, 204}, {7, 178}, {6, 153},
                                            {5, 128},  {4, 102}, {3, 76},  {2, 51}};
    for (auto [tag, blend] : expected) {
      QCOMPARE(OpacityBlendValue(tag), blend);
      // The level derives from the rounded blend value, not from the tag: 9 gives 230 / 255, about
      // 0.902, and not 0.9.
      QCOMPARE(OpacityLevel(tag), blend / 255.0);
    }
  }

  void confirmStoresTheAnswerWhenTicked() {
    TDontAskAgain dontAskAgain(*dir / "DontAskAgain.ini");
    // Queued now, run once ConfirmDontAsk below has opened the box. The click on No ends the box
    // and lets that call return.
    WhenBoxOpens([](QMessageBox& box) {
      QCOMPARE(box.icon(), QMessageBox::Question);
      QCOMPARE(box.windowTitle(), QStringLiteral("Rotate"));
      QCOMPARE(box.text(), QStringLiteral("Rotate the photos?"));
      QCOMPARE(box.checkBox()->text(), QStringLiteral("Do not ask me again."));
      QVERIFY(!box.checkBox()->isChecked());
      box.checkBox()->setChecked(true);
      ButtonNamed(box, QStringLiteral("&No"))->click();
    });
    QCOMPARE(dontAskAgain.ConfirmDontAsk(TDsaDialog::Rotate, QStringLiteral("Rotate"),
                                         QStringLiteral("Rotate the photos?")),
             TDsaResult::No);
    TIniFile file(*dir / "DontAskAgain.ini");
    // Each dialog has its own section with two keys: whether the box was ticked, and the answer,
    // where No is kept as 7.
    QCOMPARE(file.ReadInteger("Rotate", "DSA_State", 0), 1);
    QCOMPARE(file.ReadInteger("Rotate", "LastResult", 0), 7);
    QVERIFY(dontAskAgain.IsDontAskSet(TDsaDialog::Rotate));
    // Set: the stored answer comes back and no box opens.
    bool opened = false;
    // If a box does open, its event loop runs this probe, which notes the fact and closes the box.
    // The test then fails instead of waiting forever for an answer.
    QTimer::singleShot(0, [&] {
      if (auto* box = QApplication::activeModalWidget()) {
        opened = true;
        box->close();
      }
    });
    QCOMPARE(dontAskAgain.ConfirmDontAsk(TDsaDialog::Rotate, QStringLiteral("Rotate"),
                                         QStringLiteral("Rotate the photos?")),
             TDsaResult::No);
    // With no box, nothing has run the probe yet. Running it here makes the check below
    // meaningful, and the probe refers to a local variable, so it must not fire after this
    // function returns.
    QCoreApplication::processEvents();
    QVERIFY(!opened);
  }

  void confirmKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<TDsaResult>("answer");
    QTest::newRow("Enter is Yes") << int(Qt::Key_Return) << TDsaResult::Yes;
    QTest::newRow("Escape is No") << int(Qt::Key_Escape) << TDsaResult::No;
  }
  void confirmKeys() {
    QFETCH(int, key);
    QFETCH(TDsaResult, answer);
    TDontAskAgain dontAskAgain(*dir / "DontAskAgain.ini");
    WhenBoxOpens([key](QMessageBox& box) {
      // Enter presses the default button, so the Enter row depends on Yes being the default.
      QCOMPARE(box.defaultButton()->text(), QStringLiteral("&Yes"));
      QTest::keyClick(&box, Qt::Key(key));
    });
    QCOMPARE(dontAskAgain.ConfirmDontAsk(TDsaDialog::AutoLevel, QStringLiteral("Auto Level"),
                                         QStringLiteral("Level the photos?")),
             answer);
    QVERIFY(!dontAskAgain.IsDontAskSet(TDsaDialog::AutoLevel));  // box not ticked
    // An answer without the tick leaves no trace on disk, not even an empty file.
    QVERIFY(!fs::exists(*dir / "DontAskAgain.ini"));
  }

  void startCreatesTheFoldersAndTheProgramsObjects() {
    // Must be set before StartSettings, which puts the folders and both ini files below this
    // folder.
    test::TScopedEnv home("TARNWELL_HOME", (*dir / "data").string());
    StartSettings();
    QVERIFY(fs::is_directory(*dir / "data" / "Settings"));
    QVERIFY(fs::is_directory(*dir / "data" / "Temp"));
    // These two are the program-wide objects, not ones made by the test.
    QCOMPARE(Settings().FileName(), *dir / "data" / "Tarnwell.ini");
    QCOMPARE(DontAskAgain().Store().FileName(), *dir / "data" / "DontAskAgain.ini");
  }

  void unwritableStoreRaisesAfterTheAnswer() {
    // A plain file where the folder should be makes storing fail for any user, while removed write
    // permission would not stop root.
    test::WriteFileBytes(*dir / "data", "a file, not a folder");
    TDontAskAgain dontAskAgain(*dir / "data" / "DontAskAgain.ini");
    // The tick is what triggers the write; without it nothing would be stored and no error raised.
    WhenBoxOpens([](QMessageBox& box) {
      box.checkBox()->setChecked(true);
      ButtonNamed(box, QStringLiteral("&Yes"))->click();
    });
    try {
      dontAskAgain.ConfirmDontAsk(TDsaDialog::RedEye, QStringLiteral("Red Eye"),
                                  QStringLiteral("Save changes?"));
      QFAIL("no error");
    } catch (const TError& error) {
      // Only the start of the message is compared, so the rest of it may vary.
      QVERIFY(QString(error.what()).startsWith("Unable to create key "));
    }
  }
};

}  // namespace tw

QTEST_MAIN(tw::SettingsTest)
#include "SettingsTest.moc"
