// The processor editor's General page, modes, validation, key filters and presets.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>

#include "editor/ConfigFormatForm.h"
#include "editor/PreviewImage.h"
#include "editor/ProcessorForm.h"
#include "editor/ProcessorPage.h"
#include "imageio/ImageLoader.h"
#include "tests/editor/MessageBoxCatcher.h"
#include "tests/support/FakeOpener.h"
#include "tests/support/MetadataFixtures.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestSupport.h"

using namespace tw;
namespace fs = std::filesystem;

namespace {

// Records the addresses the program asks the desktop to open.
QString Plain(QString caption) {
  // The caption arrives by value, so remove() edits a copy and the control keeps its text. Each
  // ampersand goes, which drops the shortcut marker: "&General" compares equal to "General", and
  // so does the same caption with its shortcut on another letter.
  return caption.remove(u'&');
}

}  // namespace

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. The class has no fields, so a test that needs a form, a folder or a
// message box catcher builds its own, and nothing carries over from one test or row to the next.
class ProcessorFormTest : public QObject {
  Q_OBJECT

 private slots:
  void generalControlsStartWithTheirDefaults();
  void validationRefusesMistakesWithItsMessage_data();
  void validationRefusesMistakesWithItsMessage();
  void keyFiltersRefuseCharactersAtTheKey_data();
  void keyFiltersRefuseCharactersAtTheKey();
  void renamePatternKnowsItsIdentifiers_data();
  void renamePatternKnowsItsIdentifiers();
  void outputSettingsRoundTrip_data();
  void outputSettingsRoundTrip();
  void metadataAndDateSettingsRoundTripThroughAPreset_data();
  void metadataAndDateSettingsRoundTripThroughAPreset();
  void metadataAndDateControlsAreEnabledWhereTheyAct();
  void previewShowsThePhotoAsTurnPhotosUprightSays();
  void modesShowTheirControls_data();
  void modesShowTheirControls();
  void helpOpensThePageOfTheMode();
  void configureOpensThePageOfTheOutputFormat_data();
  void configureOpensThePageOfTheOutputFormat();
  void previewButtonTogglesThePanelWidth();
  void presetsSaveAndLoadEverySetting();
  void loadedPresetReplacesTheRunningOrder();
  void unreadablePresetIsAnErrorAndChangesNothing();
};

// Looks at a form that has had no mode, processor or files set, so what it sees comes from
// construction alone.
void ProcessorFormTest::generalControlsStartWithTheirDefaults() {
  TfmProcessor form;
  QCOMPARE(form.windowTitle(), QString("Custom Vessa Settings"));
  QStringList formats;
  for (int i = 0; i < form.cbbOutFormat->count(); ++i) formats << form.cbbOutFormat->itemText(i);
  // The order matters as much as the names, because the index itself is what a processor stores:
  // outputSettingsRoundTrip saves format 5 and expects "PNG (*.png)", the sixth entry here. An
  // entry inserted in the middle would change the meaning of stored numbers.
  QCOMPARE(formats, (QStringList{"Use Original Format", "JPEG (*.jpg)", "GIF (*.gif)",
                                 "BMP (*.bmp)", "TIFF (*.tif)", "PNG (*.png)", "PCX (*.pcx)",
                                 "WebP (*.webp)", "AVIF (*.avif)"}));
  QCOMPARE(form.cbbOutFormat->currentIndex(), 0);
  QVERIFY(form.rbFolderOrigin->isChecked());
  QVERIFY(form.rboutcopy->isChecked());
  QVERIFY(form.cbAskOverwrite->isChecked());
  QVERIFY(!form.cbCreateBox->isChecked());
  QCOMPARE(Plain(form.cbCreateBox->text()), QString("Create a new Custom Vessa for this process"));
  QCOMPARE(Plain(form.cbKeepDate->text()), QString("Keep original created date and time"));
  QCOMPARE(Plain(form.cbAskOverwrite->text()), QString("Ask Before Overwrite"));
  QCOMPARE(Plain(form.cbRename->text()), QString("New Filename"));
  QCOMPARE(Plain(form.cbKeepMetadata->text()), QString("Keep metadata"));
  QCOMPARE(Plain(form.cbStripGPS->text()), QString("Remove GPS position"));
  QCOMPARE(Plain(form.cbAutoOrient->text()), QString("Turn photos upright"));
  QVERIFY(form.cbKeepMetadata->isChecked());
  QVERIFY(!form.cbStripGPS->isChecked());
  QVERIFY(form.cbAutoOrient->isChecked());
  QCOMPARE(form.cbbDateSource->currentText(), QString("File time"));
  QCOMPARE(form.cbbDateSource->itemText(1), QString("Capture time"));
  QCOMPARE(form.grpOutput->title(), QString(" Output "));
  QCOMPARE(Plain(form.PageControl1->tabText(0)), QString("General"));
  QCOMPARE(Plain(form.PageControl1->tabText(1)), QString("Image Processor"));
}

