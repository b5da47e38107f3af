/*
 * Runs a settings dialog that edits one TProcessor record. Each show copies the record into the
 * controls, and OK validates them, copies them back and accepts. SetMode and SetProcessor belong
 * before the show, because FormShow reads both. Enabled and visible states are not tied to single
 * signals: tmrControlStatusTimer works them all out from the mode and the check marks, on a 100 ms
 * timer and directly after changes that must show at once. Presets go through the same load and
 * store methods.
 */
#include "editor/ProcessorForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "editor/ConfigFormatForm.h"
#include "editor/ParamPage.h"
#include "editor/PreviewWorker.h"
#include "editor/ProcPreviewForm.h"
#include "editor/ProcessorPage.h"
#include "editor/WatermarkSample.h"
#include "engine/FileNames.h"
#include "engine/ParamTable.h"
#include "platform/AppFolders.h"
#include "platform/Error.h"
#include "widgets/Help.h"

namespace tw {

namespace {

// The size is passed along, so the conversion does not depend on a terminating zero after the
// token.
const QString SrcFolderMarker =
    QString::fromUtf8(SrcFolderToken.data(), qsizetype(SrcFolderToken.size()));

// The dialog grows by this width when the preview panel opens: the panel and the gap
// before it.
constexpr int PreviewPanelWidth = 173;
// Also the spacing of the content row, which leaves 173 - 6 = 167 pixels for the panel itself.
constexpr int PreviewPanelGap = 6;
// Starting width, and the least closed width that SetPreviewOpen will go back to.
constexpr int ClosedClientWidth = 580;
constexpr int ClientHeight = 447;
// Characters refused at the key in the three name edits, and the messages shown then.
struct TKeyFilter {
  // A set of single characters, not a substring: eventFilter looks up one typed character in it.
  QString Rejected;
  QString Message;
};

const TKeyFilter SubFolderFilter{
    QStringLiteral("\"*/:<>?|"),
    QStringLiteral("A folder name can not contain following characters : / \" * ? : < > |")};
// Unlike the sub folder's set, this one lets a colon through, so a drive such as C: can be typed.
const TKeyFilter OutputFolderFilter{
    QStringLiteral("\"*/<>?|"),
    QStringLiteral("A folder name can not contain following characters : / \" * ? < > |")};
// The slash is allowed here because each rename identifier starts with one; ValidateRenamePattern
// deals with stray slashes later.
const TKeyFilter RenameFilter{
    QStringLiteral("\"*:<>?|"),
    QStringLiteral("A file name can not contain following characters: \" * ? : < > |")};

// Case matters: /H and /h are separate entries. IsValidRenamePattern accepts exactly these, so the
// help text and the error message must be kept in line with this list.
const char* const RenameIdentifiers[] = {"/F", "/W", "/H", "/d", "/m", "/y", "/h", "/n", "/s"};

// Blocks until the box is closed, and borrows the title of the window that holds the parent
// widget.
void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, parent->window()->windowTitle(), text, QMessageBox::Ok, parent);
  box.exec();
}

QFont BoldFont(QFont font) {
  font.setBold(true);
  return font;
}

// Sets two roles because a check box draws its caption with WindowText and a tool button with
// ButtonText; both kinds of control use this helper.
QPalette BlueText(QPalette palette) {
  palette.setColor(QPalette::WindowText, Qt::blue);
  palette.setColor(QPalette::ButtonText, Qt::blue);
  return palette;
}

QString HelpOf(const TParamKey& key) {
  return QString::fromUtf8(key.Help.data(), qsizetype(key.Help.size()));
}

}  // namespace

const QString TfmProcessor::RenameHelpText = QStringLiteral(
    "Following identifiers that can be used to form a new filename:\n"
    "/F: Original file name\n/W: Photo width\n/H: Photo height\n/d: Created date of the file\n"
    "/m: Created month of the file\n/y: Created year of the file\n/h: Created hour of the file\n"
    "/n: Created minute of the file\n/s: Created second of the file\n"
    "*Identifier is case sensitive,/H is not the same as /h\n\n"
    "Example if the original filename is 'photo.jpg' and the Output Format that you set is JPEG\n"
    "/F(/Wx/H): If the result width and height is 1024x768 then the new filename is "
    "'photo(1024x768).jpg'\n"
    "/F_Small : The new filename is 'photo_small.jpg'\n"
    "/F_/y/m/d : If the file created on 2006/01/31 then the new filename is "
    "'photo_20060131.jpg'");

