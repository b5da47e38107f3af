// The "Image Processor" page: the procedure list, its running order, the parameter pages
// and their keys.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>

#include "editor/ParamPage.h"
#include "editor/ParamPages.h"
#include "editor/ProcessorForm.h"
#include "editor/ProcessorPage.h"
#include "engine/ParamTable.h"
#include "tests/support/TestSupport.h"

using namespace tw;

namespace {

// These captions stand in the order of a fresh processor. The same order numbers the parameter
// pages, so an index here is also an index into Pages: 7 is Crop in both. Moving rows changes the
// list but never the numbering of Pages.
const QStringList TableCaptions{"Rotate&Flip", "Brightness&Contrast", "Adjust Color",  "Text",
                                "Watermark",   "Resize Image",        "Resize Canvas", "Crop",
                                "Shadow",      "Filter&Effects"};

// Reads the list from top to bottom, which is the running order as the user sees it.
QStringList Rows(const TProcessorPage& page) {
  QStringList rows;
  for (int i = 0; i < page.lstProcs->count(); ++i) rows << page.lstProcs->item(i)->text();
  return rows;
}

// Looks through all levels below the parent for a control with both this type and this object
// name. It never returns null, because qFatal ends the program first, so callers may use the
// result without a check.
template <typename T>
T* Find(const QWidget& parent, const char* name) {
  T* child = parent.findChild<T*>(QString::fromLatin1(name));
  if (!child) qFatal("no control %s", name);
  return child;
}

// A form shown on a processor of the test's, stored back on request.
struct TFormFixture {
  // Declared before the form, so it is destroyed after it. The form holds a pointer to this
  // processor and must not outlive it.
  TProcessor processor;
  TfmProcessor form;
  TProcessorPage& page() { return *form.tabProcessor; }
  void Show() {
    form.SetProcessor(&processor);
    form.show();
  }
  // Writes the controls into the processor and returns a copy. Later changes to the form do not
  // touch a copy taken earlier, so a test can compare states before and after a step.
  TProcessor Stored() {
    form.StoreControls();
    return processor;
  }
  ~TFormFixture() { form.SetProcessor(nullptr); }
};

}  // namespace

// The tests work through a form with its page inside, because the status timer, presets and
// storing belong to the form. Each one creates its own fixture, so order and settings start
// afresh.
class ProcessorPageTest : public QObject {
  Q_OBJECT

 private slots:
  void freshProcessorListsEveryProcedureUnticked();
  void tickingARowSwitchesItsPage();
  void cropFieldsFollowRelativeOrFixed();
  void movingARowChangesTheRunningOrder();
  void arrowButtonsKnowTheEnds();
  void oddPrioritiesListEachProcedureOnce();
  void everyKeyOfTheTableHasItsControl();
  void everyKeyReachesItsControlAndBack_data();
  void everyKeyReachesItsControlAndBack();
  void missingKeysLoadTheEditorDefaults();
  void rotateStoresAngleAndDerivedFlag_data();
  void rotateStoresAngleAndDerivedFlag();
  void slidersAndSpinEditsMirrorEachOther();
  void resetReturnsSlidersToNeutral();
  void presetSizeFillsWidthAndHeight();
  void captionLinesSurviveTheCommaForm_data();
  void captionLinesSurviveTheCommaForm();
  void unknownChoicesAreKept();
};

// Fixes the starting point the other tests count on: rows and pages in the same order, nothing
// ticked and the contents of each page disabled.
void ProcessorPageTest::freshProcessorListsEveryProcedureUnticked() {
  TFormFixture f;
  f.Show();
  QCOMPARE(Rows(f.page()), TableCaptions);
  for (int i = 0; i < 10; ++i) {
    QCOMPARE(f.page().lstProcs->item(i)->checkState(), Qt::Unchecked);
    QVERIFY(!f.page().Pages[std::size_t(i)]->Content()->isEnabled());
    QCOMPARE(f.page().Pages[std::size_t(i)]->Caption(), TableCaptions[i]);
  }
  QCOMPARE(f.page().FindProcedurePage("Crop"), f.page().Pages[7]);
  // The lookup distinguishes capitals and answers an unknown caption with null, so a caller has to
  // be sure of the spelling or check the result.
  QCOMPARE(f.page().FindProcedurePage("crop"), nullptr);
}

