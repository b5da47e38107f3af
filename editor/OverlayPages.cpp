/*
 * Builds three pages of the parameter editor, for a caption, a watermark picture and a drop
 * shadow, each with a live sample. A builder creates its controls, connects their signals to
 * lambdas that redraw or place the sample, and binds the controls to parameter keys. The Text page
 * also shares a TTextFont among its lambdas for values that no single control holds. Moving a
 * sample by hand writes back into the offset spin boxes, so the handlers either block signals or
 * count on a second placement giving the same result.
 */
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "editor/PageControls.h"
#include "editor/ParamPages.h"
#include "editor/ShadowSample.h"
#include "editor/TextSample.h"
#include "editor/WatermarkSample.h"
#include "engine/CommaText.h"
#include "engine/Placement.h"
#include "imageops/Text.h"
#include "widgets/ColorSwatch.h"
#include "widgets/SliderPair.h"

namespace tw {

namespace {

QSpinBox* OffsetSpin(QWidget* parent, const char* name) {
  return MakeSpin(parent, name);  // the range comes with the key
}

// The group "Placement" of the Text and Watermark pages: position and X-Y offsets.
struct TPlacementGroup {
  QGroupBox* Group;
  QComboBox* Position;
  QSpinBox* XOffset;
  QSpinBox* YOffset;
};

// The position list starts out empty. PositionOf reads it by index, so whatever fills it must keep
// the order of PositionChoices.
TPlacementGroup MakePlacement(QWidget* parent, const char* positionName, const char* xName,
                              const char* yName) {
  QGroupBox* group = MakeGroup(parent, QStringLiteral("Placement"));
  // A braced list is evaluated from left to right, so the controls are created as group, list, X,
  // Y. Qt's default tab order follows creation, so reordering these fields also changes how Tab
  // moves through the group.
  TPlacementGroup place{group, MakeList(group, positionName, {}), OffsetSpin(group, xName),
                        OffsetSpin(group, yName)};
  auto* grid = new QGridLayout(group);
  // The list spans two columns to cover both offset boxes of the row below, X in column 1 and Y in
  // column 2.
  AddRow(grid, 0, QStringLiteral("Po&sition"), place.Position, 2);
  AddRow(grid, 1, QStringLiteral("X-Y Offs&et"), place.XOffset);
  grid->addWidget(place.YOffset, 1, 2);
  return place;
}

QString QStr(const std::string& text) {
  return QString::fromStdString(text);
}

// The position text a position list selects (empty without a selection).
QString PositionOf(const QComboBox* list) {
  const int index = list->currentIndex();
  // Qt reports -1 when nothing is selected. The upper bound keeps a list with more entries than
  // PositionChoices from reading past the table.
  if (index < 0 || index >= int(PositionChoices.size())) return {};
  const std::string_view value = PositionChoices[std::size_t(index)].Value;
  // A string_view need not end in a zero byte, so the length is passed along.
  return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

// Sets both offsets without their change handlers running.
void SetOffsetsQuietly(QSpinBox* x, QSpinBox* y, QPoint offsets) {
  // The blockers last until the function returns, so a caller that needs the sample placed with
  // the new offsets has to do that itself.
  const QSignalBlocker blockX(x), blockY(y);
  x->setValue(offsets.x());
  y->setValue(offsets.y());
}

// Wires a position list and its offsets to a sample's placement: a change of either
// offset or of the list places again; choosing a position by hand resets the offsets.
void ConnectPlacement(QWidget* page, QComboBox* position, QSpinBox* x, QSpinBox* y,
                      const std::function<void()>& place) {
  QObject::connect(x, &QSpinBox::valueChanged, page, place);
  QObject::connect(y, &QSpinBox::valueChanged, page, place);
  QObject::connect(position, &QComboBox::currentIndexChanged, page, place);
  // Unlike currentIndexChanged, activated comes only from the user, so setting the index in code
  // keeps the offsets. It also comes when the same entry is picked again, which then clears the
  // offsets. The reset is silent, hence the explicit place() that follows it.
  QObject::connect(position, &QComboBox::activated, page, [=] {
    SetOffsetsQuietly(x, y, {0, 0});
    place();
  });
}

// An opacity slider over the key's range with a label showing its position.
QSlider* AddOpacityRow(QGridLayout* grid, int row, const char* sliderName, const char* labelName,
                       const TParamKey& key) {
  // The grid must already be installed on its widget, because parentWidget() is null before that
  // and the slider and label would have no parent.
  QWidget* parent = grid->parentWidget();
  QSlider* slider = MakeSlider(parent, sliderName, key.EditorRange.Min, key.EditorRange.Max);
  auto* value = new QLabel(parent);
  value->setObjectName(QString::fromLatin1(labelName));
  // Room for three digits keeps the row from shifting as the value grows from 9 to 100.
  value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("100 %")));
  QObject::connect(slider, &QSlider::valueChanged, value,
                   [value](int position) { value->setText(QStringLiteral("%1 %").arg(position)); });
  // The slider has sent no signal for its starting position, so the first text is set by hand.
  value->setText(QStringLiteral("%1 %").arg(slider->value()));
  AddRow(grid, row, QStringLiteral("O&pacity"), slider);
  grid->addWidget(value, row, 2);
  return slider;
}

// The Text procedure's font and the geometry of its sample text object: what the keys
// Alignment, FontName, FontColor, FontSize, Top, Left, Width and Height hold.
struct TTextFont {
  std::string Name;
  // FontSize is stored here, while the key Height belongs to Height_ below, the height of the text
  // box. Mixing up the two members would swap font size and box height in the parameters.
  int Height = 0;  // Windows font height: negative character height, positive cell height
  TColor Color = clBlack;
  int Alignment = 0;  // 0 left, 1 right, 2 centre
  int Top = 0, Left = 0, Width = 0, Height_ = 0;
};

QFont ToQFont(const TTextFont& font) {
  QFont qfont(QStr(font.Name));
  // The sign only tells character height from cell height and is dropped here, so -16 and 16 both
  // give 16 pixels. Qt needs a pixel size above zero, so a height of 0 becomes 1.
  qfont.setPixelSize(std::max(1, std::abs(font.Height)));
  return qfont;
}

// Character height in pixels of a font chosen in the dialog (points at 96 dpi).
int WindowsFontHeight(const QFont& font) {
  // pixelSize() is -1 for a font given in points, which then takes the conversion below: 12 points
  // give 12 * 96 / 72 = 16, returned as -16. Both results are negative because they are character
  // heights.
  if (font.pixelSize() > 0) return -font.pixelSize();
  return -static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0));
}