// The dialog starts on a record of its own, so processor_ has a target before SetProcessor is
// called. Members are initialised in the order of their declaration, so ownProcessor_ has to be
// declared ahead of processor_.
TfmProcessor::TfmProcessor(QWidget* parent)
    : QDialog(parent),
      ownProcessor_(std::make_unique<TProcessor>()),
      processor_(ownProcessor_.get()) {
  setObjectName(QStringLiteral("fmProcessor"));
  setWindowTitle(QStringLiteral("Custom Vessa Settings"));

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  // Must come before the watermark lines below, which read cbAutoOrient. The page is created
  // without a parent; addTab takes it over.
  TabSheet1 = BuildGeneralPage();
  tabProcessor = new TProcessorPage(this);
  PageControl1->addTab(TabSheet1, QStringLiteral("&General"));
  PageControl1->addTab(tabProcessor, QStringLiteral("&Image Processor"));
  // The Watermark page's sample loads its picture as the batch will: upright or not.
  auto* watermarkSample =
      tabProcessor->findChild<TWatermarkSample*>(QStringLiteral("imgSampleImage"));
  // The toggled signal reports later changes only, so the starting state is passed on by hand
  // first.
  watermarkSample->SetUpright(cbAutoOrient->isChecked());
  connect(cbAutoOrient, &QCheckBox::toggled, watermarkSample, &TWatermarkSample::SetUpright);

  btnPreview = new QPushButton(this);
  btnPreview->setObjectName(QStringLiteral("btnPreview"));
  btnPreview->setToolTip(QStringLiteral("Show or hide the preview"));
  connect(btnPreview, &QPushButton::clicked, this, &TfmProcessor::btnPreviewClick);
  PageControl1->setCornerWidget(btnPreview, Qt::TopRightCorner);

  TabControl1 = new QFrame(this);
  TabControl1->setObjectName(QStringLiteral("TabControl1"));
  TabControl1->setFrameShape(QFrame::StyledPanel);
  TabControl1->setFixedWidth(PreviewPanelWidth - PreviewPanelGap);
  // Hidden explicitly; otherwise showing the dialog would show the panel along with its other
  // children.
  TabControl1->setVisible(false);
  BuildPreviewPanel();
  fmProcPreview = new TfmProcPreview(this);
  // The callback captures this. The dialog owns the worker through previewWorker_, so the worker
  // is destroyed along with the dialog.
  previewWorker_ = std::make_unique<TPreviewWorker>(
      this, [this](const TPreviewOutcome& outcome) { PreviewArrived(outcome); });

  auto* content = new QHBoxLayout;
  content->setSpacing(PreviewPanelGap);
  content->addWidget(PageControl1, 1);
  content->addWidget(TabControl1);
  auto* column = new QVBoxLayout(this);
  column->addLayout(content, 1);
  column->addWidget(BuildButtonRow());

  tmrControlStatus = new QTimer(this);
  // The timer is only set up here. FormShow starts it, and closeEvent and done stop it, so it does
  // not poll while the dialog is hidden.
  tmrControlStatus->setInterval(100);
  connect(tmrControlStatus, &QTimer::timeout, this, &TfmProcessor::tmrControlStatusTimer);

  // Routes the key presses of these three edits through eventFilter, which picks the character set
  // by comparing the edit's pointer.
  for (QLineEdit* edit : {txtOutSubFolder, txtOutputFolder, txtRename})
    edit->installEventFilter(this);

  // The size comes first because SetPreviewOpen works from the current width. The status call then
  // gives the controls their first states, as the timer is not running yet.
  resize(ClosedClientWidth, ClientHeight);
  SetPreviewOpen(false);
  tmrControlStatusTimer();
}

// Defined here rather than in the class because a unique_ptr can delete only a complete type, and
// this file includes the worker's header.
TfmProcessor::~TfmProcessor() = default;