// The tick in the list, the use box on the page and the page's enabled contents are three views of
// one state. The test changes it from the list and by calling SetProcedureEnabled, and expects the
// others to follow.
void ProcessorPageTest::tickingARowSwitchesItsPage() {
  TFormFixture f;
  f.Show();
  QListWidgetItem* crop = f.page().lstProcs->item(7);
  crop->setCheckState(Qt::Checked);
  TParamPage* page = f.page().Pages[7];
  QCOMPARE(f.page().PageProcessor->currentWidget(), page);
  QVERIFY(page->Content()->isEnabled());
  QVERIFY(page->UseBox()->isChecked());
  QVERIFY(f.Stored().Procs.FindByName("Crop")->Enabled);

  // By name or by caption, the page, use box and row follow.
  f.page().SetProcedureEnabled("Crop", false);
  QCOMPARE(crop->checkState(), Qt::Unchecked);
  QVERIFY(!page->Content()->isEnabled());
  // "Filter&Effects" is the caption; the procedure's name is "Filter". The call has to recognise
  // both kinds of text.
  f.page().SetProcedureEnabled("Filter&Effects", true);
  QCOMPARE(f.page().lstProcs->item(9)->checkState(), Qt::Checked);
  QVERIFY(f.page().Pages[9]->Content()->isEnabled());
  f.page().SetProcedureEnabled("", true);  // nothing happens
  QVERIFY(!f.Stored().Procs.FindByName("Crop")->Enabled);
}

// Crop has two sets of fields, and only the set belonging to the chosen way may be edited. While
// the procedure is unticked both sets stay disabled, whichever way is chosen.
void ProcessorPageTest::cropFieldsFollowRelativeOrFixed() {
  TFormFixture f;
  f.Show();
  TParamPage& crop = *f.page().Pages[7];
  auto enabled = [&](const char* name) { return Find<QSpinBox>(crop, name)->isEnabled(); };
  f.page().lstProcs->item(7)->setCheckState(Qt::Checked);
  // The fields are switched by the form's status timer, so the handler is called after each change
  // instead of waiting for a tick.
  f.form.tmrControlStatusTimer();
  QVERIFY(enabled("seCropWidth") && enabled("seCropHeight") && enabled("seCropXOffset") &&
          enabled("seCropYOffset"));
  QVERIFY(!enabled("seCropX1") && !enabled("seCropY1") && !enabled("seCropX2") &&
          !enabled("seCropY2"));
  Find<QRadioButton>(crop, "rbCropRelative")->setChecked(true);
  f.form.tmrControlStatusTimer();
  QVERIFY(enabled("seCropX1") && enabled("seCropY1") && enabled("seCropX2") && enabled("seCropY2"));
  QVERIFY(!enabled("seCropWidth") && !enabled("seCropYOffset"));
  f.page().lstProcs->item(7)->setCheckState(Qt::Unchecked);
  f.form.tmrControlStatusTimer();
  QVERIFY(!enabled("seCropX1") && !enabled("seCropWidth"));
}

