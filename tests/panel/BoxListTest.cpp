// The added boxes and their list: names handed out by "box.dat", new boxes through the
// processor editor (and from the quick box's custom target), their settings, removal,
// "Clear Vessas", the order and quick values kept across a restart, and a damaged or
// hostile "box.dat".
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>
#include <filesystem>
#include <functional>

#include "editor/ProcessorForm.h"
#include "editor/ProcessorPage.h"
#include "engine/Processor.h"
#include "panel/BoxList.h"
#include "panel/MainForm.h"
#include "platform/IniFile.h"
#include "tests/panel/DropTestSupport.h"
#include "widgets/ClickLabel.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// Answers the next processor editor: edit runs on it first, then OK or Cancel. A custom
// box needs a description, so an empty one is filled in.
void WhenEditorOpens(bool ok, std::function<void(TfmProcessor&)> edit = {}) {
  QTimer::singleShot(0, [ok, edit] {
    auto* editor = qobject_cast<TfmProcessor*>(QApplication::activeModalWidget());
    QVERIFY(editor);
    if (editor->txtDescription->text().isEmpty()) editor->txtDescription->setText("Recipe");
    if (edit) edit(*editor);
    (ok ? editor->btnOK : editor->Button2)->click();
  });
}

QStringList Names(const QList<TAddedBox*>& boxes) {
  QStringList names;
  for (const TAddedBox* box : boxes) names.append(box->objectName());
  return names;
}

}  // namespace

class TBoxListTest : public QObject {
  Q_OBJECT

  test::TPanelWithHome run_;

  TfmMain& Panel() { return run_.Panel(); }
  TBoxList& Boxes() { return run_.Panel().Boxes(); }
  fs::path SettingsFile(const std::string& name) const { return run_.HomeFile("Settings") / name; }
  TIniFile BoxDat() const { return TIniFile(SettingsFile("box.dat")); }
  TAddedBox* NewBoxThroughEditor(QAction* action, bool ok = true,
                                 std::function<void(TfmProcessor&)> edit = {}) {
    const QStringList before = Names(Boxes().BoxWindows());
    WhenEditorOpens(ok, edit);
    action->trigger();
    for (TAddedBox* box : Boxes().BoxWindows())
      if (!before.contains(box->objectName())) return box;
    return nullptr;
  }
  void Restart() {
    Panel().close();
    run_.StopPanel();
    run_.StartPanel();
  }
  QAction* Popup(const char* text) {
    for (QAction* item : Boxes().BoxPopup().actions())
      if (item->text() == text) return item;
    qFatal("no popup item %s", text);
  }

 private slots:
  void initTestCase() { run_.StartHome(); }
  void init() { run_.StartPanel(); }
  void cleanup() {
    run_.StopPanel();
    fs::remove_all(run_.HomeFile("Settings"));
  }