// Creates the General page with its starting values; LoadControls replaces most of them at each
// show. The controls are kept in members, since the load, store, validate and status methods all
// read them.
QWidget* TfmProcessor::BuildGeneralPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheet1"));

  cbCreateBox = new QCheckBox(QStringLiteral("&Create a new Custom Vessa for this process"), page);
  cbCreateBox->setObjectName(QStringLiteral("cbCreateBox"));
  cbCreateBox->setFont(BoldFont(cbCreateBox->font()));
  cbCreateBox->setPalette(BlueText(cbCreateBox->palette()));

  lblDesc = new QLabel(QStringLiteral("&Description"), page);
  lblDesc->setObjectName(QStringLiteral("lblDesc"));
  txtDescription = new QLineEdit(page);
  txtDescription->setObjectName(QStringLiteral("txtDescription"));
  lblDesc->setBuddy(txtDescription);

  grpOutput = new QGroupBox(QStringLiteral(" Output "), page);
  grpOutput->setObjectName(QStringLiteral("grpOutput"));
  rbFolderOrigin = new QRadioButton(QStringLiteral("&Original Folder"), grpOutput);
  rbFolderOrigin->setObjectName(QStringLiteral("rbFolderOrigin"));
  rbFolderOrigin->setChecked(true);
  lblSubFolder = new QLabel(QStringLiteral("S&ub Folder"), grpOutput);
  txtOutSubFolder = new QLineEdit(grpOutput);
  txtOutSubFolder->setObjectName(QStringLiteral("txtOutSubFolder"));
  lblSubFolder->setBuddy(txtOutSubFolder);
  rbFolderSpecific = new QRadioButton(QStringLiteral("Sp&ecific Folder"), grpOutput);
  rbFolderSpecific->setObjectName(QStringLiteral("rbFolderSpecific"));
  txtOutputFolder = new QLineEdit(grpOutput);
  txtOutputFolder->setObjectName(QStringLiteral("txtOutputFolder"));
  btnBrowseFolder = new QPushButton(QStringLiteral("&Browse..."), grpOutput);
  btnBrowseFolder->setObjectName(QStringLiteral("btnBrowseFolder"));
  connect(btnBrowseFolder, &QPushButton::clicked, this, &TfmProcessor::Button5Click);
  // The folder and action radio buttons share one parent, and Qt would treat all four as a single
  // exclusive choice. Two button groups keep the two choices independent.
  auto* folders = new QButtonGroup(grpOutput);
  folders->addButton(rbFolderOrigin);
  folders->addButton(rbFolderSpecific);

  auto* lblFormat = new QLabel(QStringLiteral("Output Forma&t"), grpOutput);
  cbbOutFormat = new QComboBox(grpOutput);
  cbbOutFormat->setObjectName(QStringLiteral("cbbOutFormat"));
  // Filled in table order, since the combo index itself is what the record keeps in SaveFormat.
  // Reordering OutFormats would change the meaning of stored values.
  for (const TOutFormat& format : OutFormats)
    cbbOutFormat->addItem(
        QString::fromUtf8(format.Caption.data(), qsizetype(format.Caption.size())));
  cbbOutFormat->setCurrentIndex(0);
  lblFormat->setBuddy(cbbOutFormat);
  BitBtn2 = new QPushButton(QStringLiteral("Con&figure..."), grpOutput);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  connect(BitBtn2, &QPushButton::clicked, this, &TfmProcessor::btnConfigureClick);

  auto* lblAction = new QLabel(QStringLiteral("Action"), grpOutput);
  // The caption comes from the parameter table's choice for OutputCopy, so the wording is kept in
  // one place; only the shortcut letter is chosen here.
  rboutcopy = new QRadioButton(
      WithMnemonic(ChoiceCaption(GeneralKeys::OutputAction, OutputCopy), u'y'), grpOutput);
  rboutcopy->setObjectName(QStringLiteral("rboutcopy"));
  rboutcopy->setChecked(true);
  rbOutRename = new QRadioButton(
      WithMnemonic(ChoiceCaption(GeneralKeys::OutputAction, OutputRename), u'm'), grpOutput);
  rbOutRename->setObjectName(QStringLiteral("rbOutRename"));
  rbOutRename->setToolTip(QStringLiteral("Remove the source file once the result is written"));
  cbDeleteSources = new QCheckBox(
      QStringLiteral("De&lete originals instead of moving them to the trash"), grpOutput);
  cbDeleteSources->setObjectName(QStringLiteral("cbDeleteSources"));
  cbDeleteSources->setToolTip(HelpOf(GeneralKeys::DeleteSources));
  auto* actions = new QButtonGroup(grpOutput);
  actions->addButton(rboutcopy);
  actions->addButton(rbOutRename);

  cbRename = new QCheckBox(QStringLiteral("&New Filename"), grpOutput);
  cbRename->setObjectName(QStringLiteral("cbRename"));
  txtRename = new QLineEdit(grpOutput);
  txtRename->setObjectName(QStringLiteral("txtRename"));
  SpeedButton1 = new QToolButton(grpOutput);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setText(QStringLiteral("?"));
  SpeedButton1->setToolTip(QStringLiteral("Identifiers of the new filename"));
  SpeedButton1->setFont(BoldFont(SpeedButton1->font()));
  SpeedButton1->setPalette(BlueText(SpeedButton1->palette()));
  SpeedButton1->setFocusPolicy(Qt::StrongFocus);
  connect(SpeedButton1, &QToolButton::clicked, this, &TfmProcessor::SpeedButton1Click);

  lblDateSource = new QLabel(QStringLiteral("Dates from"), grpOutput);
  cbbDateSource = new QComboBox(grpOutput);
  cbbDateSource->setObjectName(QStringLiteral("cbbDateSource"));
  // The order of the choices matters: LoadControls and StoreControls take index 1 as
  // DateSourceCapture and any other index as DateSourceFile.
  for (std::size_t i = 0; i < GeneralKeys::DateSource.Choices.size(); ++i)
    cbbDateSource->addItem(ChoiceCaption(GeneralKeys::DateSource, i));
  cbbDateSource->setToolTip(QStringLiteral(
      "The date of the date identifiers in the new filename and of the kept file date: the "
      "file's time, or the time the photo was taken (when the photo records it)"));
  lblDateSource->setBuddy(cbbDateSource);

  cbKeepDate = new QCheckBox(QStringLiteral("&Keep original created date and time"), grpOutput);
  cbKeepDate->setObjectName(QStringLiteral("cbKeepDate"));
  cbAskOverwrite = new QCheckBox(QStringLiteral("&Ask Before Overwrite"), grpOutput);
  cbAskOverwrite->setObjectName(QStringLiteral("cbAskOverwrite"));
  cbAskOverwrite->setChecked(true);

  cbKeepMetadata = new QCheckBox(QStringLiteral("Keep metadata"), grpOutput);
  cbKeepMetadata->setObjectName(QStringLiteral("cbKeepMetadata"));
  // The setting is kept among the JPEG options, though the box speaks for each output format.
  // LoadControls reads it with the same TReader::Editor, so both agree on the default.
  cbKeepMetadata->setChecked(JpegOptionKeys::KeepEXIF.DefaultBool(TReader::Editor));
  cbKeepMetadata->setToolTip(QStringLiteral(
      "Keep the photo's EXIF, XMP, IPTC and comment in every output format; off removes them "
      "all (the colour profile always stays)"));
  cbStripGPS = new QCheckBox(QStringLiteral("&Remove GPS position"), grpOutput);
  cbStripGPS->setObjectName(QStringLiteral("cbStripGPS"));
  cbStripGPS->setToolTip(HelpOf(GeneralKeys::StripGPS));
  cbAutoOrient = new QCheckBox(QStringLiteral("Turn photos upright"), grpOutput);
  cbAutoOrient->setObjectName(QStringLiteral("cbAutoOrient"));
  cbAutoOrient->setChecked(GeneralKeys::AutoOrient.DefaultBool());
  cbAutoOrient->setToolTip(
      QStringLiteral("Turn each photo (and a watermark) as its EXIF orientation says before the "
                     "procedures run, and record it as upright; off keeps the stored pixels and "
                     "orientation"));

  auto* grid = new QGridLayout(grpOutput);
  // Column 2 takes the spare width; the edits and the format list span it, so they grow with the
  // dialog while labels and buttons keep their size.
  grid->setColumnStretch(2, 1);
  grid->addWidget(rbFolderOrigin, 0, 0);
  grid->addWidget(lblSubFolder, 0, 1, Qt::AlignRight);
  grid->addWidget(txtOutSubFolder, 0, 2, 1, 2);
  grid->addWidget(rbFolderSpecific, 1, 0);
  grid->addWidget(txtOutputFolder, 1, 1, 1, 2);
  grid->addWidget(btnBrowseFolder, 1, 3);
  // Row 2 holds no widget and serves as an 8 pixel gap between the folder and the format settings;
  // row 8 does the same further down.
  grid->setRowMinimumHeight(2, 8);
  grid->addWidget(lblFormat, 3, 0);
  grid->addWidget(cbbOutFormat, 3, 1, 1, 2);
  grid->addWidget(BitBtn2, 3, 3);
  auto* actionRow = new QHBoxLayout;
  actionRow->addWidget(rboutcopy);
  actionRow->addWidget(rbOutRename);
  actionRow->addStretch(1);
  grid->addWidget(lblAction, 4, 0);
  grid->addLayout(actionRow, 4, 1, 1, 3);
  grid->addWidget(cbDeleteSources, 5, 1, 1, 3);
  grid->addWidget(cbRename, 6, 0);
  grid->addWidget(txtRename, 6, 1, 1, 2);
  grid->addWidget(SpeedButton1, 6, 3, Qt::AlignLeft);
  auto* dateRow = new QHBoxLayout;
  dateRow->addWidget(lblDateSource);
  dateRow->addWidget(cbbDateSource);
  dateRow->addStretch(1);
  grid->addLayout(dateRow, 7, 1, 1, 3);
  grid->setRowMinimumHeight(8, 8);
  grid->addWidget(cbKeepDate, 9, 0, 1, 4);
  grid->addWidget(cbAskOverwrite, 10, 0, 1, 4);
  grid->addWidget(cbKeepMetadata, 11, 0);
  grid->addWidget(cbStripGPS, 11, 1, 1, 3);
  grid->addWidget(cbAutoOrient, 12, 0, 1, 4);

  auto* description = new QHBoxLayout;
  description->addWidget(lblDesc);
  description->addWidget(txtDescription, 1);
  auto* column = new QVBoxLayout(page);
  column->addWidget(cbCreateBox);
  column->addLayout(description);
  column->addWidget(grpOutput);
  column->addStretch(1);

  // Listed in reading order. A new control has to be added here too, or it keeps the tab position
  // given by its creation.
  const QWidget* const tabOrder[] = {
      cbCreateBox,     txtDescription,  rbFolderOrigin, txtOutSubFolder, rbFolderSpecific,
      txtOutputFolder, btnBrowseFolder, cbbOutFormat,   BitBtn2,         rboutcopy,
      rbOutRename,     cbDeleteSources, cbRename,       txtRename,       SpeedButton1,
      cbbDateSource,   cbKeepDate,      cbAskOverwrite, cbKeepMetadata,  cbStripGPS,
      cbAutoOrient};
  // Links each control to the one before it: 21 entries make 20 links. setTabOrder takes non-const
  // pointers, hence the casts.
  for (std::size_t i = 1; i < std::size(tabOrder); ++i)
    setTabOrder(const_cast<QWidget*>(tabOrder[i - 1]), const_cast<QWidget*>(tabOrder[i]));
  return page;
}