// Moves Crop from place 7 to the top and one step down again, and checks that selection, tick,
// visible page and stored priorities move along with it.
void ProcessorPageTest::movingARowChangesTheRunningOrder() {
  TFormFixture f;
  f.Show();
  f.page().lstProcs->setCurrentRow(7);
  f.page().lstProcs->item(7)->setCheckState(Qt::Checked);
  for (int i = 0; i < 9; ++i) {  // one press too many at the top
    // The status pass must come before each press, since click() does nothing on a disabled
    // button. Seven presses take Crop from row 7 to row 0; then the pass disables the button and
    // the remaining presses change nothing.
    f.form.tmrControlStatusTimer();
    f.page().btnPriorityUp->click();
  }
  QCOMPARE(f.page().lstProcs->currentRow(), 0);
  QCOMPARE(f.page().lstProcs->item(0)->text(), QString("Crop"));
  QCOMPARE(f.page().lstProcs->item(0)->checkState(), Qt::Checked);
  // The page on view is still Pages[7], because pages keep their numbers while rows move.
  QCOMPARE(f.page().PageProcessor->currentWidget(), f.page().Pages[7]);
  const TProcessor stored = f.Stored();
  QCOMPARE(stored.Procs.FindByName("Crop")->Priority, 0);
  // The seven procedures that stood above Crop each move down one place, so Rotate goes from 0 to
  // 1. Shadow was below Crop and keeps its 8.
  for (const char* name : {"Rotate", "BC", "Color", "Text", "WaterMark", "Resize", "Canvas"})
    QCOMPARE(stored.Procs.FindByName(name)->Priority,
             TProcessor().Procs.FindByName(name)->Priority + 1);
  QCOMPARE(stored.Procs.FindByName("Shadow")->Priority, 8);

  f.form.tmrControlStatusTimer();
  f.page().btnPriorityDown->click();
  QCOMPARE(f.page().lstProcs->item(1)->text(), QString("Crop"));
  // Crop and Rotate have simply changed places; one press moves a row past one neighbour.
  QCOMPARE(f.Stored().Procs.FindByName("Rotate")->Priority, 0);
  QCOMPARE(f.Stored().Procs.FindByName("Crop")->Priority, 1);
}

void ProcessorPageTest::arrowButtonsKnowTheEnds() {
  TFormFixture f;
  f.Show();
  QListWidget& list = *f.page().lstProcs;
  // The first and last rows lose one button each, a middle row has both, and -1 stands for no
  // current row, where neither may be used.
  const struct {
    int Row;
    bool Up, Down;
  } cases[] = {{0, false, true}, {4, true, true}, {9, true, false}, {-1, false, false}};
  for (const auto& c : cases) {
    list.setCurrentRow(c.Row);
    if (c.Row < 0) list.setCurrentItem(nullptr);
    f.form.tmrControlStatusTimer();
    QCOMPARE(f.page().btnPriorityUp->isEnabled(), c.Up);
    QCOMPARE(f.page().btnPriorityDown->isEnabled(), c.Down);
  }
}

// Priorities from outside may repeat, leave gaps or be negative. They serve only for sorting, so
// each procedure still gets exactly one row.
void ProcessorPageTest::oddPrioritiesListEachProcedureOnce() {
  TFormFixture f;
  // Sorted, these give -5 for Adjust Color, then 0 twice, 1, 3 twice, 7, 9 twice and 42 for Text.
  // Equal priorities keep the order of the table, so Watermark comes before Resize Image and
  // Rotate&Flip before Brightness&Contrast.
  const int priorities[] = {3, 3, -5, 42, 0, 0, 9, 9, 1, 7};
  for (std::size_t i = 0; i < 10; ++i) f.processor.Procs.Items[i].Priority = priorities[i];
  f.Show();
  QCOMPARE(Rows(f.page()),
           (QStringList{"Adjust Color", "Watermark", "Resize Image", "Shadow", "Rotate&Flip",
                        "Brightness&Contrast", "Filter&Effects", "Resize Canvas", "Crop", "Text"}));
  // OK gives them the places 0 to 9 of the list.
  const TProcessor stored = f.Stored();
  for (int row = 0; row < 10; ++row)
    QCOMPARE(stored.Procs.FindByCaption(Rows(f.page())[row].toStdString())->Priority, row);
}

