// The output format options dialog: its six pages against the processor's option sets.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "editor/ConfigFormatForm.h"
#include "engine/ParamTable.h"
#include "widgets/ColorSwatch.h"

using namespace tw;

namespace {

// Gives "Name=Value" entries in the set's stored order, so comparing two lists checks order as
// well as content.
QStringList Pairs(const TEffParams& set) {
  QStringList pairs;
  for (int i = 0; i < set.Count(); ++i)
    pairs << QString::fromStdString(set.GetItem(i).Name + "=" + set.GetItem(i).Value);
  return pairs;
}

}  // namespace

// Each test hands a processor to the dialog with SetProcessor, which fills the controls, and
// clicks Button1 to write them back or Button2 to drop them. The sets are then compared as text.
class ConfigFormatFormTest : public QObject {
  Q_OBJECT

 private slots:
  void emptySetsGetTheDefaultsInOrder();
  void everyOptionRoundTrips();
  void mappingsOfTheLists_data();
  void mappingsOfTheLists();
  void valuesTheControlsCannotShowAreKept();
  void qualitySliderAndSpinEditMirror();
  void cancelWritesNothing();
};

void ConfigFormatFormTest::emptySetsGetTheDefaultsInOrder() {
  TProcessor processor;
  TfmConfigFormat dialog;
  QCOMPARE(dialog.windowTitle(), QString("Image Format Configuration"));
  QStringList tabs;
  // The "&" marks a tab's shortcut letter and is removed to compare the plain names.
  for (int i = 0; i < dialog.PageFormat->count(); ++i)
    tabs << dialog.PageFormat->tabText(i).remove('&');
  QCOMPARE(tabs, (QStringList{"JPEG", "GIF", "BMP", "TIF", "PNG", "PCX", "WebP", "AVIF"}));
  dialog.SetProcessor(&processor);
  dialog.show();
  QCOMPARE(dialog.tbJPEGQuality->value(), 80);
  QCOMPARE(dialog.seJpegQuality->value(), 80);
  // All sets are still empty here, so whatever they hold after this click was written by the
  // dialog. Controls that were never touched must write their defaults too.
  dialog.Button1->click();
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QCOMPARE(Pairs(processor.JPEGSettings),
           (QStringList{"Quality=80", "Progressive=False", "Huffman=False", "KeepEXIF=True",
                        "Smooth=0"}));
  QCOMPARE(Pairs(processor.GIFSettings), (QStringList{"ColorBit=8", "Interlaced=False"}));
  QCOMPARE(Pairs(processor.PNGSettings),
           (QStringList{"ColorBit=24", "Compression=7", "Filter=0", "Interlaced=False",
                        "BckCol=16777215", "KeepTransparency=False"}));
  QCOMPARE(Pairs(processor.TIFSettings),
           (QStringList{"Compression=Uncompressed", "JPEGQuality=80", "KeepTransparency=False"}));
  QCOMPARE(Pairs(processor.BMPSettings), (QStringList{"ColorBit=24", "Compression=0"}));
  QCOMPARE(Pairs(processor.PCXSettings), (QStringList{"ColorBit=24", "Compression=0"}));
  QCOMPARE(Pairs(processor.WEBPSettings),
           (QStringList{"Quality=80", "Lossless=False", "Method=4", "KeepTransparency=False"}));
  QCOMPARE(Pairs(processor.AVIFSettings),
           (QStringList{"Quality=60", "Speed=6", "Subsampling=420", "KeepTransparency=False"}));
  // None of the tabs is for this set, and accepting must leave it empty.
  QCOMPARE(processor.JP2KSettings.Count(), 0);
  // Every key the table declares for a set, in its order.
  const std::pair<const TParamSection*, const TEffParams*> sets[] = {
      {&JpegOptions, &processor.JPEGSettings}, {&GifOptions, &processor.GIFSettings},
      {&PngOptions, &processor.PNGSettings},   {&TiffOptions, &processor.TIFSettings},
      {&BmpOptions, &processor.BMPSettings},   {&PcxOptions, &processor.PCXSettings},
      {&WebpOptions, &processor.WEBPSettings}, {&AvifOptions, &processor.AVIFSettings}};
  // Checks the written keys against the parameter table, so a key added to the table but not to
  // the dialog, or written in another order, fails here.
  for (const auto& [section, set] : sets) {
    QStringList declared;
    // The name is passed with its length, so it need not end with a zero.
    for (const TParamKey* key : section->Keys)
      declared << QString::fromUtf8(key->Name.data(), key->Name.size());
    QStringList written;
    // Keeps the part before the first "=": "Quality=80" gives "Quality".
    for (const QString& pair : Pairs(*set)) written << pair.section('=', 0, 0);
    QCOMPARE(written, declared);
  }
}