QWidget* TfmProcessor::BuildButtonRow() {
  auto* row = new QWidget(this);
  auto makeButton = [row](const QString& caption, const char* name) {
    auto* button = new QPushButton(caption, row);
    button->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so a focused one would take the Enter key.
    // Turning this off leaves Enter to OK, the default button.
    button->setAutoDefault(false);
    return button;
  };
  BitBtn1 = makeButton(QStringLiteral("&Help"), "BitBtn1");
  // Must follow the caption: setting a button's text replaces its shortcut with the one from the
  // ampersand.
  BitBtn1->setShortcut(QKeySequence::HelpContents);
  btnLoadPreset = makeButton(QStringLiteral("&Load Preset..."), "btnLoadPreset");
  btnSavePreset = makeButton(QStringLiteral("&Save as Preset..."), "btnSavePreset");
  btnOK = makeButton(QStringLiteral("OK"), "btnOK");
  btnOK->setDefault(true);
  Button2 = makeButton(QStringLiteral("Cancel"), "Button2");
  connect(BitBtn1, &QPushButton::clicked, this, &TfmProcessor::BitBtn1Click);
  connect(btnLoadPreset, &QPushButton::clicked, this, &TfmProcessor::btnLoadPresetClick);
  connect(btnSavePreset, &QPushButton::clicked, this, &TfmProcessor::btnSavePresetClick);
  connect(btnOK, &QPushButton::clicked, this, &TfmProcessor::btnOKClick);
  connect(Button2, &QPushButton::clicked, this, &TfmProcessor::Button2Click);

  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(BitBtn1);
  layout->addSpacing(12);
  layout->addWidget(btnLoadPreset);
  layout->addWidget(btnSavePreset);
  layout->addStretch(1);
  layout->addWidget(btnOK);
  layout->addWidget(Button2);
  return row;
}