// Guards against a key being added to the engine's table without a control, or a control being
// bound to a key the table does not have.
void ProcessorPageTest::everyKeyOfTheTableHasItsControl() {
  TProcessorPage page;
  for (const TParamPage* paramPage : page.Pages) {
    std::vector<std::string> declared;
    for (const TParamKey* key : ProcedureSection(paramPage->ProcName()).Keys)
      declared.emplace_back(key->Name);
    // Every key once; the order of writing is the page's (Resize writes Filter third).
    std::vector<std::string> bound = paramPage->BoundKeys();
    // Both lists are sorted because only their contents count here. A key bound twice still fails,
    // since the lists then differ in length.
    std::ranges::sort(bound);
    std::ranges::sort(declared);
    QCOMPARE(bound, declared);
  }
}

// The pairs stand in the order the page writes them, because the test compares order as well as
// values. A new key has to be added at its proper place in its row.
void ProcessorPageTest::everyKeyReachesItsControlAndBack_data() {
  QTest::addColumn<QString>("proc");
  QTest::addColumn<QStringList>("pairs");  // key=value, in storing order
  // Rotate and Angle have to agree: the page derives the flag from the angle, so Angle=180 with
  // Rotate=False would not come back unchanged.
  QTest::newRow("Rotate") << "Rotate"
                          << QStringList{"HFlip=True", "VFlip=True", "Rotate=True", "Angle=180"};
  // Each value differs from what the editor shows for a missing key, for example Width 800 against
  // 1024 and KeepRatio False against True. A control that ignored its key would be found out.
  QTest::newRow("Resize") << "Resize"
                          << QStringList{"Width=800",       "Height=600",    "Filter=11",
                                         "KeepRatio=False", "AutoCrop=True", "FastDecode=True"};
  QTest::newRow("BC") << "BC"
                      << QStringList{"Brightness=20", "Contrast=-15", "AutoContrast=True",
                                     "AutoLevel=True"};
  QTest::newRow("Color") << "Color"
                         << QStringList{"Red=1",  "Green=-2",     "Blue=3",      "Gamma=25",
                                        "Hue=-4", "Saturation=5", "Lightness=-6"};
  QTest::newRow("Filter") << "Filter"
                          << QStringList{"Blur=37",       "Sharpen=12",   "Grayscale=True",
                                         "Negative=True", "BumpMap=True", "BumpCol=255",
                                         "Emboss=True",   "Mosaic=True",  "MosaicSize=17"};
  // Negative and very large numbers are included to show that the spin boxes do not cut them to a
  // narrower range. The fixed fields are stored even though Relative=True leaves them disabled.
  QTest::newRow("Crop") << "Crop" << QStringList{"Relative=True", "X1=1",      "Y1=2",
                                                 "X2=3",          "Y2=4",      "Width=-5",
                                                 "Height=600000", "XOffset=7", "YOffset=-8"};
  QTest::newRow("Canvas") << "Canvas"
                          << QStringList{"Relative=False", "Width=10", "Height=-20", "Unit=Percent",
                                         "Color=65280"};
  QTest::newRow("WaterMark") << "WaterMark"
                             << QStringList{"ImageFile=/photos/logo mark.png",
                                            "Shadow=True",
                                            "Opacity=40",
                                            "XOffset=10",
                                            "YOffset=-20",
                                            "Position=Bottom Right"};
  QTest::newRow("Shadow") << "Shadow"
                          << QStringList{"Radius=7", "XOffset=-3", "YOffset=4", "BckCol=0",
                                         "ShadowCol=8421504"};
  // Top and Left are not free choices: with Position=Top Left the sample object lands at the
  // offsets, so YOffset=-6 gives Top=-6 and XOffset=5 gives Left=5.
  QTest::newRow("Text") << "Text"
                        << QStringList{"XOffset=5",
                                       "YOffset=-6",
                                       "Text=\"Hello World\",Second",
                                       "Alignment=1",
                                       "FontName=DejaVu Serif",
                                       "FontColor=255",
                                       "FontSize=-24",
                                       "Opacity=55",
                                       "Shadow=False",
                                       "AntiAlias=False",
                                       "Position=Top Left",
                                       "Top=-6",  // where the sample places the object
                                       "Left=5",
                                       "Width=200",
                                       "Height=40"};
}