// Each row is one filling of the form plus the single message OK should raise. Modes are passed as
// numbers and cast back by the test: by the row names, 0 is a custom box, 1 a one-off run and 2 a
// box type.
void ProcessorFormTest::validationRefusesMistakesWithItsMessage_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<bool>("createBox");
  QTest::addColumn<QString>("description");
  QTest::addColumn<QString>("subFolder");  // "-" selects "Specific Folder" instead
  QTest::addColumn<QString>("specificFolder");
  QTest::addColumn<QString>("pattern");  // "-" leaves "New Filename" unticked
  QTest::addColumn<QString>("message");  // empty: accepted

  const QString noDescription = "Description should not be empty\nPlease specify a description";
  const QString badFolder = "Folder name is not valid!";
  const QString badPattern =
      "Unrecognized identifier found.\nAllowed identifiers are /F /W /H /d /m /y /h /n /s";
  QTest::newRow("custom box without description") << 0 << false << ""
                                                  << ""
                                                  << ""
                                                  << "-" << noDescription;
  // A description is demanded only where a custom box results: in mode 0, and in mode 1 once the
  // create box is ticked. This row and the next leave it empty and expect acceptance.
  QTest::newRow("box type without description") << 2 << false << ""
                                                << ""
                                                << ""
                                                << "-"
                                                << "";
  QTest::newRow("one-off run without description") << 1 << false << ""
                                                   << ""
                                                   << ""
                                                   << "-"
                                                   << "";
  QTest::newRow("one-off run making a box") << 1 << true << ""
                                            << ""
                                            << ""
                                            << "-" << noDescription;
  QTest::newRow("sub-folders") << 0 << false << "d"
                               << "2006\\small"
                               << ""
                               << "-"
                               << "";
  // One backslash at the end is tolerated, while an empty component in the middle or at the start
  // is refused, as the next two rows show. In the source each backslash is doubled, so
  // "2006\\\\small" is 2006, two backslashes, small.
  QTest::newRow("trailing backslash") << 0 << false << "d"
                                      << "2006\\"
                                      << ""
                                      << "-"
                                      << "";
  QTest::newRow("empty component") << 0 << false << "d"
                                   << "2006\\\\small"
                                   << ""
                                   << "-" << badFolder;
  QTest::newRow("leading backslash") << 0 << false << "d"
                                     << "\\small"
                                     << ""
                                     << "-" << badFolder;
  // The key filter refuses a colon as it is typed, but text put in with setText() never passes
  // through key events. OK therefore has to check the folder name again.
  QTest::newRow("pasted colon") << 0 << false << "d"
                                << "a:b"
                                << ""
                                << "-" << badFolder;
  // The message quotes the folder exactly as entered, so an empty field shows up as two quotes
  // with nothing between them.
  QTest::newRow("empty specific folder")
      << 0 << false << "d"
      << "-"
      << ""
      << "-"
      << "Folder '' that you specify in Specific Folder doesn't exist";
  QTest::newRow("missing specific folder")
      << 0 << false << "d"
      << "-"
      << "/no/such/folder"
      << "-"
      << "Folder '/no/such/folder' that you specify in Specific Folder doesn't exist";
  // TEMP is a marker, not a path: the test puts its own temporary folder in its place, since that
  // folder does not exist yet when the rows are built.
  QTest::newRow("existing specific folder") << 0 << false << "d"
                                            << "-"
                                            << "TEMP"
                                            << "-"
                                            << "";
  QTest::newRow("date pattern") << 0 << false << "d"
                                << ""
                                << ""
                                << "/F_/y/m/d"
                                << "";
  QTest::newRow("size pattern") << 0 << false << "d"
                                << ""
                                << ""
                                << "/F(/Wx/H)"
                                << "";
  // New Filename is ticked here with nothing in the field, and that is accepted. Only a slash left
  // over after the known identifiers makes a pattern wrong.
  QTest::newRow("empty pattern") << 0 << false << "d"
                                 << ""
                                 << ""
                                 << ""
                                 << "";
  // Taking out "/F" leaves "/x", whose slash belongs to no identifier, so the pattern is refused.
  // The next row shows that case counts: "/f" is not "/F".
  QTest::newRow("unknown identifier") << 0 << false << "d"
                                      << ""
                                      << ""
                                      << "/F/x" << badPattern;
  QTest::newRow("lower-case f") << 0 << false << "d"
                                << ""
                                << ""
                                << "/f" << badPattern;
  QTest::newRow("unticked pattern is not checked") << 0 << false << "d"
                                                   << ""
                                                   << ""
                                                   << "-"
                                                   << "";
}