// Updates visibility at once, but the caption of OK and the accepting of drops follow the mode
// only in FormShow.
void TfmProcessor::SetMode(TProcessorMode mode) {
  mode_ = mode;
  tmrControlStatusTimer();
}

// Null switches back to the dialog's own record. A record passed in is borrowed and must stay
// alive while the dialog uses it. The controls are not refreshed here; the next show does that.
void TfmProcessor::SetProcessor(TProcessor* processor) {
  processor_ = processor ? processor : ownProcessor_.get();
}

void TfmProcessor::SetCreateBoxOffered(bool offered) {
  createBoxOffered_ = offered;
  // A box that is hidden but still checked would make ValidateControls ask for a description.
  if (!offered) cbCreateBox->setChecked(false);
  tmrControlStatusTimer();
}

void TfmProcessor::SetPreviewOpen(bool open) {
  // Works out the width without the panel, and must do so before setVisible changes what
  // IsPreviewOpen returns. Opening at 700 gives 700 + 173 = 873, and closing gives 873 - 173 = 700
  // again. Asking for the state already in force leaves the width as it is, unless it was below
  // 580.
  const int closedWidth =
      std::max(ClosedClientWidth, width() - (IsPreviewOpen() ? PreviewPanelWidth : 0));
  TabControl1->setVisible(open);
  layout()->activate();  // the minimum size must follow the panel before the resize
  btnPreview->setText(open ? QStringLiteral("<< &Preview") : QStringLiteral("&Preview >>"));
  resize(closedWidth + (open ? PreviewPanelWidth : 0), height());
}

bool TfmProcessor::IsPreviewOpen() const {
  // isHidden tells whether the panel itself was hidden. isVisible would also be false whenever the
  // dialog is not on screen, which would upset the width sum in SetPreviewOpen.
  return !TabControl1->isHidden();
}

void TfmProcessor::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