// Sends a set of parameters through a preset file into the controls and collects them in an empty
// processor.
void ProcessorPageTest::everyKeyReachesItsControlAndBack() {
  QFETCH(QString, proc);
  QFETCH(QStringList, pairs);
  // The cases name every key of the table.
  QStringList declared, named;
  for (const TParamKey* key : ProcedureSection(proc.toStdString()).Keys)
    declared << QString::fromUtf8(key->Name.data(), key->Name.size());
  for (const QString& pair : pairs) named << pair.section('=', 0, 0);
  named.sort();
  declared.sort();
  // Makes the row itself complete: a key in the table that the row does not name fails here,
  // before any control is looked at.
  QCOMPARE(named, declared);
  test::TTempDir temp;
  // Through a preset file, as a user's recipe comes in.
  TProcessor saved;
  TImageProc& item = *saved.Procs.FindByName(proc.toStdString());
  item.Enabled = true;
  for (const QString& pair : pairs)
    item.Params.SetStr(pair.section('=', 0, 0).toStdString(), pair.section('=', 1).toStdString());
  saved.SavePreset(temp / "recipe.bps");

  TFormFixture f;
  f.Show();
  QVERIFY(f.form.LoadPresetFile(QString::fromStdString((temp / "recipe.bps").string())));
  const TParamPage* page = f.page().FindProcedurePage(QString::fromStdString(item.Caption));
  QVERIFY(page->Content()->isEnabled());
  TProcessor stored;
  // Points the form at an empty processor before storing, so everything found there came from the
  // controls and not from the preset's own copy of the parameters.
  f.form.SetProcessor(&stored);
  f.form.StoreControls();
  // The form must let go of the local processor, which is destroyed before the fixture is.
  f.form.SetProcessor(&f.processor);
  const TImageProc& back = *stored.Procs.FindByName(proc.toStdString());
  QVERIFY(back.Enabled);
  QCOMPARE(back.Params, item.Params);  // same keys, same order, same texts
}