  // A fresh list hands out box1 (settings file box1.dat), then after its removal box2;
  // the removed box's file goes with it. The type's default file pre-fills the editor,
  // takes what the new box was given, and still the new Resize box shows its design
  // values.
  void namesComeFromTheCounter() {
    TProcessor defaults;
    defaults.SetResize(640, 480, true, true);
    fs::create_directories(SettingsFile(""));
    defaults.SavePreset(SettingsFile("resize.def"));
    int prefilledWidth = 0;
    QString caption;
    TAddedBox* box =
        NewBoxThroughEditor(Panel().Actions().actResizeBox, true, [&](TfmProcessor& e) {
          prefilledWidth = e.Processor()->Procs.GetParamInt("Resize", "Width", 0);
          caption = e.windowTitle();
          QCOMPARE(e.Mode(), TProcessorMode::BoxTypeSettings);
          e.txtOutSubFolder->setText("small");
        });
    QVERIFY(box);
    QCOMPARE(prefilledWidth, 640);
    QCOMPARE(caption, QString("Resize Vessa Settings"));
    QCOMPARE(box->objectName(), QString("box1"));
    QCOMPARE(FindChildByPrefix(*box, "txtResizeWidth")->objectName(),
             QString("txtResizeWidthbox1"));
    QCOMPARE(test::Child<QSpinBox>(*box, "txtResizeWidth").value(), 1024);
    QCOMPARE(test::Child<QSpinBox>(*box, "txtResizeHeight").value(), 768);
    QVERIFY(!test::Child<QToolButton>(*box, "btnProportional").isChecked());
    QCOMPARE(box->SettingFile, QString::fromStdString(SettingsFile("box1.dat").string()));
    {
      const TIniFile dat = BoxDat();
      QCOMPARE(dat.ReadInteger("General", "Counter", -1), 1);
      QCOMPARE(dat.ReadInteger("General", "BoxCount", -1), 1);
      QCOMPARE(dat.ReadString("Box_0", "BoxName", ""), std::string("box1"));
      QCOMPARE(dat.ReadString("Box_0", "SettingFile", ""), std::string("box1.dat"));
      QCOMPARE(dat.ReadInteger("Box_0", "BoxType", -1), 0);
      QCOMPARE(dat.ReadString("Box_0", "Visible", ""), std::string("1"));
      QVERIFY(!dat.SectionExists("Box_1"));
    }
    // The file holds the dialog's settings plus the design quick values.
    TProcessor stored;
    stored.LoadPreset(SettingsFile("box1.dat"));
    QCOMPARE(stored.Procs.GetParamInt("Resize", "Width", 0), 1024);
    QVERIFY(stored.OutFolder.find("small") != std::string::npos);
    TProcessor nextDefaults;
    nextDefaults.LoadPreset(SettingsFile("resize.def"));
    QVERIFY(nextDefaults.OutFolder.find("small") != std::string::npos);

    emit box->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(Boxes().BoxPopup().isVisible());
    Popup("Remove")->trigger();
    Boxes().BoxPopup().hide();
    QVERIFY(Boxes().BoxWindows().isEmpty());
    QVERIFY(!fs::exists(SettingsFile("box1.dat")));
    QCOMPARE(BoxDat().ReadInteger("General", "BoxCount", -1), 0);
    box = NewBoxThroughEditor(Panel().Actions().actBCBox);
    QVERIFY(box);
    QCOMPARE(box->objectName(), QString("box2"));
    QCOMPARE(BoxDat().ReadInteger("General", "Counter", -1), 2);
    QVERIFY(fs::exists(SettingsFile("box2.dat")));
  }

  // Cancelling the editor of a new box adds nothing: Counter and the column stay.
  void cancelAddsNothing() {
    QVERIFY(NewBoxThroughEditor(Panel().Actions().actHSLBox));
    QVERIFY(!NewBoxThroughEditor(Panel().Actions().actCustomBox, false));
    QCOMPARE(Names(Boxes().BoxWindows()), QStringList{"box1"});
    QCOMPARE(BoxDat().ReadInteger("General", "Counter", -1), 1);
    QCOMPARE(BoxDat().ReadInteger("General", "BoxCount", -1), 1);
  }