// Prepares the dialog for its current mode and record. The procedure list is built before
// LoadControls passes the procedures to the same page, an order that LoadPresetFile keeps as well.
void TfmProcessor::FormShow() {
  if (mode_ == TProcessorMode::ProcessFiles) btnOK->setText(QStringLiteral("Process"));
  ShowPage(TabSheet1, nullptr);
  tabProcessor->BuildProcedureList(*processor_);
  LoadControls();
  setAcceptDrops(mode_ == TProcessorMode::CustomBoxSettings);
  // Sets the states before the dialog appears, instead of one timer interval later.
  tmrControlStatusTimer();
  tmrControlStatus->start();
}

void TfmProcessor::closeEvent(QCloseEvent* event) {
  tmrControlStatus->stop();
  QDialog::closeEvent(event);
}

// accept and reject both end here, so the timer and the preview are stopped whichever way the
// dialog is finished.
void TfmProcessor::done(int result) {
  tmrControlStatus->stop();
  StopPreview();
  QDialog::done(result);
}

// Copies the record into the controls, the counterpart of StoreControls. A new setting needs a
// line in both, or it is lost on one of the two ways.
void TfmProcessor::LoadControls() {
  const TProcessor& p = *processor_;
  txtDescription->setText(QString::fromStdString(p.Description));
  cbbOutFormat->setCurrentIndex(p.SaveFormat);
  const QString outFolder = QString::fromStdString(p.OutFolder);
  // The marker means the photo's own folder. StoreControls writes the marker followed by the sub
  // folder, so cutting off the marker's length gives the sub folder back; the marker alone gives
  // an empty one.
  if (outFolder.contains(SrcFolderMarker)) {
    rbFolderOrigin->setChecked(true);
    txtOutSubFolder->setText(outFolder.mid(SrcFolderMarker.size()));
  } else {
    rbFolderSpecific->setChecked(true);
    txtOutputFolder->setText(outFolder);
  }
  (p.OutputAction == OutputRename ? rbOutRename : rboutcopy)->setChecked(p.OutputAction <= 1);
  cbAskOverwrite->setChecked(p.AskOverwrite);
  cbKeepDate->setChecked(p.KeepDateTime);
  cbDeleteSources->setChecked(p.DeleteSources);
  cbRename->setChecked(p.Rename);
  txtRename->setText(QString::fromStdString(p.RenFilename));
  // Any value other than DateSourceCapture selects the first choice.
  cbbDateSource->setCurrentIndex(p.DateSource == DateSourceCapture ? 1 : 0);
  cbKeepMetadata->setChecked(JpegOptionKeys::KeepEXIF.ReadBool(p.JPEGSettings, TReader::Editor));
  cbStripGPS->setChecked(p.StripGPS);
  cbAutoOrient->setChecked(p.AutoOrient);
  tabProcessor->LoadControls(p.Procs);
}

// Copies the controls into the record without checking them. btnOKClick validates first, while
// SavePresetFile stores them as they stand.
void TfmProcessor::StoreControls() {
  TProcessor& p = *processor_;
  p.Description = txtDescription->text().toStdString();
  p.SaveFormat = cbbOutFormat->currentIndex();
  // Only the edit that belongs to the chosen radio button is stored; text in the other one is left
  // out.
  p.OutFolder = rbFolderOrigin->isChecked()
                    ? (SrcFolderMarker + txtOutSubFolder->text()).toStdString()
                    : txtOutputFolder->text().toStdString();
  p.AskOverwrite = cbAskOverwrite->isChecked();
  p.Rename = cbRename->isChecked();
  p.RenFilename = txtRename->text().toStdString();
  p.KeepDateTime = cbKeepDate->isChecked();
  p.OutputAction = rbOutRename->isChecked() ? OutputRename : OutputCopy;
  p.DeleteSources = cbDeleteSources->isChecked();
  p.DateSource = cbbDateSource->currentIndex() == 1 ? DateSourceCapture : DateSourceFile;
  JpegOptionKeys::KeepEXIF.WriteBool(p.JPEGSettings, cbKeepMetadata->isChecked());
  p.StripGPS = cbStripGPS->isChecked();
  p.AutoOrient = cbAutoOrient->isChecked();
  tabProcessor->StoreControls(p.Procs);
}

// Removes each known identifier and then looks for a slash left over. "/F_/y/m/d" shrinks to "_"
// and passes; "/F/x" shrinks to "/x" and fails. Plain text and an empty pattern pass.
bool TfmProcessor::IsValidRenamePattern(const QString& pattern) {
  QString rest = pattern;
  for (const char* identifier : RenameIdentifiers) rest.remove(QLatin1String(identifier));
  return !rest.contains(u'/');
}

// Adds the message to the plain test. The caller moves the focus to the edit.
bool TfmProcessor::ValidateRenamePattern(const QString& pattern) {
  if (IsValidRenamePattern(pattern)) return true;
  ShowBox(this, QMessageBox::Critical,
          QStringLiteral("Unrecognized identifier found.\nAllowed identifiers are /F /W /H /d /m "
                         "/y /h /n /s"));
  return false;
}