// Nothing was set beforehand, so what is stored shows the value each control takes when its key is
// absent.
void ProcessorPageTest::missingKeysLoadTheEditorDefaults() {
  TFormFixture f;
  f.Show();
  const TProcessor stored = f.Stored();
  // Turns a procedure's parameters into "name=value" texts in their stored order, so one list
  // comparison covers names, values and order.
  auto params = [&](const char* proc) {
    QStringList pairs;
    const TEffParams& set = stored.Procs.FindByName(proc)->Params;
    for (int i = 0; i < set.Count(); ++i)
      pairs << QString::fromStdString(set.GetItem(i).Name + "=" + set.GetItem(i).Value);
    return pairs;
  };
  QCOMPARE(params("Rotate"),
           (QStringList{"HFlip=False", "VFlip=False", "Rotate=False", "Angle=0"}));
  QCOMPARE(params("Resize"), (QStringList{"Width=1024", "Height=768", "Filter=5", "KeepRatio=True",
                                          "AutoCrop=False", "FastDecode=False"}));
  // Gamma is the exception among the zeros: it is kept in tenths, so 10 means 1.0, the value that
  // changes nothing.
  QCOMPARE(params("Color"), (QStringList{"Red=0", "Green=0", "Blue=0", "Gamma=10", "Hue=0",
                                         "Saturation=0", "Lightness=0"}));
  QCOMPARE(params("Filter"),
           (QStringList{"Blur=0", "Sharpen=0", "Grayscale=False", "Negative=False", "BumpMap=False",
                        "BumpCol=16777215", "Emboss=False", "Mosaic=False", "MosaicSize=5"}));
  QCOMPARE(params("Canvas"),
           (QStringList{"Relative=True", "Width=0", "Height=0", "Unit=Pixel", "Color=16777215"}));
  QCOMPARE(params("WaterMark"), (QStringList{"ImageFile=", "Shadow=False", "Opacity=100",
                                             "XOffset=0", "YOffset=0", "Position=Center"}));
  QCOMPARE(params("Shadow"),
           (QStringList{"Radius=2", "XOffset=2", "YOffset=2", "BckCol=16777215", "ShadowCol=0"}));
  // The sample places its 300 x 30 object in the middle of its own area.
  const QWidget* sample = f.form.findChild<QWidget*>("imgSampleText");
  // The position depends on how large the layout makes the sample, so it is worked out from the
  // widget. The division drops a remainder: an area 101 high gives Top=35.
  QCOMPARE(
      params("Text"),
      (QStringList{"XOffset=0", "YOffset=0", "Text=", "Alignment=2", "FontName=Tahoma",
                   "FontColor=0", "FontSize=16", "Opacity=100", "Shadow=True", "AntiAlias=True",
                   "Position=Center", QString("Top=%1").arg((sample->height() - 30) / 2),
                   QString("Left=%1").arg((sample->width() - 300) / 2), "Width=300", "Height=30"}));
  QCOMPARE(params("Crop").first(), QString("Relative=False"));
}

void ProcessorPageTest::rotateStoresAngleAndDerivedFlag_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("angle");
  QTest::addColumn<bool>("rotate");
  QTest::newRow("left") << "rbRotate270"
                        << "270" << true;
  QTest::newRow("right") << "rbRotate90"
                         << "90" << true;
  QTest::newRow("half turn") << "rbRotate180"
                             << "180" << true;
  QTest::newRow("none") << "rbRotate0"
                        << "0" << false;
}

// Starts from a stored angle of 90, so that every choice except the one to the right has to
// replace an existing value.
void ProcessorPageTest::rotateStoresAngleAndDerivedFlag() {
  QFETCH(QString, button);
  QFETCH(QString, angle);
  QFETCH(bool, rotate);
  TFormFixture f;
  f.processor.Procs.SetParamStr("Rotate", "Angle", "90");
  f.Show();
  f.page().Pages[0]->findChild<QRadioButton*>(button)->setChecked(true);
  const TProcessor stored = f.Stored();
  QCOMPARE(stored.Procs.GetParamStr("Rotate", "Angle", "?"), angle.toStdString());
  // The flag has no control of its own; it is true for any of the three turns and false for angle
  // 0. The fallback is the opposite of the expected value, so a missing flag fails.
  QCOMPARE(stored.Procs.GetParamBool("Rotate", "Rotate", !rotate), rotate);
}