// Fills the form from the row, presses OK once and checks both the boxes raised and the dialog's
// result. An accepted row must raise no box at all, and a refused one exactly the expected text,
// once.
void ProcessorFormTest::validationRefusesMistakesWithItsMessage() {
  QFETCH(int, mode);
  QFETCH(bool, createBox);
  QFETCH(QString, description);
  QFETCH(QString, subFolder);
  QFETCH(QString, specificFolder);
  QFETCH(QString, pattern);
  QFETCH(QString, message);
  test::TTempDir temp;
  if (specificFolder == "TEMP") specificFolder = QString::fromStdString(temp.Path().string());

  TfmProcessor form;
  form.SetMode(TProcessorMode(mode));
  // The create box is offered in every row, so that the one-off run row that ticks it describes a
  // choice the user could make.
  form.SetCreateBoxOffered(true);
  form.cbCreateBox->setChecked(createBox);
  form.txtDescription->setText(description);
  if (subFolder == "-") {
    form.rbFolderSpecific->setChecked(true);
    form.txtOutputFolder->setText(specificFolder);
  } else {
    form.txtOutSubFolder->setText(subFolder);
  }
  // A lone "-" stands for an unticked New Filename. An empty string could not serve as that
  // marker, because a ticked but empty pattern is a case of its own.
  form.cbRename->setChecked(pattern != "-");
  if (pattern != "-") form.txtRename->setText(pattern);
  // Leaves the General page on purpose. Without this step the later check for TabSheet1 would pass
  // even if OK never brought the user back to the field at fault.
  form.PageControl1->setCurrentIndex(1);

  test::TMessageBoxCatcher boxes;
  // The handler is called directly, so the form need not be shown and no event loop has to run.
  form.btnOKClick();
  if (message.isEmpty()) {
    QVERIFY2(boxes.Texts.isEmpty(), qPrintable(boxes.Texts.join('|')));
    QCOMPARE(form.result(), int(QDialog::Accepted));
  } else {
    QCOMPARE(boxes.Texts, QStringList{message});
    // A dialog that has not been finished has result 0, the same value as Rejected, so this shows
    // that OK did not accept the form.
    QCOMPARE(form.result(), 0);
    // The return to the General page is checked for the description and pattern messages only; the
    // two kinds of folder message are left out of it.
    if (message != "Folder name is not valid!" && !message.startsWith("Folder '"))
      QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet1);
  }
}

// Each refused character is typed between "a" and "b", so "ab" in the field shows that just that
// key was dropped and typing went on. An empty message marks a row where everything typed is kept.
void ProcessorFormTest::keyFiltersRefuseCharactersAtTheKey_data() {
  QTest::addColumn<QString>("edit");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("kept");
  QTest::addColumn<QString>("message");

  const QString sub = "A folder name can not contain following characters : / \" * ? : < > |";
  // The list for a specific folder differs from the sub-folder's by the colon alone: a full path
  // may start with a drive, as in "c:d", while a sub-folder name may not hold one.
  const QString specific = "A folder name can not contain following characters : / \" * ? < > |";
  // The slash is missing from this list because rename identifiers begin with it. The "/F_x" row
  // types one to prove it gets through.
  const QString file = "A file name can not contain following characters: \" * ? : < > |";
  for (const char* c : {"\"", "*", "/", ":", "<", ">", "?", "|"})
    QTest::addRow("sub folder %s", c) << "txtOutSubFolder" << QString("a%1b").arg(c) << "ab" << sub;
  QTest::newRow("sub folder backslash") << "txtOutSubFolder"
                                        << "a\\b"
                                        << "a\\b"
                                        << "";
  // Seven characters here against eight for the sub-folder; the colon has its own row below, where
  // it is kept.
  for (const char* c : {"\"", "*", "/", "<", ">", "?", "|"})
    QTest::addRow("specific folder %s", c)
        << "txtOutputFolder" << QString("a%1b").arg(c) << "ab" << specific;
  QTest::newRow("specific folder colon") << "txtOutputFolder"
                                         << "c:d"
                                         << "c:d"
                                         << "";
  for (const char* c : {"\"", "*", ":", "<", ">", "?", "|"})
    QTest::addRow("file name %s", c) << "txtRename" << QString("a%1b").arg(c) << "ab" << file;
  QTest::newRow("file name slash") << "txtRename"
                                   << "/F_x"
                                   << "/F_x"
                                   << "";
}