// Switches the page before setting the focus, since the control may sit on a page that is not
// showing. A null focus leaves the focus alone.
void TfmProcessor::ShowPage(QWidget* page, QWidget* focus) {
  PageControl1->setCurrentWidget(page);
  if (focus) focus->setFocus();
}

// Stops at the first failed check, so the user sees one message at a time and lands in the field
// concerned.
bool TfmProcessor::ValidateControls() {
  const bool descriptionNeeded =
      mode_ == TProcessorMode::CustomBoxSettings || cbCreateBox->isChecked();
  if (txtDescription->text().isEmpty() && descriptionNeeded) {
    ShowBox(this, QMessageBox::Information,
            QStringLiteral("Description should not be empty\nPlease specify a description"));
    ShowPage(TabSheet1, txtDescription);
    return false;
  }
  // An empty sub folder is fine and means the original folder itself. SplitFolderPath is called
  // only for the TError it throws on a bad path; its result is not used.
  if (rbFolderOrigin->isChecked() && !txtOutSubFolder->text().isEmpty()) {
    try {
      SplitFolderPath(txtOutSubFolder->text().toStdString());
    } catch (const TError& error) {
      ShowBox(this, QMessageBox::Critical, QString::fromStdString(error.what()));
      ShowPage(TabSheet1, txtOutSubFolder);
      return false;
    }
  }
  if (rbFolderSpecific->isChecked()) {
    const QString folder = txtOutputFolder->text();
    // The folder has to exist already: it is not created here, and a path that names a file fails
    // too.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
      ShowBox(this, QMessageBox::Critical,
              QStringLiteral("Folder '") + folder +
                  QStringLiteral("' that you specify in Specific Folder doesn't exist"));
      ShowPage(TabSheet1, txtOutputFolder);
      return false;
    }
  }
  // The pattern is checked only while renaming is on, so text left in the disabled edit cannot
  // hold up OK.
  if (cbRename->isChecked() && !ValidateRenamePattern(txtRename->text())) {
    ShowPage(TabSheet1, txtRename);
    return false;
  }
  return true;
}

// A failed check leaves the dialog open and the record unchanged; accept comes last, so callers
// find the record already filled.
void TfmProcessor::btnOKClick() {
  if (!ValidateControls()) return;
  StoreControls();
  accept();
}

void TfmProcessor::Button2Click() {
  // Values not yet stored are dropped; the next show reloads the controls from the record.
  reject();
}

void TfmProcessor::BitBtn1Click() {
  const int context =
      mode_ == TProcessorMode::BoxTypeSettings ? HelpContextBoxType : HelpContextProcessor;
  ShowHelp(context, this);
}

void TfmProcessor::btnConfigureClick() {
  TfmConfigFormat dialog(this);
  dialog.SetProcessor(processor_);
  const int format = cbbOutFormat->currentIndex();
  // The format at index 0 has no page of its own, so pages lag by one: format 3 opens page 2.
  // Index 0, no selection (-1) or an index beyond the last page opens page 0.
  dialog.SetPageIndex(format >= 1 && format <= dialog.PageFormat->count() ? format - 1 : 0);
  dialog.exec();
}

void TfmProcessor::Button5Click() {
  const QString folder = QFileDialog::getExistingDirectory(
      this, QStringLiteral("Select Output Folder"), txtOutputFolder->text());
  // Cancelling returns an empty string, and the folder already entered then stays.
  if (!folder.isEmpty()) txtOutputFolder->setText(QDir::toNativeSeparators(folder));
}

void TfmProcessor::SpeedButton1Click() {
  ShowBox(this, QMessageBox::Information, RenameHelpText);
}

void TfmProcessor::btnPreviewClick() {
  SetPreviewOpen(!IsPreviewOpen());
}

// Only puts the path together; btnSavePresetClick creates the folder before it is used for saving.
QString TfmProcessor::PresetFolder() {
  return QString::fromStdString((DataFolder() / "presets").string());
}

bool TfmProcessor::LoadPresetFile(const QString& path) {
  // Loads into a copy, so a preset that throws halfway leaves both the record and the controls as
  // they were. The copy is taken over only after success.
  TProcessor loaded = *processor_;
  try {
    loaded.LoadPreset(path.toStdString());
  } catch (const TError& error) {
    ShowBox(this, QMessageBox::Critical, QString::fromStdString(error.what()));
    return false;
  }
  *processor_ = std::move(loaded);
  // Rebuilds the list for the new record first, in the same order as FormShow.
  tabProcessor->BuildProcedureList(*processor_);
  LoadControls();
  return true;
}