QString FontDescription(const TTextFont& font) {
  const QString requested = QStr(font.Name);
  const QString used = QStr(FontFamilyUsed(font.Name));
  // A height of -16 reads "16 px" and a height of 16 reads "16 px line", so the user can tell a
  // character height from a line height.
  const QString size = font.Height < 0 ? QStringLiteral("%1 px").arg(-font.Height)
                                       : QStringLiteral("%1 px line").arg(font.Height);
  // The family actually drawn is named only if it differs by more than upper and lower case from
  // the one asked for.
  if (used.compare(requested, Qt::CaseInsensitive) == 0)
    return requested + QStringLiteral(", ") + size;
  return QStringLiteral("%1 (drawn with %2), %3").arg(requested, used, size);
}

Qt::Alignment MemoAlignment(int alignment) {
  // A value other than 1 or 2 falls back to left, so an odd number in the parameters still gives a
  // usable memo.
  return alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}

void AlignMemo(QTextEdit* memo, int alignment) {
  // Changes a copy of the document's option and puts it back, so its other settings, such as
  // wrapping, survive.
  QTextOption option = memo->document()->defaultTextOption();
  option.setAlignment(MemoAlignment(alignment));
  memo->document()->setDefaultTextOption(option);
}

}  // namespace

// Encodes the memo line by line. "a\nb\n" splits into "a", "b" and an empty piece; the last is
// dropped, leaving two lines. An empty memo splits into one empty piece and so gives an empty
// list.
std::string LinesToCommaText(const QString& memoText) {
  QStringList lines = memoText.split(u'\n');
  // Only one trailing empty piece goes: "a\n\n" still keeps an empty second line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  std::vector<std::string> encoded;
  for (QString line : lines) {
    // Text with Windows line ends keeps a carriage return after the split, which must not get into
    // the stored line.
    if (line.endsWith(u'\r')) line.chop(1);
    encoded.push_back(line.toStdString());
  }
  return EncodeCommaText(encoded);
}