// Sends real key events to the field, so the filter itself is exercised and not only the final
// text.
void ProcessorFormTest::keyFiltersRefuseCharactersAtTheKey() {
  QFETCH(QString, edit);
  QFETCH(QString, typed);
  QFETCH(QString, kept);
  QFETCH(QString, message);
  TfmProcessor form;
  // Only the edit that belongs to the chosen folder option is enabled, and a disabled edit takes
  // no keys. The radio button is therefore set to suit the field under test.
  form.rbFolderSpecific->setChecked(edit == "txtOutputFolder");
  form.cbRename->setChecked(true);
  // Enabled states are brought up to date by this timer handler. Calling it by hand applies the
  // choices above at once instead of waiting for the next tick.
  form.tmrControlStatusTimer();
  // The row carries the object name of the edit, which lets one test serve all three fields. A
  // misspelt name yields null and stops at the check below.
  auto* field = form.findChild<QLineEdit*>(edit);
  QVERIFY(field);
  test::TMessageBoxCatcher boxes;
  QTest::keyClicks(field, typed);
  QCOMPARE(field->text(), kept);
  // Comparing the whole list also proves that one refused key raises one message, not several.
  QCOMPARE(boxes.Texts, message.isEmpty() ? QStringList{} : QStringList{message});
  if (!message.isEmpty()) QCOMPARE(boxes.Icons.value(0), QMessageBox::NoIcon);
  // Backspace arrives as a key press too, so a filter that refused all but listed characters would
  // break editing. Here "ab" must become "a", and "c:d" must become "c:".
  QTest::keyClick(field, Qt::Key_Backspace);
  QCOMPARE(field->text(), kept.chopped(1));
}

// A pattern is valid when no slash is left after the known identifiers are removed. "pic_/F-/y"
// shrinks to "pic_-" and passes, "/F/" shrinks to "/" and fails, and "/D" is untouched because
// only the small d is known.
void ProcessorFormTest::renamePatternKnowsItsIdentifiers_data() {
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<bool>("valid");
  QTest::newRow("all identifiers") << "/F/W/H/d/m/y/h/n/s" << true;
  QTest::newRow("text around") << "pic_/F-/y" << true;
  QTest::newRow("lone slash") << "/F/" << false;
  QTest::newRow("capital D") << "/D" << false;
  // One pass per identifier: removing "/F" from "//FF" leaves "/F" behind.
  QTest::newRow("nested") << "//FF" << false;
}

void ProcessorFormTest::renamePatternKnowsItsIdentifiers() {
  QFETCH(QString, pattern);
  QFETCH(bool, valid);
  // The check is a static function, so the rules can be tested without building a form.
  QCOMPARE(TfmProcessor::IsValidRenamePattern(pattern), valid);
}

// The start of the stored folder decides which option is shown. With "<SrcFolder>" in front, the
// rest is a sub-folder of the source, possibly empty; without it, the text is a folder of its own.
void ProcessorFormTest::outputSettingsRoundTrip_data() {
  QTest::addColumn<QString>("outFolder");
  QTest::addColumn<bool>("origin");
  QTest::addColumn<QString>("shown");
  QTest::newRow("sub-folder") << "<SrcFolder>thumbs" << true << "thumbs";
  QTest::newRow("source folder") << "<SrcFolder>" << true << "";
  QTest::newRow("specific") << "/tmp" << false << "/tmp";
}

// Takes settings from a processor to the controls and back again. The values are meant to be told
// apart from a fresh processor's, so a control that is not loaded or not stored shows up.
void ProcessorFormTest::outputSettingsRoundTrip() {
  QFETCH(QString, outFolder);
  QFETCH(bool, origin);
  QFETCH(QString, shown);
  TProcessor processor;
  // The quotes inside the description must come back unchanged as well.
  processor.Description = "Web \"small\"";
  processor.SaveFormat = 5;
  processor.OutFolder = outFolder.toStdString();
  processor.RenFilename = "/F_small";
  processor.Rename = true;
  processor.AskOverwrite = false;
  processor.KeepDateTime = false;
  processor.OutputAction = OutputRename;
  processor.DeleteSources = true;

  TfmProcessor form;
  form.SetProcessor(&processor);
  form.show();
  QCOMPARE(form.rbFolderOrigin->isChecked(), origin);
  // Each folder option has its own edit, so the expected text is looked for in the one that
  // belongs to the row's option.
  QCOMPARE((origin ? form.txtOutSubFolder : form.txtOutputFolder)->text(), shown);
  QVERIFY(form.rbOutRename->isChecked());
  QCOMPARE(form.cbbOutFormat->currentText(), QString("PNG (*.png)"));
  const TProcessor before = processor;
  // Wipes the processor while the form still points to it. What the comparisons find afterwards
  // can only have been written by StoreControls from the controls; without the wipe they would
  // pass even if it stored nothing.
  processor = TProcessor();
  form.StoreControls();
  QCOMPARE(processor.OutFolder, before.OutFolder);
  QCOMPARE(processor.Description, before.Description);
  QCOMPARE(processor.SaveFormat, 5);
  QCOMPARE(processor.RenFilename, before.RenFilename);
  QVERIFY(processor.Rename);
  QVERIFY(!processor.AskOverwrite);
  QVERIFY(!processor.KeepDateTime);
  QCOMPARE(processor.OutputAction, OutputRename);
  QVERIFY(processor.DeleteSources);
  // The form works through a pointer to this local processor, so the test takes it back before the
  // end of the function.
  form.SetProcessor(nullptr);
}

