/*
 * Builds the window of an added box: the constructor looks up the type's names, height and hints,
 * creates the controls particular to that type and then adds the progress bar, error list and
 * icons common to all types. Everything is placed by hand relative to the client origin. Controls
 * are looked up by object name, so the name prefixes used here must stay in step with the code
 * that searches for them. The controls start with fixed values, and every child has the box as its
 * parent, so Qt deletes them with it.
 */
#include "panel/AddedBox.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <array>

#include "panel/ErrorListBox.h"
#include "widgets/ClickLabel.h"
#include "widgets/Pictures.h"
#include "widgets/ProgressBar.h"

namespace tw {
namespace {

// ClientHeight sets the height of the window and also where the progress bar lies, so both change
// together.
struct TBoxKind {
  const char* Template;
  const char* Suffix;  // of the bar, error list and error icon names
  int ClientHeight;
  const char* Hint;
  const char* BarHint;
};

// The type's numeric value is the index, so the rows must keep the order of TBoxType, and a new
// type needs its row at the matching place; operator[] is not required to check the range. The
// table is static, so the returned reference stays valid after the call.
const TBoxKind& Kind(TBoxType type) {
  static const std::array<TBoxKind, 5> kinds{{
      {"BoxResize", "Resize", 37, "Drop photos here to resize",
       "Double-Click to cancel current process"},
      {"BoxRGB", "RGB", 30, "Drop photos here to adjust\nColor Balance (RGB Value)",
       "Double-Click to cancel current process"},
      {"BoxHSL", "HSL", 30, "Drop photos here to adjust\nHue, Saturation, Lightness",
       "Double-Click to cancel current process"},
      {"BoxBC", "BC", 31, "Drop photos here to adjust\nBrightness & Contrast",
       "Double-Click to cancel current process"},
      {"BoxCustom", "Custom", 28, "Custom Vessa\n(Drop photos here to process)",
       "Click here to cancel current process"},
  }};
  return kinds[static_cast<std::size_t>(type)];
}

constexpr int IconSize = 11;
constexpr int IconLeft = TPicBoxWindow::ClientWidth - IconSize;
constexpr int BarHeight = 4;
constexpr QColor ValueColour(58, 58, 58);

}  // namespace

QString TAddedBox::BarPrefix(TBoxType type) {
  // The custom box's bar keeps the name of its first design.
  return type == TBoxType::CustomBox ? QStringLiteral("ProgAdvanceBox")
                                     : QStringLiteral("Prog") + Kind(type).Suffix;
}

QString TAddedBox::ErrorListPrefix(TBoxType type) {
  return QStringLiteral("lstErr") + Kind(type).Suffix;
}

TAddedBox::TAddedBox(TBoxType type, const QString& boxName, QWidget* parent)
    : TPicBoxWindow(parent), BoxType(type), boxName_(boxName) {
  const TBoxKind& kind = Kind(type);
  setObjectName(boxName.isEmpty() ? QString(kind.Template) : boxName);
  SetClientHeight(kind.ClientHeight);
  setToolTip(kind.Hint);
  switch (type) {
    case TBoxType::ResizeBox:
      BuildResize();
      break;
    case TBoxType::BrightnessContrastBox:
      BuildValueLabels({"Bright.", "Contrast"}, {"lblBrightness", "lblContrast"},
                       {"Click to set Brightness level", "Click to set Contrast level"});
      break;
    case TBoxType::HueSaturationBox:
      BuildValueLabels({"H", "S", "L"}, {"lblHue", "lblSat", "lblLight"},
                       {"Click to set Hue", "Click to set Saturation", "Click to set Lightness"});
      break;
    case TBoxType::ColorBalanceBox:
      BuildValueLabels({"R", "G", "B"}, {"lblRed", "lblGreen", "lblBlue"},
                       {"Click to set Red color level", "Click to set Green color level",
                        "Click to set Blue color level"});
      break;
    case TBoxType::CustomBox:
      BuildCustom();
      break;
  }
  // Comes last because Qt stacks later siblings above earlier ones. In the resize box the bar
  // covers rows 33 to 36 and the toggles rows 20 to 34, so a visible bar lies over the toggles'
  // lowest two rows.
  BuildCommon();
}

void TAddedBox::BuildResize() {
  const QPoint origin = ClientOrigin();
  const auto newSpin = [&](const char* name, int x, int value, const char* hint) {
    auto* spin = new QSpinBox(this);
    spin->setObjectName(ChildName(name));
    // The range must be set before the value: a new QSpinBox ends at 99 and would cut 1024 down to
    // that.
    spin->setRange(1, 9999);
    spin->setValue(value);
    spin->setToolTip(hint);
    // Arrows and the wheel change the number; the text itself cannot be typed into, nor
    // take a drop: photos dragged over it go to the box.
    auto* edit = spin->findChild<QLineEdit*>();
    edit->setReadOnly(true);
    edit->setAcceptDrops(false);
    spin->setGeometry(QRect(origin + QPoint(x, 1), QSize(56, 18)));
  };
  newSpin("txtResizeWidth", 0, 1024, "Set image width");
  newSpin("txtResizeHeight", 58, 768, "Set image height");
  const auto newToggle = [&](const char* name, int x, const char* picture, const char* hint) {
    auto* toggle = new QToolButton(this);
    toggle->setObjectName(ChildName(name));
    toggle->setCheckable(true);
    toggle->setAutoRaise(true);
    toggle->setIcon(SvgIcon(picture));
    toggle->setIconSize({12, 12});
    toggle->setToolTip(hint);
    toggle->setGeometry(QRect(origin + QPoint(x, 20), QSize(15, 15)));
  };
  newToggle("btnProportional", 0, "keep-ratio", "Keep Aspect Ratio");
  newToggle("btnAutoCrop", 17, "auto-crop", "Auto Crop");
  auto* preset = new TClickLabel(this);
  preset->setObjectName(ChildName("lblSizePreset"));
  preset->setText("Dimension");
  preset->setToolTip("Preset size");
  QFont underlined = preset->font();
  underlined.setUnderline(true);
  preset->setFont(underlined);
  preset->setGeometry(QRect(origin + QPoint(36, 20), QSize(70, 15)));
}

// The three lists run in parallel and must be equally long. The length of names decides how many
// columns there are, and it must not be empty because it is the divisor of the width.
void TAddedBox::BuildValueLabels(const QStringList& headings, const QStringList& names,
                                 const QStringList& hints) {
  // Four pixels stay free before the icon column. The division drops the remainder: 91 pixels
  // shared by three columns would give 30 each and leave 1 unused at the right.
  const int width = (ClientWidth - IconSize - 4) / static_cast<int>(names.size());
  for (int i = 0; i < names.size(); ++i) {
    const QPoint at = ClientOrigin() + QPoint(i * width, 0);
    auto* heading = new QLabel(headings[i], this);
    // Headings are numbered from 1 and then take the box's name, as in "lblHeading1box3".
    heading->setObjectName(ChildName(QStringLiteral("lblHeading%1").arg(i + 1)));
    heading->setAlignment(Qt::AlignCenter);
    heading->setGeometry(QRect(at, QSize(width, 13)));
    auto* value = new TClickLabel(this);
    value->setObjectName(ChildName(names[i]));
    value->setText("0");
    value->setToolTip(hints[i]);
    value->setAlignment(Qt::AlignCenter);
    QFont underlined = value->font();
    underlined.setUnderline(true);
    value->setFont(underlined);
    QPalette palette = value->palette();
    // Without a colour group, setColor covers the active, inactive and disabled states alike, so
    // the numbers keep their colour when the window loses the focus.
    palette.setColor(QPalette::WindowText, ValueColour);
    value->setPalette(palette);
    value->setGeometry(QRect(at + QPoint(0, 13), QSize(width, 14)));
  }
}

// The label stays empty here. It ends at row 1 + 23 = 24, just where the bar of this 28-pixel-high
// box begins (28 - 4).
void TAddedBox::BuildCustom() {
  auto* name = new QLabel(this);
  name->setObjectName(ChildName("lblName"));
  name->setWordWrap(true);
  QFont small = name->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  name->setFont(small);
  name->setGeometry(QRect(ClientOrigin() + QPoint(2, 1), QSize(89, 23)));
}

void TAddedBox::BuildCommon() {
  const TBoxKind& kind = Kind(BoxType);
  const QPoint origin = ClientOrigin();
  auto* bar = new TProgressBar(this);
  bar->setObjectName(ChildName(BarPrefix(BoxType)));
  bar->setToolTip(kind.BarHint);
  // The bar lies along the bottom edge, at row 33 in a box 37 high, and stops two pixels short of
  // the icon column.
  bar->setGeometry(QRect(origin + QPoint(0, kind.ClientHeight - BarHeight),
                         QSize(ClientWidth - IconSize - 2, BarHeight)));
  // Hidden explicitly, because Qt would otherwise show it together with the box.
  bar->hide();
  auto* errors = new TErrorListBox(this);
  errors->setObjectName(ChildName(ErrorListPrefix(BoxType)));
  const auto newIcon = [&](const QString& name, int y, const char* picture, const char* hint) {
    auto* icon = new TClickLabel(this);
    icon->setObjectName(name);
    icon->setPixmap(SvgPixmap(picture, {IconSize, IconSize}, devicePixelRatioF()));
    icon->setToolTip(hint);
    icon->setGeometry(QRect(origin + QPoint(IconLeft, y), QSize(IconSize, IconSize)));
    return icon;
  };
  newIcon(ChildName("imgSetting"), 0, "box-settings", "Open settings");
  // The suffix is lowered, so a brightness and contrast box named "box3" gets "imgerrbcbox3". The
  // icon sits at row 13, two pixels below the settings icon, and is hidden at once, while the
  // settings icon stays visible.
  newIcon(ChildName(QStringLiteral("imgerr") + QString(kind.Suffix).toLower()), IconSize + 2,
          "box-error", "Show Last Errors")
      ->hide();
}

// The loop does not stop at a match, so later children override earlier ones. A prefix must be
// long enough to tell children apart: in a hue and saturation box "lblH" fits the headings as well
// as "lblHue", and the third heading wins. Deeper widgets, such as the line edit inside a spin
// box, are not searched.
QWidget* FindChildByPrefix(const QWidget& box, const QString& prefix) {
  QWidget* found = nullptr;
  for (QWidget* child : box.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->objectName().startsWith(prefix, Qt::CaseInsensitive)) found = child;
  return found;
}

}  // namespace tw