// Joins the decoded lines with newlines between them and none after the last, so two lines give a
// single separator.
QString CommaTextToLines(const std::string& commaText) {
  QStringList lines;
  for (const std::string& line : DecodeCommaText(commaText)) lines << QStr(line);
  return lines.join(u'\n');
}

// Order matters here: the lambdas copy control pointers, so each control must exist before the
// lambda that uses it. They also copy the shared pointer to the font, so all work on one
// TTextFont, which lives on after this function as long as a connection or binding holds it.
TParamPage* BuildTextPage(QWidget* parent) {
  auto* page = new TParamPage("Text", QStringLiteral("TabSheet7"), parent);
  QWidget* c = page->Content();
  auto font = std::make_shared<TTextFont>();

  auto* txtText = new QTextEdit(c);
  txtText->setObjectName(QStringLiteral("txtText"));
  txtText->setAcceptRichText(false);
  txtText->setTabChangesFocus(true);
  txtText->setPlaceholderText(QStringLiteral("The caption drawn into every photo"));
  auto* textLabel = new QLabel(QStringLiteral("Te&xt"), c);
  textLabel->setBuddy(txtText);

  // Alignment buttons, tagged with the Alignment values (left 0, right 1, centre 2) and
  // captioned from them.
  auto* alignments = new QButtonGroup(c);
  auto* alignRow = new QHBoxLayout;
  const struct {
    const char* Name;
    const char* Icon;
    int Tag;
  } alignButtons[] = {{"btnTextAlignLeft", "format-justify-left", 0},
                      {"btnTextAlignCenter", "format-justify-center", 2},
                      {"btnTextAlignRight", "format-justify-right", 1}};
  for (const auto& row : alignButtons) {
    const TParamKey& alignment = TextKeys::Alignment;
    const QString caption =
        ChoiceCaption(alignment, std::size_t(alignment.ChoiceIndex(std::to_string(row.Tag))));
    auto* button = new QToolButton(c);
    button->setObjectName(QString::fromLatin1(row.Name));
    button->setText(caption);
    button->setIcon(QIcon::fromTheme(QString::fromLatin1(row.Icon)));
    // Without a matching icon in the desktop theme the button shows its caption, as it would
    // otherwise be blank.
    button->setToolButtonStyle(button->icon().isNull() ? Qt::ToolButtonTextOnly
                                                       : Qt::ToolButtonIconOnly);
    button->setToolTip(QStringLiteral("Align %1").arg(caption.toLower()));
    button->setCheckable(true);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setProperty("Tag", row.Tag);
    // The tag doubles as the button's id in the group, so button(tag) finds a button by its
    // Alignment value.
    alignments->addButton(button, row.Tag);
    alignRow->addWidget(button);
  }
  // Matches the initial Alignment of 0 in TTextFont until parameters are loaded.
  alignments->button(0)->setChecked(true);
  alignRow->addStretch(1);
  // Id 1 is the right-align button, the last one in the row, so Tab goes from there into the memo.
  QWidget::setTabOrder(alignments->button(1), txtText);  // the memo stands below the buttons
  // Must be connected before refreshTextSample is connected to the same signal further down. Qt
  // calls slots in the order of connection, so the sample then reads the alignment already stored
  // here.
  QObject::connect(alignments, &QButtonGroup::idClicked, page, [=](int tag) {
    font->Alignment = tag;
    AlignMemo(txtText, tag);
  });

  QGroupBox* look = MakeGroup(c, QStringLiteral("Font"));
  auto* Button6 = new QPushButton(QStringLiteral("F&ont..."), look);
  Button6->setObjectName(QStringLiteral("Button6"));
  auto* lblFont = new QLabel(look);
  lblFont->setObjectName(QStringLiteral("lblFont"));
  lblFont->setWordWrap(true);
  auto* shpTextColor = new TColorSwatch(QStringLiteral("Text Color"), look);
  shpTextColor->setObjectName(QStringLiteral("shpTextColor"));
  auto* lookGrid = new QGridLayout(look);
  lookGrid->addWidget(Button6, 0, 0);
  lookGrid->addWidget(lblFont, 0, 1, 1, 2);
  AddRow(lookGrid, 1, QStringLiteral("Text &Color"), shpTextColor);
  QSlider* tbTextOpacity =
      AddOpacityRow(lookGrid, 2, "tbTextOpacity", "lblTextOpacity", TextKeys::Opacity);
  auto* cbTextShadow = MakeCheck(look, "cbTextShadow", QStringLiteral("Shado&w"));
  auto* cbTextAntiAlias = MakeCheck(look, "cbTextAntiAlias", QStringLiteral("Anti A&lias"));
  lookGrid->addWidget(cbTextShadow, 3, 0);
  lookGrid->addWidget(cbTextAntiAlias, 3, 1);
  lookGrid->setColumnStretch(1, 1);

  const TPlacementGroup place = MakePlacement(c, "cbbTextPos", "seTextXOff", "seTextYOff");
  QComboBox* cbbTextPos = place.Position;
  QSpinBox* seTextXOff = place.XOffset;
  QSpinBox* seTextYOff = place.YOffset;

  auto* imgSampleText = new TTextSample(c);
  auto placeTextObject = [=] {
    // The box gets its size first, then its position, and the resulting corner is read back. Left
    // and Top are thus results of the placement, kept in the font for their bindings to store.
    imgSampleText->SetBoxSize({font->Width, font->Height_});
    imgSampleText->Place(PositionOf(cbbTextPos), seTextXOff->value(), seTextYOff->value());
    font->Left = imgSampleText->Box().left();
    font->Top = imgSampleText->Box().top();
  };
  auto refreshTextSample = [=] {
    // The look is built afresh from the font and controls on each call, so no earlier state can
    // linger. Placement comes last and also brings Left and Top up to date.
    TTextObject look;
    look.FontName = font->Name;
    look.FontHeight = font->Height;
    look.PenColor = font->Color;
    look.Alignment = font->Alignment;
    look.Transparency = OpacityToTransparency(tbTextOpacity->value());
    look.SoftShadow = cbTextShadow->isChecked();
    imgSampleText->SetLook(look);
    placeTextObject();
  };
  ConnectPlacement(page, cbbTextPos, seTextXOff, seTextYOff, refreshTextSample);
  QObject::connect(tbTextOpacity, &QSlider::valueChanged, page, refreshTextSample);
  QObject::connect(cbTextShadow, &QCheckBox::toggled, page, refreshTextSample);
  QObject::connect(alignments, &QButtonGroup::idClicked, page, refreshTextSample);
  QObject::connect(txtText, &QTextEdit::textChanged, page,
                   [=] { imgSampleText->SetText(txtText->toPlainText()); });
  // A drag moves the object itself; the offsets follow without placing it again.
  QObject::connect(imgSampleText, &TTextSample::BoxDragged, page, [=](QPoint step) {
    // Adds the step to the offsets, so 5 and 0 with a step of 3 and -2 become 8 and -2. As the
    // silent change skips placeTextObject, Left and Top have to be copied from the box here.
    SetOffsetsQuietly(seTextXOff, seTextYOff,
                      {seTextXOff->value() + step.x(), seTextYOff->value() + step.y()});
    font->Left = imgSampleText->Box().left();
    font->Top = imgSampleText->Box().top();
  });
  QObject::connect(imgSampleText, &TTextSample::AreaResized, page, placeTextObject);
  QObject::connect(imgSampleText, &TTextSample::BoxResized, page, [=](QSize size) {
    // The new size must be stored before placing, because placeTextObject sets the box from these
    // two members and would otherwise undo the resize.
    font->Width = size.width();
    font->Height_ = size.height();
    placeTextObject();
  });

  auto refreshFont = [=] {
    lblFont->setText(FontDescription(*font));
    shpTextColor->SetColor(font->Color);
    refreshTextSample();
  };
  QObject::connect(Button6, &QPushButton::clicked, page, [=] {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, ToQFont(*font), page, QStringLiteral("Font"));
    // Cancelling leaves the font as it was. On OK only family and size are taken over; bold or
    // italic from the dialog is not kept.
    if (!ok) return;
    font->Name = chosen.family().toStdString();
    font->Height = WindowsFontHeight(chosen);
    refreshFont();
  });
  QObject::connect(shpTextColor, &TColorSwatch::ColorPicked, page, [=](TColor color) {
    font->Color = color;
    refreshFont();
  });

  auto* grid = new QGridLayout(c);
  grid->addWidget(textLabel, 0, 0);
  grid->addLayout(alignRow, 0, 1);
  grid->addWidget(txtText, 1, 0, 1, 2);
  grid->addWidget(look, 2, 0, 1, 2);
  grid->addWidget(place.Group, 3, 0, 1, 2);
  grid->addWidget(imgSampleText, 4, 0, 1, 2);
  grid->setRowStretch(1, 1);
  grid->setRowStretch(4, 2);

  using namespace TextKeys;
  page->BindNumber(XOffset, seTextXOff);
  page->BindNumber(YOffset, seTextYOff);
  page->BindCustom(
      TextKeys::Text,
      [=](const TEffParams& params) {
        // Setting the text emits textChanged, which passes it on to the sample, so loading needs
        // no extra call for that.
        txtText->setPlainText(CommaTextToLines(TextKeys::Text.ReadText(params, TReader::Editor)));
      },
      [=](TEffParams& params) {
        TextKeys::Text.WriteText(params, LinesToCommaText(txtText->toPlainText()));
      });
  // The numbers of the font and of the sample's text object.
  auto bindFontNumber = [&](const TParamKey& key, int TTextFont::*member) {
    // The inner lambdas copy the font pointer and the member pointer, so they stay valid after
    // this builder returns. Only the helper itself captures by reference, and it is used just
    // within the builder.
    page->BindNumber(
        key, [=] { return (*font).*member; }, [=](int value) { (*font).*member = value; });
  };
  bindFontNumber(Alignment, &TTextFont::Alignment);
  page->BindCustom(
      FontName,
      [=](const TEffParams& params) { font->Name = FontName.ReadText(params, TReader::Editor); },
      [=](TEffParams& params) { FontName.WriteText(params, font->Name); });
  // A pointer to an int member is expected, so this compiles only while TColor is another name for
  // int.
  bindFontNumber(FontColor, &TTextFont::Color);
  bindFontNumber(FontSize, &TTextFont::Height);
  page->BindNumber(TextKeys::Opacity, tbTextOpacity);
  page->BindFlag(TextKeys::Shadow, cbTextShadow);
  page->BindFlag(AntiAlias, cbTextAntiAlias);
  page->BindChoiceList(Position, cbbTextPos);
  bindFontNumber(Top, &TTextFont::Top);
  bindFontNumber(Left, &TTextFont::Left);
  bindFontNumber(Width, &TTextFont::Width);
  bindFontNumber(Height, &TTextFont::Height_);
  // After loading: the pressed alignment button, the memo's alignment, the font shown.
  page->OnLoaded([=] {
    // button() returns null for a value outside 0 to 2, in which case the button pressed before
    // stays pressed. Checking a button in code does not emit idClicked, so the memo is aligned
    // separately below.
    if (QAbstractButton* button = alignments->button(font->Alignment)) button->setChecked(true);
    AlignMemo(txtText, font->Alignment);
    refreshFont();
  });
  return page;
}