// The written column names only the lines a row cares about, not the whole file. Two spellings of
// a switch occur: KeepEXIF is written as True or False, the other switches as 1 or 0.
void ProcessorFormTest::metadataAndDateSettingsRoundTripThroughAPreset_data() {
  QTest::addColumn<bool>("keepMetadata");
  QTest::addColumn<bool>("stripGps");
  QTest::addColumn<bool>("autoOrient");
  QTest::addColumn<int>("dateSource");
  QTest::addColumn<QStringList>("written");  // lines the preset file holds
  QTest::newRow("defaults") << true << false << true << 0
                            << QStringList{"KeepEXIF=True", "StripGPS=0", "AutoOrient=1",
                                           "DateSource=0"};
  QTest::newRow("everything off") << false << false << false << 0
                                  << QStringList{"KeepEXIF=False", "AutoOrient=0"};
  QTest::newRow("no position, capture time")
      << true << true << true << 1 << QStringList{"StripGPS=1", "DateSource=1"};
  QTest::newRow("stored pixels, capture time")
      << true << false << false << 1 << QStringList{"AutoOrient=0", "DateSource=1"};
  // The GPS switch keeps its state while Keep metadata is off, which removes all anyway.
  QTest::newRow("no metadata, GPS ticked before")
      << false << true << true << 1 << QStringList{"KeepEXIF=False", "StripGPS=1"};
}

// Follows four settings from the controls into the processor, from there into the preset file, and
// from the file into a second form. Checking each stage shows at which one a setting gets lost.
void ProcessorFormTest::metadataAndDateSettingsRoundTripThroughAPreset() {
  QFETCH(bool, keepMetadata);
  QFETCH(bool, stripGps);
  QFETCH(bool, autoOrient);
  QFETCH(int, dateSource);
  QFETCH(QStringList, written);
  test::TTempDir temp;
  // Points the program's home folder at the temporary one for the length of the test, so nothing
  // is read from or left in the user's own.
  test::TScopedEnv home("TARNWELL_HOME", temp.Path().string());
  TfmProcessor form;
  form.show();
  form.cbStripGPS->setChecked(stripGps);
  form.cbKeepMetadata->setChecked(keepMetadata);
  form.cbAutoOrient->setChecked(autoOrient);
  form.cbbDateSource->setCurrentIndex(dateSource);
  const QString path = QString::fromStdString((temp.Path() / "meta.bps").string());
  // Saving has to collect the controls first: the test never calls StoreControls, yet the
  // processor below already holds the new values.
  QVERIFY(form.SavePresetFile(path));
  const TProcessor& saved = *form.Processor();
  // The fallback is the opposite of the expected value, so a key that was never stored fails the
  // comparison instead of passing by luck.
  QCOMPARE(saved.JPEGSettings.GetBool("KeepEXIF", !keepMetadata), keepMetadata);
  QCOMPARE(saved.StripGPS, stripGps);
  QCOMPARE(saved.AutoOrient, autoOrient);
  QCOMPARE(saved.DateSource, dateSource);
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  // The file is read as raw bytes and split at carriage return plus line feed. A file with bare
  // line feeds would stay one long line, and the search below would find nothing.
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
  for (const QString& line : written) QVERIFY2(lines.contains(line), qPrintable(line));

  // Another editor shows the preset as it was saved.
  TProcessor loaded;
  TfmProcessor other;
  other.SetProcessor(&loaded);
  other.show();
  QVERIFY(other.LoadPresetFile(path));
  // The full comparison also covers settings the row does not mention, so saving and loading must
  // not disturb them either.
  QCOMPARE(loaded, saved);
  QCOMPARE(other.cbKeepMetadata->isChecked(), keepMetadata);
  QCOMPARE(other.cbStripGPS->isChecked(), stripGps);
  QCOMPARE(other.cbAutoOrient->isChecked(), autoOrient);
  QCOMPARE(other.cbbDateSource->currentIndex(), dateSource);
  other.SetProcessor(nullptr);
}