bool TfmProcessor::SavePresetFile(const QString& path) {
  // SavePreset writes the record, not the controls, so the current entries must be stored first.
  // They remain in the record even when the write fails.
  StoreControls();
  try {
    processor_->SavePreset(path.toStdString());
  } catch (const TError& error) {
    ShowBox(this, QMessageBox::Critical, QString::fromStdString(error.what()));
    return false;
  }
  return true;
}

void TfmProcessor::btnLoadPresetClick() {
  QFileDialog dialog(this, QStringLiteral("Load Preset"), PresetFolder(),
                     QStringLiteral("Vessa Preset Files (*.bps)"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(QStringLiteral("bps"));
  // value(0) yields an empty string for an empty list, where indexing would be out of range.
  if (dialog.exec() == QDialog::Accepted) LoadPresetFile(dialog.selectedFiles().value(0));
}

void TfmProcessor::btnSavePresetClick() {
  std::error_code error;
  // The error_code form reports a failure in error instead of throwing, and a folder that already
  // exists does not count as one.
  std::filesystem::create_directories(PresetFolder().toStdString(), error);
  if (error) {
    ShowBox(this, QMessageBox::Critical,
            QStringLiteral("Cannot create the folder ") + PresetFolder() + QStringLiteral(": ") +
                QString::fromStdString(error.message()));
    return;
  }
  QFileDialog dialog(this, QStringLiteral("Save as Preset"), PresetFolder(),
                     QStringLiteral("Vessa Preset Files (*.bps)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setDefaultSuffix(QStringLiteral("bps"));
  // A slash in the description would name a folder.
  QString name = txtDescription->text();
  name.replace(u'/', u'_');
  // A description of "Web/Small" suggests the file name "Web_Small.bps".
  dialog.selectFile(name + QStringLiteral(".bps"));
  if (dialog.exec() == QDialog::Accepted) SavePresetFile(dialog.selectedFiles().value(0));
}

// Derives each state afresh from the mode and the check marks, so it may run at any time and as
// often as needed. A state set elsewhere for one of these controls would be overwritten at the
// next tick.
void TfmProcessor::tmrControlStatusTimer() {
  const bool specific = rbFolderSpecific->isChecked();
  txtOutputFolder->setEnabled(specific);
  btnBrowseFolder->setEnabled(specific);
  txtOutSubFolder->setEnabled(rbFolderOrigin->isChecked());
  lblSubFolder->setEnabled(rbFolderOrigin->isChecked());
  txtRename->setEnabled(cbRename->isChecked());
  cbDeleteSources->setEnabled(rbOutRename->isChecked());  // only a move removes originals
  // The date serves the new name's identifiers and the kept file date only.
  const bool dateUsed = cbRename->isChecked() || cbKeepDate->isChecked();
  cbbDateSource->setEnabled(dateUsed);
  lblDateSource->setEnabled(dateUsed);
  cbStripGPS->setEnabled(cbKeepMetadata->isChecked());  // off removes the position anyway
  // Two conditions must hold: files are being processed, and the caller has not withdrawn the
  // offer through SetCreateBoxOffered.
  cbCreateBox->setVisible(mode_ == TProcessorMode::ProcessFiles && createBoxOffered_);
  // Whenever the field is shown, ValidateControls also insists that it is filled in.
  const bool description = mode_ == TProcessorMode::CustomBoxSettings ||
                           (mode_ == TProcessorMode::ProcessFiles && cbCreateBox->isChecked());
  txtDescription->setVisible(description);
  lblDesc->setVisible(description);
  // Settings of a box type use the General page alone, so presets, preview and the processor tab
  // go away together.
  const bool processorPages = mode_ != TProcessorMode::BoxTypeSettings;
  btnLoadPreset->setVisible(processorPages);
  btnSavePreset->setVisible(processorPages);
  btnPreview->setVisible(processorPages);
  // The tab is hidden, not removed, so indexOf still finds it when it has to come back.
  PageControl1->setTabVisible(PageControl1->indexOf(tabProcessor), processorPages);
  tabProcessor->UpdateControlStatus();
  UpdatePreviewStatus();
}

bool TfmProcessor::eventFilter(QObject* watched, QEvent* event) {
  // Other event types leave here, because the cast to QKeyEvent below is valid only for key
  // events.
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const TKeyFilter* filter = watched == txtOutSubFolder   ? &SubFolderFilter
                             : watched == txtOutputFolder ? &OutputFolderFilter
                             : watched == txtRename       ? &RenameFilter
                                                          : nullptr;
  const QString typed = static_cast<QKeyEvent*>(event)->text();
  // Keys such as the arrows have no text and pass. A colon is refused in txtOutSubFolder but
  // reaches txtOutputFolder, whose set does not contain it.
  if (filter && typed.size() == 1 && filter->Rejected.contains(typed)) {
    ShowBox(this, QMessageBox::NoIcon, filter->Message);
    // Returning true swallows the key press, so the character never gets into the edit.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace tw