void ConfigFormatFormTest::everyOptionRoundTrips() {
  TProcessor processor;
  // Pointers to members let the same table fill the processor and later pick matching sets from
  // both objects. The values differ from the defaults checked above, so a control that ignored its
  // loaded value would show up.
  const std::pair<TEffParams TProcessor::*, QStringList> sets[] = {
      {&TProcessor::JPEGSettings,
       {"Quality=1", "Progressive=True", "Huffman=True", "KeepEXIF=False", "Smooth=42"}},
      {&TProcessor::GIFSettings, {"ColorBit=4", "Interlaced=True"}},
      {&TProcessor::PNGSettings,
       {"ColorBit=1", "Compression=9", "Filter=2", "Interlaced=True", "BckCol=255",
        "KeepTransparency=True"}},
      {&TProcessor::TIFSettings, {"Compression=RLE", "JPEGQuality=30", "KeepTransparency=True"}},
      {&TProcessor::BMPSettings, {"ColorBit=8", "Compression=1"}},
      {&TProcessor::PCXSettings, {"ColorBit=1", "Compression=1"}},
      {&TProcessor::WEBPSettings,
       {"Quality=35", "Lossless=True", "Method=6", "KeepTransparency=True"}},
      {&TProcessor::AVIFSettings,
       {"Quality=90", "Speed=0", "Subsampling=444", "KeepTransparency=True"}},
  };
  // The value is everything after the first "=", so it could contain further ones.
  for (const auto& [set, pairs] : sets)
    for (const QString& pair : pairs)
      (processor.*set)
          .SetStr(pair.section('=', 0, 0).toStdString(), pair.section('=', 1).toStdString());
  const TProcessor loaded = processor;
  TfmConfigFormat dialog;
  dialog.SetProcessor(&processor);
  dialog.show();
  QCOMPARE(dialog.seJpegQuality->value(), 1);
  // Empties the processor in place; the dialog's pointer stays valid because the object is the
  // same. What is written next can only come from what the dialog loaded, not from values left in
  // the sets.
  processor = TProcessor();
  dialog.Button1->click();
  for (const auto& [set, pairs] : sets) QCOMPARE(Pairs(processor.*set), Pairs(loaded.*set));
}

void ConfigFormatFormTest::mappingsOfTheLists_data() {
  // Each row names a combo box, the item to choose and the expected result as set name, space,
  // pair. Items keep their trailing spaces because the lookup needs the exact text. Colour counts
  // turn into bits: 16 colours give 4, 256 give 8 and B/W gives 1.
  QTest::addColumn<QString>("list");
  QTest::addColumn<QString>("item");
  QTest::addColumn<QString>("written");
  QTest::newRow("GIF 16") << "cbbGIFColors"
                          << "16  "
                          << "GIFSettings ColorBit=4";
  QTest::newRow("GIF B/W") << "cbbGIFColors"
                           << "B/W"
                           << "GIFSettings ColorBit=1";
  QTest::newRow("BMP 256") << "cbbBMPColors"
                           << "256  "
                           << "BMPSettings ColorBit=8";
  QTest::newRow("BMP 16") << "cbbBMPColors"
                          << "16       "
                          << "BMPSettings ColorBit=4";
  QTest::newRow("PCX B/W") << "cbbPCXColors"
                           << "B/W "
                           << "PCXSettings ColorBit=1";
  QTest::newRow("PNG 256") << "cbbPNGColors"
                           << "256 "
                           << "PNGSettings ColorBit=8";
  QTest::newRow("PNG Paeth") << "cbbPNGFilter"
                             << "Paeth"
                             << "PNGSettings Filter=2";
  QTest::newRow("PCX RLE") << "cbbPCXCompression"
                           << "RLE"
                           << "PCXSettings Compression=1";
  QTest::newRow("AVIF 4:4:4") << "cbbAVIFSubsampling"
                              << "4:4:4"
                              << "AVIFSettings Subsampling=444";
}