// The date source matters when either the kept date or the new filename uses it, and the GPS
// switch only while metadata is kept. The test switches these conditions one by one.
void ProcessorFormTest::metadataAndDateControlsAreEnabledWhereTheyAct() {
  TfmProcessor form;
  form.show();
  form.cbRename->setChecked(false);
  form.cbKeepDate->setChecked(false);
  form.cbKeepMetadata->setChecked(false);
  // Enabled states follow on a timer, hence the repeated check. The plain check after it relies on
  // the same pass having dealt with the GPS switch too.
  QTRY_VERIFY(!form.cbbDateSource->isEnabled());
  QVERIFY(!form.cbStripGPS->isEnabled());
  form.cbKeepDate->setChecked(true);
  QTRY_VERIFY(form.cbbDateSource->isEnabled());
  // Swaps one reason for the other: the date source must stay enabled with Keep date off as long
  // as New Filename is ticked.
  form.cbKeepDate->setChecked(false);
  form.cbRename->setChecked(true);
  form.cbKeepMetadata->setChecked(true);
  QTRY_VERIFY(form.cbStripGPS->isEnabled());
  QVERIFY(form.cbbDateSource->isEnabled());
}

// A camera photo stored sideways (Orientation 6) previews upright, and as stored once
// Turn photos upright is off.
void ProcessorFormTest::previewShowsThePhotoAsTurnPhotosUprightSays() {
  test::TTempDir temp;
  test::TScopedEnv home("TARNWELL_HOME", temp.Path().string());
  TIOParams io;
  io.Metadata = test::CameraMetadata(6);
  const fs::path photo = temp / "sideways.jpg";
  // The pixels are stored 40 wide and 30 high. Orientation 6 asks for a quarter turn, so the
  // upright picture measures 30 × 40.
  SaveImageFile(test::MakeGradient(40, 30), photo, io);
  TfmProcessor form;
  form.show();
  form.SetFiles({QString::fromStdString(photo.string())});
  // The wait ends at the first moment the preview is not busy, with 20 seconds as the limit.
  // SetFiles must therefore have marked it busy before returning, or the label would be read too
  // early.
  QTRY_VERIFY_WITH_TIMEOUT(!form.IsPreviewBusy(), 20000);
  // Only the start of the label is compared, because more text may follow the size.
  QVERIFY2(form.lblResultSize->text().startsWith(QString("30 × 40 px")),
           qPrintable(form.lblResultSize->text()));
  QVERIFY(form.ImgSrc->Image().height() > form.ImgSrc->Image().width());
  form.cbAutoOrient->setChecked(false);
  // The new state of the switch is brought into the preview by pressing the update button, after
  // which the size must be back to 40 × 30.
  form.btnUpdatePreview->click();
  QTRY_VERIFY_WITH_TIMEOUT(!form.IsPreviewBusy(), 20000);
  QVERIFY2(form.lblResultSize->text().startsWith(QString("40 × 30 px")),
           qPrintable(form.lblResultSize->text()));
  QVERIFY(form.ImgSrc->Image().height() < form.ImgSrc->Image().width());
}

// The create box is shown only when the mode is a one-off run and boxes are offered at all. The
// description follows the need for it, so ticking the create box brings it up. A box type has
// neither a processor page nor presets and preview.
void ProcessorFormTest::modesShowTheirControls_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<bool>("offered");
  QTest::addColumn<bool>("createBox");
  QTest::addColumn<bool>("createBoxShown");
  QTest::addColumn<bool>("descriptionShown");
  QTest::addColumn<bool>("processorShown");
  QTest::addColumn<QString>("okCaption");
  QTest::newRow("custom box") << 0 << true << false << false << true << true << "OK";
  QTest::newRow("one-off run") << 1 << true << false << true << false << true << "Process";
  QTest::newRow("one-off run making a box")
      << 1 << true << true << true << true << true << "Process";
  QTest::newRow("one-off run, no boxes yet")
      << 1 << false << false << false << false << true << "Process";
  QTest::newRow("box type") << 2 << true << false << false << false << false << "OK";
}