// Here the sample holds the picture itself, and the controls only steer its shadow, transparency
// and place. A new file name, whether typed, browsed or set in code, goes through the same
// textChanged handler.
TParamPage* BuildWaterMarkPage(QWidget* parent) {
  auto* page = new TParamPage("WaterMark", QStringLiteral("TabSheet8"), parent);
  QWidget* c = page->Content();
  QGroupBox* picture = MakeGroup(c, QStringLiteral("Watermark Picture"));
  auto* txtImageFile = new QLineEdit(picture);
  txtImageFile->setObjectName(QStringLiteral("txtImageFile"));
  auto* btnImgOpenFile = new QPushButton(QStringLiteral("Br&owse..."), picture);
  btnImgOpenFile->setObjectName(QStringLiteral("btnImgOpenFile"));
  auto* pictureGrid = new QGridLayout(picture);
  AddRow(pictureGrid, 0, QStringLiteral("&Image"), txtImageFile);
  pictureGrid->addWidget(btnImgOpenFile, 0, 2);
  QSlider* tbImgOpacity =
      AddOpacityRow(pictureGrid, 1, "tbImgOpacity", "lblOpacity", WaterMarkKeys::Opacity);
  auto* cbImgShadow = MakeCheck(picture, "cbImgShadow", QStringLiteral("Shado&w"));
  pictureGrid->addWidget(cbImgShadow, 2, 0, 1, 2);
  QObject::connect(btnImgOpenFile, &QPushButton::clicked, page, [=] {
    const QString file = QFileDialog::getOpenFileName(
        page, QStringLiteral("Watermark Picture"), txtImageFile->text(),
        QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff *.pcx *.jp2);;"
                       "All files (*)"));
    // The name is empty if the dialog was cancelled; the old file then stays.
    if (!file.isEmpty()) txtImageFile->setText(file);
  });

  const TPlacementGroup place = MakePlacement(c, "cbbImgPos", "seImgXOff", "seImgYOff");
  QComboBox* cbbImgPos = place.Position;
  QSpinBox* seImgXOff = place.XOffset;
  QSpinBox* seImgYOff = place.YOffset;

  auto* imgSampleImage = new TWatermarkSample(c);
  auto placeWatermarkLayer = [=] {
    imgSampleImage->Place(PositionOf(cbbImgPos), seImgXOff->value(), seImgYOff->value());
  };
  auto cbImgShadowClick = [=] {
    // The shadow is taken away by loading the file again. If the file no longer exists, the
    // picture stays as it is and is just placed once more.
    if (cbImgShadow->isChecked())
      imgSampleImage->SetShadow(true);
    else if (QFileInfo(txtImageFile->text()).isFile())
      imgSampleImage->LoadPicture(txtImageFile->text());  // the file again, without shadow
    placeWatermarkLayer();
  };
  QObject::connect(txtImageFile, &QLineEdit::textChanged, page, [=](const QString& file) {
    // Runs on each keystroke, so half-typed paths are common. They stop here and the sample keeps
    // its last picture.
    if (!QFileInfo(file).isFile() || !imgSampleImage->LoadPicture(file)) return;
    {
      // Selects the first position without triggering a placement, since cbImgShadowClick below
      // places the new picture once its shadow is settled.
      const QSignalBlocker block(cbbImgPos);
      cbbImgPos->setCurrentIndex(0);
    }
    cbImgShadowClick();
  });
  QObject::connect(cbImgShadow, &QCheckBox::toggled, page, cbImgShadowClick);
  QObject::connect(tbImgOpacity, &QSlider::valueChanged, page, [=](int position) {
    imgSampleImage->SetTransparency(OpacityToTransparency(position));
  });
  // Applies the slider's starting position, for which no valueChanged has arrived.
  imgSampleImage->SetTransparency(OpacityToTransparency(tbImgOpacity->value()));
  ConnectPlacement(page, cbbImgPos, seImgXOff, seImgYOff, placeWatermarkLayer);
  QObject::connect(imgSampleImage, &TWatermarkSample::AreaResized, page, placeWatermarkLayer);
  QObject::connect(imgSampleImage, &TWatermarkSample::PictureReloaded, page, placeWatermarkLayer);
  // The offsets that put the picture where the user left it; placing again keeps it there.
  QObject::connect(imgSampleImage, &TWatermarkSample::BoxMoveFinished, page, [=] {
    // Both offsets are worked out before either box changes. Setting X already places the picture
    // with the old Y, and setting Y then places it with both, so it ends up where it was dropped.
    // Without a result the boxes stay untouched.
    if (const auto offsets = imgSampleImage->OffsetsFor(PositionOf(cbbImgPos))) {
      seImgXOff->setValue(offsets->x());
      seImgYOff->setValue(offsets->y());
    }
  });

  auto* column = new QVBoxLayout(c);
  column->addWidget(picture);
  column->addWidget(place.Group);
  column->addWidget(imgSampleImage, 1);

  page->BindText(WaterMarkKeys::ImageFile, txtImageFile);
  page->BindFlag(WaterMarkKeys::Shadow, cbImgShadow);
  page->BindNumber(WaterMarkKeys::Opacity, tbImgOpacity);
  page->BindNumber(WaterMarkKeys::XOffset, seImgXOff);
  page->BindNumber(WaterMarkKeys::YOffset, seImgYOff);
  page->BindChoiceList(WaterMarkKeys::Position, cbbImgPos);
  return page;
}