// Slider and spin edit show one value. For Gamma and Blur the slider counts tenths: a stored 7
// appears as 0.7, and 2.5 in the edit puts the slider at 25.
void ProcessorPageTest::slidersAndSpinEditsMirrorEachOther() {
  TFormFixture f;
  f.processor.Procs.SetParamStr("Color", "Gamma", "7");
  f.Show();
  const TParamPage& color = *f.page().Pages[2];
  QCOMPARE(Find<QDoubleSpinBox>(color, "seGamma")->value(), 0.7);
  Find<QDoubleSpinBox>(color, "seGamma")->setValue(2.5);
  QCOMPARE(Find<QSlider>(color, "tbGamma")->value(), 25);
  Find<QSlider>(color, "tbGamma")->setValue(0);  // clamps to 1
  QCOMPARE(Find<QDoubleSpinBox>(color, "seGamma")->value(), 0.1);
  Find<QSlider>(color, "tbHue")->setValue(-40);
  QCOMPARE(Find<QSpinBox>(color, "JvSpinEdit3")->value(), -40);
  Find<QSpinBox>(color, "JvSpinEdit4")->setValue(33);
  QCOMPARE(Find<QSlider>(color, "tbRed")->value(), 33);

  const TParamPage& filter = *f.page().Pages[9];
  Find<QDoubleSpinBox>(filter, "seBlur")->setValue(3.7);
  QCOMPARE(Find<QSlider>(filter, "tbBlur")->value(), 37);
  Find<QSlider>(filter, "tbSharpen")->setValue(60);
  QCOMPARE(Find<QSpinBox>(filter, "JvSpinEdit9")->value(), 60);
  QCOMPARE(Find<QSpinBox>(filter, "seMosaicSize")->value(), 5);
  const TProcessor stored = f.Stored();
  // The last slider move was clamped to 1, and that is what gets stored, not the 0 that was asked
  // for.
  QCOMPARE(stored.Procs.GetParamInt("Color", "Gamma", 0), 1);
  QCOMPARE(stored.Procs.GetParamInt("Filter", "Blur", 0), 37);
  QCOMPARE(stored.Procs.GetParamInt("Filter", "MosaicSize", 0), 5);
}

// Moves the sliders away from neutral, presses the reset button of each page and checks the stored
// values as well as the edits.
void ProcessorPageTest::resetReturnsSlidersToNeutral() {
  TFormFixture f;
  for (const char* key : {"Red", "Green", "Blue", "Hue", "Saturation", "Lightness"})
    f.processor.Procs.SetParamStr("Color", key, "50");
  f.processor.Procs.SetParamStr("Color", "Gamma", "30");
  f.processor.Procs.SetParamStr("BC", "Brightness", "-70");
  // Both procedures have to be enabled: the contents of an unticked page are disabled, and click()
  // on a disabled button has no effect.
  f.processor.Procs.FindByName("Color")->Enabled = true;
  f.processor.Procs.FindByName("BC")->Enabled = true;
  f.Show();
  Find<QPushButton>(*f.page().Pages[2], "Button3")->click();
  Find<QPushButton>(*f.page().Pages[1], "Button9")->click();
  const TProcessor stored = f.Stored();
  for (const char* key : {"Red", "Green", "Blue", "Hue", "Saturation", "Lightness"})
    QCOMPARE(stored.Procs.GetParamInt("Color", key, 99), 0);
  QCOMPARE(stored.Procs.GetParamInt("Color", "Gamma", 0), 10);
  QCOMPARE(Find<QDoubleSpinBox>(*f.page().Pages[2], "seGamma")->value(), 1.0);
  QCOMPARE(stored.Procs.GetParamInt("BC", "Brightness", 99), 0);
  QCOMPARE(Find<QSpinBox>(*f.page().Pages[1], "JvSpinEdit1")->value(), 0);
}

void ProcessorPageTest::presetSizeFillsWidthAndHeight() {
  TFormFixture f;
  f.Show();
  const TParamPage& resize = *f.page().Pages[5];
  auto* sizes = Find<QComboBox>(resize, "cbbResizeResPreset");
  QCOMPARE(sizes->count(), 11);
  QCOMPARE(sizes->currentText(), QString("<Preset Size>"));
  const int index = sizes->findText("800x600");
  // Changing the index from code does not send activated, which Qt keeps for choices made by the
  // user, so the test sends it itself.
  emit sizes->activated(index);
  QCOMPARE(Find<QSpinBox>(resize, "seResizeW")->value(), 800);
  QCOMPARE(Find<QSpinBox>(resize, "seResizeH")->value(), 600);
  // The box is back on its heading, so it acts as a menu for filling the two edits and does not
  // claim a size that may be edited afterwards.
  QCOMPARE(sizes->currentText(), QString("<Preset Size>"));
}