// Checks visibility for the row's mode first, then that the enabled states work in that mode as
// well.
void ProcessorFormTest::modesShowTheirControls() {
  QFETCH(int, mode);
  QFETCH(bool, offered);
  QFETCH(bool, createBox);
  QFETCH(bool, createBoxShown);
  QFETCH(bool, descriptionShown);
  QFETCH(bool, processorShown);
  QFETCH(QString, okCaption);
  TfmProcessor form;
  form.SetMode(TProcessorMode(mode));
  form.SetCreateBoxOffered(offered);
  // isVisible() is false for any child of a window that is not shown, so the form has to be shown
  // before the comparisons mean anything.
  form.show();
  form.cbCreateBox->setChecked(createBox);
  form.tmrControlStatusTimer();
  QCOMPARE(form.cbCreateBox->isVisible(), createBoxShown);
  QCOMPARE(form.txtDescription->isVisible(), descriptionShown);
  QCOMPARE(form.lblDesc->isVisible(), descriptionShown);
  QCOMPARE(form.btnLoadPreset->isVisible(), processorShown);
  QCOMPARE(form.btnSavePreset->isVisible(), processorShown);
  QCOMPARE(form.btnPreview->isVisible(), processorShown);
  QCOMPARE(form.PageControl1->isTabVisible(1), processorShown);
  QCOMPARE(form.btnOK->text(), okCaption);
  QCOMPARE(form.PageControl1->currentIndex(), 0);

  // The enabled states follow the choices within 100 ms.
  form.rbFolderSpecific->setChecked(true);
  form.cbRename->setChecked(true);
  // This one waits for the timer; the checks after it look at states that belong to the same
  // update.
  QTRY_VERIFY(form.txtOutputFolder->isEnabled());
  QVERIFY(form.btnBrowseFolder->isEnabled());
  QVERIFY(!form.txtOutSubFolder->isEnabled());
  QVERIFY(form.txtRename->isEnabled());
}

// Clicks the help button in each mode and reads the page's file name from the address handed to
// the desktop.
void ProcessorFormTest::helpOpensThePageOfTheMode() {
  const test::TFakeOpener opener(0);
  TfmProcessor form;
  // Each opener runs as its own process: wait for one before the next, so the log keeps
  // the order of the clicks.
  const auto helpOpens = [&](TProcessorMode mode, std::size_t count) -> QString {
    form.SetMode(mode);
    form.BitBtn1->click();
    // The count is the running total of opened addresses, not the number for this click. On a
    // timeout the lambda returns a marker text, so the comparison outside fails and shows the
    // reason.
    if (!QTest::qWaitFor([&] { return opener.Opened().size() == count; })) return "(not opened)";
    return QFileInfo(QUrl(QString::fromStdString(opener.Opened().back())).toLocalFile()).fileName();
  };
  QCOMPARE(helpOpens(TProcessorMode::CustomBoxSettings, 1), QString("processor.html"));
  QCOMPARE(helpOpens(TProcessorMode::ProcessFiles, 2), QString("processor.html"));
  QCOMPARE(helpOpens(TProcessorMode::BoxTypeSettings, 3), QString("box-settings.html"));
}

// Format 0 keeps the original format and has no page of its own, so it opens the first one. The
// others sit one lower than their index: TIFF is format 4 and page 3.
void ProcessorFormTest::configureOpensThePageOfTheOutputFormat_data() {
  QTest::addColumn<int>("format");
  QTest::addColumn<int>("page");
  QTest::newRow("original format") << 0 << 0;
  QTest::newRow("JPEG") << 1 << 0;
  QTest::newRow("TIFF") << 4 << 3;
  QTest::newRow("PCX") << 6 << 5;
  QTest::newRow("AVIF") << 8 << 7;
}

void ProcessorFormTest::configureOpensThePageOfTheOutputFormat() {
  QFETCH(int, format);
  QFETCH(int, page);
  TfmProcessor form;
  form.show();
  form.cbbOutFormat->setCurrentIndex(format);
  int shownPage = -1;
  // The click further down opens a modal dialog and does not return until it is closed. The work
  // inside the dialog is therefore queued beforehand and runs in the dialog's own event loop. The
  // captured locals are still alive then, because the click has not returned.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TfmConfigFormat*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    shownPage = dialog->PageFormat->currentIndex();
    // The GIF option is set whichever page is on view, so every row also shows that the dialog
    // stores settings of pages other than the current one.
    dialog->cbGIFInterlaced->setChecked(true);
    dialog->Button1->click();
  });
  form.BitBtn2->click();
  QCOMPARE(shownPage, page);
  // The dialog wrote into the editor's processor.
  QVERIFY(form.Processor()->GIFSettings.GetBool("Interlaced", false));
}

// Opening the panel widens the window by exactly 173 and closing it takes the same amount off
// again, so repeated use does not make the window creep.
void ProcessorFormTest::previewButtonTogglesThePanelWidth() {
  TfmProcessor form;
  form.show();
  const int closed = form.width();
  QVERIFY(closed >= 580);
  QVERIFY(!form.TabControl1->isVisible());
  form.btnPreview->click();
  QVERIFY(form.TabControl1->isVisible());
  QCOMPARE(form.width(), closed + 173);
  form.btnPreview->click();
  QVERIFY(!form.TabControl1->isVisible());
  QCOMPARE(form.width(), closed);
}