void ConfigFormatFormTest::mappingsOfTheLists() {
  QFETCH(QString, list);
  QFETCH(QString, item);
  QFETCH(QString, written);
  TProcessor processor;
  TfmConfigFormat dialog;
  dialog.SetProcessor(&processor);
  dialog.show();
  auto* box = dialog.findChild<QComboBox*>(list);
  // findText gives -1 for an unknown item, which clears the selection; the next check then stops
  // the test before anything is written.
  box->setCurrentIndex(box->findText(item));
  QVERIFY(box->currentIndex() >= 0);
  dialog.Button1->click();
  // Splits at the space: "GIFSettings ColorBit=4" gives the set "GIFSettings" here and the pair
  // "ColorBit=4" below.
  const QString setName = written.section(' ', 0, 0);
  // Any name not listed falls through to the PNG set, so a data row for another set needs its own
  // branch here.
  const TEffParams& set = setName == "GIFSettings"    ? processor.GIFSettings
                          : setName == "BMPSettings"  ? processor.BMPSettings
                          : setName == "PCXSettings"  ? processor.PCXSettings
                          : setName == "AVIFSettings" ? processor.AVIFSettings
                                                      : processor.PNGSettings;
  // Only the one pair is required; on failure the whole set is printed.
  QVERIFY2(Pairs(set).contains(written.section(' ', 1)), qPrintable(Pairs(set).join(' ')));
}

// Covers two outcomes. Where the control can show nothing selected, the loaded text survives;
// where it must show some value, that value is written instead.
void ConfigFormatFormTest::valuesTheControlsCannotShowAreKept() {
  TProcessor processor;
  processor.PNGSettings.SetStr("ColorBit", "16");
  processor.TIFSettings.SetStr("Compression", "lzw");
  processor.TIFSettings.SetStr("JPEGQuality", "85");
  processor.BMPSettings.SetStr("ColorBit", "2");
  TfmConfigFormat dialog;
  dialog.SetProcessor(&processor);
  dialog.show();
  // No list entry stands for 16 bits, so nothing is selected, and the set still holds "16" after
  // accepting.
  QCOMPARE(dialog.cbbPNGColors->currentIndex(), -1);
  // This slider works in tens: 85 shows as 8 and is written back as 80, so the last digit is lost.
  QCOMPARE(dialog.tbTIFJPQuality->value(), 8);
  // The lower-case "lzw" checks none of the buttons, and with no choice made the text is kept as
  // it was.
  for (QRadioButton* button : {dialog.cbTIFUncompressed, dialog.cbTIFJPEG, dialog.cbTIFLZW,
                               dialog.cbTIFHuffman, dialog.cbTIFRLE})
    QVERIFY(!button->isChecked());
  // Unlike the PNG list, this one falls back to an entry: 2 bits shows as 16M, and accepting
  // writes 24.
  QCOMPARE(dialog.cbbBMPColors->currentText(), QString("16M"));
  dialog.Button1->click();
  QCOMPARE(processor.PNGSettings.GetStr("ColorBit", ""), std::string("16"));
  QCOMPARE(processor.TIFSettings.GetStr("Compression", ""), std::string("lzw"));
  QCOMPARE(processor.TIFSettings.GetStr("JPEGQuality", ""), std::string("80"));
  QCOMPARE(processor.BMPSettings.GetStr("ColorBit", ""), std::string("24"));
}

void ConfigFormatFormTest::qualitySliderAndSpinEditMirror() {
  TProcessor processor;
  TfmConfigFormat dialog;
  dialog.SetProcessor(&processor);
  dialog.show();
  // Each control is set once and the other read back, so the link is checked in both directions.
  // The last change, 95, is the one that must be saved.
  dialog.tbJPEGQuality->setValue(33);
  QCOMPARE(dialog.seJpegQuality->value(), 33);
  dialog.seJpegQuality->setValue(95);
  QCOMPARE(dialog.tbJPEGQuality->value(), 95);
  QCOMPARE(dialog.tbJPEGQuality->tickInterval(), 10);
  dialog.Button1->click();
  QCOMPARE(processor.JPEGSettings.GetInt("Quality", 0), 95);
}

void ConfigFormatFormTest::cancelWritesNothing() {
  TProcessor processor;
  // Starts from a value other than the default 80, so defaults written by mistake would be noticed
  // as well.
  processor.JPEGSettings.SetStr("Quality", "50");
  const TProcessor before = processor;
  TfmConfigFormat dialog;
  dialog.SetProcessor(&processor);
  dialog.show();
  // Changes a control on five different pages, so a page that wrote to the processor straight away
  // would be caught by the comparison at the end.
  dialog.tbJPEGQuality->setValue(10);
  dialog.cbGIFInterlaced->setChecked(true);
  dialog.cbTIFJPEG->setChecked(true);
  dialog.shpPNGBckCol->SetColor(0);
  dialog.cbbBMPCompression->setCurrentIndex(1);
  dialog.Button2->click();
  QCOMPARE(dialog.result(), int(QDialog::Rejected));
  // Compares the whole processor with the copy taken before the dialog opened, so sets not touched
  // above are covered too.
  QCOMPARE(processor, before);
}

// Provides a main function that creates the application object, which must exist before any widget
// does.
QTEST_MAIN(ConfigFormatFormTest)
#include "ConfigFormatFormTest.moc"