// The sample is redrawn from the controls' current values, so an edit shows before the page's
// parameters are stored.
TParamPage* BuildShadowPage(QWidget* parent) {
  auto* page = new TParamPage("Shadow", QStringLiteral("tabShadow"), parent);
  QWidget* c = page->Content();
  QGroupBox* shadow = MakeGroup(c, QStringLiteral("Drop Shadow"));
  QSpinBox* seShadowRadius = MakeSpin(shadow, "seShadowRadius");
  QSpinBox* seShadowXOff = OffsetSpin(shadow, "seShadowXOff");
  QSpinBox* seShadowYOff = OffsetSpin(shadow, "seShadowYOff");
  auto* shpShadowBckCol = new TColorSwatch(QStringLiteral("Background Color"), shadow);
  shpShadowBckCol->setObjectName(QStringLiteral("shpShadowBckCol"));
  auto* shpShadowCol = new TColorSwatch(QStringLiteral("Shadow Color"), shadow);
  shpShadowCol->setObjectName(QStringLiteral("shpShadowCol"));
  auto* grid = new QGridLayout(shadow);
  AddRow(grid, 0, QStringLiteral("&Radius"), seShadowRadius);
  AddRow(grid, 1, QStringLiteral("&X Distance"), seShadowXOff);
  AddRow(grid, 2, QStringLiteral("&Y Distance"), seShadowYOff);
  AddRow(grid, 3, QStringLiteral("&Background Color"), shpShadowBckCol);
  AddRow(grid, 4, QStringLiteral("Shadow &Color"), shpShadowCol);
  grid->setColumnStretch(2, 1);

  auto* imgSampleShadow = new TShadowSample(c);
  auto refreshShadowSample = [=] {
    // A temporary set filled under the same key names the bindings use, so the sample receives its
    // settings in the form of real parameters. The use box is passed separately, as it is not one
    // of the keys.
    TEffParams params;
    params.SetInt(ShadowKeys::Radius.Name, seShadowRadius->value());
    params.SetInt(ShadowKeys::XOffset.Name, seShadowXOff->value());
    params.SetInt(ShadowKeys::YOffset.Name, seShadowYOff->value());
    params.SetInt(ShadowKeys::ShadowCol.Name, int(shpShadowCol->Color()));
    params.SetInt(ShadowKeys::BckCol.Name, int(shpShadowBckCol->Color()));
    imgSampleShadow->Refresh(params, page->UseBox()->isChecked());
  };
  for (QSpinBox* spin : {seShadowRadius, seShadowXOff, seShadowYOff})
    QObject::connect(spin, &QSpinBox::valueChanged, page, refreshShadowSample);
  for (TColorSwatch* swatch : {shpShadowBckCol, shpShadowCol})
    QObject::connect(swatch, &TColorSwatch::ColorPicked, page, refreshShadowSample);
  QObject::connect(page->UseBox(), &QCheckBox::toggled, page, refreshShadowSample);
  // Draws the sample once after loading, which also covers a load that changes no control and so
  // sends no signal.
  page->OnLoaded(refreshShadowSample);

  auto* column = new QVBoxLayout(c);
  column->addWidget(shadow);
  column->addWidget(imgSampleShadow, 1);

  page->BindNumber(ShadowKeys::Radius, seShadowRadius);
  page->BindNumber(ShadowKeys::XOffset, seShadowXOff);
  page->BindNumber(ShadowKeys::YOffset, seShadowYOff);
  page->BindColor(ShadowKeys::BckCol, shpShadowBckCol);
  page->BindColor(ShadowKeys::ShadowCol, shpShadowCol);
  return page;
}

}  // namespace tw