void ProcessorFormTest::presetsSaveAndLoadEverySetting() {
  test::TTempDir temp;
  test::TScopedEnv home("TARNWELL_HOME", temp.Path().string());
  // The preset folder is derived from the home folder set above, which confirms that the
  // redirection works.
  QCOMPARE(TfmProcessor::PresetFolder(),
           QString::fromStdString((temp.Path() / "presets").string()));

  TfmProcessor form;
  form.show();
  // Comma and quotes are characters a text format is likely to treat specially, so the description
  // has to survive them.
  form.txtDescription->setText("Holiday, \"web\" size");
  form.cbbOutFormat->setCurrentIndex(1);
  form.txtOutSubFolder->setText("web\\small");
  form.cbKeepDate->setChecked(false);
  // In a fresh form row 5 is Resize Image; ticking it brings the procedure list into the preset
  // too.
  form.tabProcessor->lstProcs->item(5)->setCheckState(Qt::Checked);
  const QString path = QString::fromStdString((temp.Path() / "web.bps").string());
  QVERIFY(form.SavePresetFile(path));

  TfmProcessor other;
  other.show();
  QVERIFY(other.LoadPresetFile(path));
  // Both forms use processors of their own here, so equality can only come through the file.
  QCOMPARE(*other.Processor(), *form.Processor());
  QCOMPARE(other.txtDescription->text(), QString("Holiday, \"web\" size"));
  QCOMPARE(other.txtOutSubFolder->text(), QString("web\\small"));
  QCOMPARE(other.tabProcessor->lstProcs->item(5)->checkState(), Qt::Checked);

  // A folder that cannot be written is reported and the dialog goes on.
  test::TMessageBoxCatcher boxes;
  // The folder "no" was never created, so the file cannot be written. Saving must answer false and
  // raise one box, and it must not throw out of the dialog.
  QVERIFY(!form.SavePresetFile(QString::fromStdString((temp.Path() / "no" / "x.bps").string())));
  QCOMPARE(boxes.Texts.size(), 1);
}

// Starts from a preset whose order is the reverse of the usual one and checks that it reaches the
// list and survives OK.
void ProcessorFormTest::loadedPresetReplacesTheRunningOrder() {
  test::TTempDir temp;
  TProcessor saved;
  // Turns the order round within the places 0 to 9: priority 0 becomes 9, 3 becomes 6 and 9
  // becomes 0. The last procedure then heads the list.
  for (TImageProc& proc : saved.Procs.Items) proc.Priority = 9 - proc.Priority;
  saved.Procs.FindByName("Crop")->Enabled = true;
  saved.SavePreset(temp / "reversed.bps");

  TfmProcessor form;
  form.show();
  QVERIFY(form.LoadPresetFile(QString::fromStdString((temp / "reversed.bps").string())));
  QCOMPARE(form.tabProcessor->lstProcs->item(0)->text(), QString("Filter&Effects"));
  QCOMPARE(form.tabProcessor->lstProcs->item(9)->text(), QString("Rotate&Flip"));
  // OK refuses a custom box without a description and the preset has none, so one is entered. It
  // has to come after loading, which replaces the form's settings.
  form.txtDescription->setText("reversed");
  form.btnOKClick();
  QCOMPARE(form.result(), int(QDialog::Accepted));
  // Pairs the procedures by name, so the comparison does not depend on the order in which either
  // processor holds its items.
  for (const TImageProc& proc : form.Processor()->Procs.Items)
    QCOMPARE(proc.Priority, saved.Procs.FindByName(proc.Name)->Priority);
  QVERIFY(form.Processor()->Procs.FindByName("Crop")->Enabled);
}

void ProcessorFormTest::unreadablePresetIsAnErrorAndChangesNothing() {
  test::TTempDir temp;
  // A folder with a preset's name exists but cannot be read as a file, which makes a dependable
  // read error.
  std::filesystem::create_directory(temp / "folder.bps");
  TfmProcessor form;
  form.show();
  // Marks the processor directly, so that a failed load which had reset or half filled it would be
  // noticed at the end.
  form.Processor()->Description = "kept";
  test::TMessageBoxCatcher boxes;
  QVERIFY(!form.LoadPresetFile(QString::fromStdString((temp / "folder.bps").string())));
  QCOMPARE(boxes.Texts.size(), 1);
  QVERIFY2(boxes.Texts[0].contains("folder.bps"), qPrintable(boxes.Texts[0]));
  QCOMPARE(boxes.Icons[0], QMessageBox::Critical);
  QCOMPARE(form.Processor()->Description, std::string("kept"));
}

// Supplies main() with the application object the widgets need and runs the slots. The include of
// the .moc file has to follow, since a class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_MAIN(ProcessorFormTest)
#include "ProcessorFormTest.moc"