  void clearAsksFirst_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
  }
  // "Clear Vessas" answered No changes nothing; Yes leaves the quick box alone, deletes
  // every added box's file and keeps Counter.
  void clearAsksFirst() {
    QFETCH(bool, yes);
    QVERIFY(NewBoxThroughEditor(Panel().Actions().actRGBBox));
    QVERIFY(NewBoxThroughEditor(Panel().Actions().actCustomBox));
    QString question;
    test::WhenBoxOpens([&](QMessageBox& box) {
      question = box.windowTitle() + "|" + box.text();
      QCOMPARE(box.icon(), QMessageBox::Warning);
      box.button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    Panel().Actions().mnuClearVessas->trigger();
    QCOMPARE(question, QString("Warning|Are you sure you want to clear all Vessa panels?"));
    QCOMPARE(Names(Boxes().BoxWindows()), yes ? QStringList{} : (QStringList{"box1", "box2"}));
    QCOMPARE(fs::exists(SettingsFile("box1.dat")), !yes);
    QCOMPARE(fs::exists(SettingsFile("box2.dat")), !yes);
    QVERIFY(Panel().BoxQuickProcessor().isVisible());
    QCOMPARE(BoxDat().ReadInteger("General", "Counter", -1), 2);
    QCOMPARE(BoxDat().ReadInteger("General", "BoxCount", -1), yes ? 0 : 2);
  }

  // Two boxes dragged into the reverse order come back so, under the quick box, with
  // their quick values and their custom name.
  void orderAndValuesSurviveARestart() {
    TAddedBox* bc = NewBoxThroughEditor(Panel().Actions().actBCBox);
    TAddedBox* custom =
        NewBoxThroughEditor(Panel().Actions().actCustomBox, true,
                            [](TfmProcessor& e) { e.txtDescription->setText("Web copies"); });
    QVERIFY(bc && custom);
    QCOMPARE(test::Child<QLabel>(*custom, "lblName").text(), QString("Web copies"));
    test::Child<TClickLabel>(*bc, "lblBrightness").setText("20");
    test::Child<TClickLabel>(*bc, "lblContrast").setText("-15");
    // The custom box dragged above the other: released at the top of the column.
    custom->move(0, 0);
    custom->OnBoxMoved(custom);
    QCOMPARE(Names(Boxes().BoxWindows()), (QStringList{"box2", "box1"}));
    Restart();
    const QList<TAddedBox*> boxes = Boxes().BoxWindows();
    QCOMPARE(Names(boxes), (QStringList{"box2", "box1"}));
    QCOMPARE(Panel().BoxQuickProcessor().y(), 0);
    QVERIFY(boxes[0]->y() >= Panel().BoxQuickProcessor().height());
    QCOMPARE(test::Child<QLabel>(*boxes[0], "lblName").text(), QString("Web copies"));
    QCOMPARE(test::Child<QLabel>(*boxes[0], "lblName").toolTip(), QString("Web copies"));
    QCOMPARE(test::Child<TClickLabel>(*boxes[1], "lblBrightness").text(), QString("20"));
    QCOMPARE(test::Child<TClickLabel>(*boxes[1], "lblContrast").text(), QString("-15"));
    QVERIFY(Boxes().LoadProblems().isEmpty());
  }

  // Ticking "Create a new Custom Vessa" on the custom target's editor adds a custom box
  // whose settings file holds exactly the processor that was run.
  void customTargetMakesACustomBox() {
    const QStringList files = test::MakePhotos(run_.Photos(), 2);
    TProcessor handedOver;
    const auto newBox = Panel().Dispatch().NewCustomBox;
    Panel().Dispatch().NewCustomBox = [&](const TProcessor& processor) {
      handedOver = processor;
      return newBox(processor);
    };
    bool offered = false;
    WhenEditorOpens(true, [&](TfmProcessor& e) {
      offered = e.cbCreateBox->isVisible();
      e.cbCreateBox->setChecked(true);
      e.txtDescription->setText("Brighter copies");
      e.tabProcessor->lstProcs->item(1)->setCheckState(Qt::Checked);
      e.findChild<QSlider*>("tbBrightness")->setValue(40);
      e.txtOutSubFolder->setText("bright");
    });
    TQuickBox& quick = Panel().BoxQuickProcessor();
    test::DropFiles(quick, quick.Target(TQuickTarget::CustomBox).geometry().center(), files);
    run_.WaitIdle();
    QVERIFY(offered);
    const QList<TAddedBox*> boxes = Boxes().BoxWindows();
    QCOMPARE(Names(boxes), QStringList{"box1"});
    QCOMPARE(boxes[0]->BoxType, TBoxType::CustomBox);
    QCOMPARE(test::Child<QLabel>(*boxes[0], "lblName").text(), QString("Brighter copies"));
    QCOMPARE(handedOver.Description, std::string("Brighter copies"));
    QCOMPARE(handedOver.Procs.GetParamInt("BC", "Brightness", 0), 40);
    TProcessor stored;
    stored.LoadPreset(SettingsFile("box1.dat"));
    QVERIFY(stored == handedOver);
    // And it was that recipe that ran.
    for (const QString& file : files) {
      const fs::path source(file.toStdString());
      QVERIFY(fs::exists(source.parent_path() / "bright" / source.filename()));
    }
  }

  // A box's settings open the editor over its file, in the mode and with the caption of
  // its type; OK saves there, and a custom box shows the new description.
  void settingsOpenTheEditorOverTheBoxFile_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("mode");
    QTest::newRow("custom") << "actCustomBox"
                            << "Custom Vessa Settings" << 0;
    QTest::newRow("hsl") << "actHSLBox"
                         << "Hue&Saturation Vessa Settings" << 2;
    QTest::newRow("rgb") << "actRGBBox"
                         << "Color Balance Vessa Settings" << 2;
    QTest::newRow("bc") << "actBCBox"
                        << "Brightness&Contrast Vessa Settings" << 2;
  }
  void settingsOpenTheEditorOverTheBoxFile() {
    QFETCH(QString, action);
    QFETCH(QString, caption);
    QFETCH(int, mode);
    TAddedBox* box = NewBoxThroughEditor(Panel().Actions().findChild<QAction*>(action));
    QVERIFY(box);
    QString shownCaption;
    int shownMode = -1;
    WhenEditorOpens(true, [&](TfmProcessor& e) {
      shownCaption = e.windowTitle();
      shownMode = static_cast<int>(e.Mode());
      e.txtDescription->setText("Renamed");
      e.txtOutSubFolder->setText("settings-out");
    });
    test::Child<TClickLabel>(*box, "imgSetting")
        .Clicked(&test::Child<TClickLabel>(*box, "imgSetting"));
    QCOMPARE(shownCaption, caption);
    QCOMPARE(shownMode, mode);
    TProcessor stored;
    stored.LoadPreset(SettingsFile("box1.dat"));
    QVERIFY(stored.OutFolder.find("settings-out") != std::string::npos);
    if (box->BoxType == TBoxType::CustomBox)
      QCOMPARE(test::Child<QLabel>(*box, "lblName").text(), QString("Renamed"));
    // "Settings..." of the pop-up menu opens the same; Cancel keeps the file.
    const std::string before = test::ReadFileBytes(SettingsFile("box1.dat"));
    WhenEditorOpens(false, [](TfmProcessor& e) { e.txtOutSubFolder->setText("discarded"); });
    emit box->customContextMenuRequested(QPoint(5, 5));
    Popup("Settings...")->trigger();
    Boxes().BoxPopup().hide();
    QCOMPARE(test::ReadFileBytes(SettingsFile("box1.dat")), before);
  }

  // Removing a box while its batch runs cancels the batch and waits for it first.
  void removeWaitsForTheRunningBatch() {
    TAddedBox* box = NewBoxThroughEditor(Panel().Actions().actBCBox);
    QVERIFY(box);
    const QStringList files = test::MakePhotos(run_.Photos(), 30);
    test::DropFiles(*box, QPoint(20, 10), files);
    QVERIFY(Panel().Dispatch().Bridge().Running(box) > 0);
    Boxes().RemoveBoxWindow(*box);
    QCOMPARE(Panel().Dispatch().Bridge().Running(), 0);
    QVERIFY(Boxes().BoxWindows().isEmpty());
    QVERIFY(!fs::exists(SettingsFile("box1.dat")));
  }

  // A damaged or hostile box.dat: what can be trusted loads, every record left out is
  // named, nothing outside the settings folder is touched, and the next name is new.
  void hostileListLoadsWhatItCan() {
    run_.StopPanel();
    fs::create_directories(SettingsFile(""));
    const fs::path outside = run_.HomeFile("x.dat");
    test::WriteFileBytes(outside, "keep me");
    test::WriteFileBytes(
        SettingsFile("box.dat"),
        "garbage line\r\n"
        "[General]\r\nCounter=0\r\nBoxCount=8\r\n"
        "[Box_0]\r\nDockPos=70\r\nSettingFile=box1.dat\r\nBoxType=3\r\nBoxName=box1\r\n"
        "[Box_1]\r\nBoxType=3\r\nBoxName=../x\r\n"
        "[Box_2]\r\nBoxType=3\r\nBoxName=/etc/passwd\r\n"
        "[Box_3]\r\nSettingFile=../../x.dat\r\nBoxType=3\r\nBoxName=box4\r\n"
        "[Box_4]\r\nBoxType=9\r\nBoxName=box5\r\n"
        "[Box_5]\r\nBoxType=4\r\nBoxName=box1\r\n"
        "[Box_6]\r\nBoxType=1\r\nBoxName=box7\r\nDockPos=not a number\r\n"
        "[Box_99]\r\nBoxType=1\r\nBoxName=box99\r\n");
    run_.StartPanel();
    // box7's unreadable DockPos counts as 0: it stands first.
    QCOMPARE(Names(Boxes().BoxWindows()), (QStringList{"box7", "box1"}));
    const QString problems = Boxes().LoadProblems().join('\n');
    QCOMPARE(Boxes().LoadProblems().size(), 6);
    for (const char* named : {"\"../x\"", "\"/etc/passwd\"", "\"../../x.dat\"", "type 9",
                              "\"box1\" is used twice", "lists 8 boxes but holds 7"})
      QVERIFY2(problems.contains(named), qPrintable(problems));
    QTRY_VERIFY(Panel().findChild<QMessageBox*>("msgLoadProblems"));
    QVERIFY(Panel().findChild<QMessageBox*>("msgLoadProblems")->informativeText().contains("../x"));
    // Counter 0 would hand out box1 again: the name in use is skipped.
    TAddedBox* box = NewBoxThroughEditor(Panel().Actions().actCustomBox);
    QVERIFY(box);
    QCOMPARE(box->objectName(), QString("box2"));
    QCOMPARE(test::ReadFileBytes(outside), std::string("keep me"));
  }
};

}  // namespace tw

QTEST_MAIN(tw::TBoxListTest)
#include "BoxListTest.moc"