// The lines are stored as one text with commas between them. A line containing a blank, comma or
// quote is put in quotes, and quotes inside it are doubled: say "hi" turns into "say ""hi""".
void ProcessorPageTest::captionLinesSurviveTheCommaForm_data() {
  QTest::addColumn<QString>("memo");
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("shownAgain");
  QTest::newRow("two lines") << "Hello World\nSecond"
                             << "\"Hello World\",Second"
                             << "Hello World\nSecond";
  // A line break at the very end starts no further line, so it is lost on the way and the text
  // comes back without it.
  QTest::newRow("final line break") << "One\n"
                                    << "One"
                                    << "One";
  QTest::newRow("quotes and commas") << "say \"hi\", then go"
                                     << "\"say \"\"hi\"\", then go\""
                                     << "say \"hi\", then go";
  // An empty line in the middle does count and leaves two commas in a row, which must be read back
  // as three lines.
  QTest::newRow("empty line between") << "a\n\nb"
                                      << "a,,b"
                                      << "a\n\nb";
  QTest::newRow("empty") << ""
                         << ""
                         << "";
}

void ProcessorPageTest::captionLinesSurviveTheCommaForm() {
  QFETCH(QString, memo);
  QFETCH(QString, stored);
  QFETCH(QString, shownAgain);
  test::TTempDir temp;
  TFormFixture f;
  f.Show();
  Find<QTextEdit>(*f.page().Pages[3], "txtText")->setPlainText(memo);
  QVERIFY(f.form.SavePresetFile(QString::fromStdString((temp / "text.bps").string())));
  // Saving has already stored the controls in the fixture's processor, so the comma form can be
  // checked there before the file is read.
  QCOMPARE(f.processor.Procs.GetParamStr("Text", "Text", "?"), stored.toStdString());

  // A second form loads the file, so the text shown can only come from the preset and not from
  // what was typed.
  TFormFixture again;
  again.Show();
  QVERIFY(again.form.LoadPresetFile(QString::fromStdString((temp / "text.bps").string())));
  QCOMPARE(Find<QTextEdit>(*again.page().Pages[3], "txtText")->toPlainText(), shownAgain);
}

// Three settings hold texts that no choice matches exactly; two of them differ from a known one
// only in capitals. The angle and the position are stored back as they came, so opening and
// closing the editor does not lose them.
void ProcessorPageTest::unknownChoicesAreKept() {
  TFormFixture f;
  f.processor.Procs.SetParamStr("Rotate", "Angle", "45");
  f.processor.Procs.SetParamStr("WaterMark", "Position", "center");
  f.processor.Procs.SetParamStr("Canvas", "Unit", "pixel");
  f.Show();
  QVERIFY(!Find<QRadioButton>(*f.page().Pages[0], "rbRotate0")->isChecked());
  QCOMPARE(Find<QComboBox>(*f.page().Pages[4], "cbbImgPos")->currentIndex(), -1);
  // The unit behaves differently: any text other than an exact "Pixel" selects percent here, and
  // storing then writes "Percent" in place of "pixel".
  QVERIFY(Find<QRadioButton>(*f.page().Pages[6], "rbCanvasPercent")->isChecked());
  const TProcessor stored = f.Stored();
  QCOMPARE(stored.Procs.GetParamStr("Rotate", "Angle", ""), std::string("45"));
  // An angle that matches no button does not count as a turn, so the derived flag is false
  // although the angle is kept.
  QVERIFY(!stored.Procs.GetParamBool("Rotate", "Rotate", true));
  QCOMPARE(stored.Procs.GetParamStr("WaterMark", "Position", ""), std::string("center"));
  QCOMPARE(stored.Procs.GetParamStr("Canvas", "Unit", ""), std::string("Percent"));
}

// Supplies main() and the application object for the widgets. The .moc include after it is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ProcessorPageTest)
#include "ProcessorPageTest.moc"
