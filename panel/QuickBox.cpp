/*
 * Lays out a grid of drop targets, with a progress bar under those that have one, and finds the
 * target at a point. A TQuickTarget's number is the index into TargetLayouts, targets_, available_
 * and bars_, so their orders must match. While files are dragged, the base class asks
 * AcceptsDropAt and then calls ShowDropSpot; both go through TargetAt, so the target framed is the
 * one accepted.
 */
#include "panel/QuickBox.h"

#include "panel/ControlGeometry.h"
#include "widgets/Pictures.h"

namespace tw {
namespace {

// One target's fixed data; X and Y are client coordinates, without the frame.
struct TTargetLayout {
  const char* Name;
  const char* BarName;  // nullptr: no bar
  int X, Y, Width;
  const char* Picture;
  const char* Hint;
};

// In the order of TQuickTarget, which is also the hit-test order.
constexpr std::array<TTargetLayout, QuickTargetCount> TargetLayouts{{
    {"imgRotateLeft", "ProgRotateLeft", 0, 0, 24, "rotate-left",
     "Drop image files here to Rotate Left (-90°)"},
    {"imgRotateRight", "ProgRotateRight", 26, 0, 24, "rotate-right",
     "Drop image files here to Rotate Right (90°)"},
    {"imgRotate180", "ProgRotate180", 52, 0, 24, "rotate-180",
     "Drop image files here to Rotate 180°"},
    {"imgHFlip", "ProgHFlip", 78, 0, 24, "flip-horizontal",
     "Drop image files here to Flip Horizontal"},
    {"imgVFlip", "ProgVFlip", 104, 0, 24, "flip-vertical",
     "Drop image files here to Flip Vertical"},
    {"imgAutoLevel", "ProgAutoLevel", 0, 30, 24, "auto-level",
     "Drop image files here to Auto Level"},
    {"imgAutoContrast", "ProgAutoContrast", 26, 30, 24, "auto-contrast",
     "Drop image files here to Auto Contrast"},
    {"imgRedEye", nullptr, 52, 30, 24, "red-eye", "Drop image files here to Red Eye Removal"},
    {"imgCustomBox", "ProgCustomBox", 78, 30, 50, "custom",
     "Drop image files here for Custom Processing"},
}};

constexpr int TargetHeight = 24;
constexpr int BarHeight = 4;
constexpr int BarGap = 1;  // the bar lies at y 25 under a row at y 0, at y 55 under y 30

}  // namespace

// Builds the children from TargetLayouts. The entry at client (26, 30) gets its label at (28, 32)
// in the window and its bar at y 32 + 24 + 1 = 57, which is client y 55.
TQuickBox::TQuickBox(QWidget* parent) : TPicBoxWindow(parent), dropFrame_(new QFrame(this)) {
  setObjectName("BoxQuickProcessor");
  SetClientHeight(ClientHeight);
  for (std::size_t i = 0; i < TargetLayouts.size(); ++i) {
    const TTargetLayout& layout = TargetLayouts[i];
    const QPoint topLeft = ClientOrigin() + QPoint(layout.X, layout.Y);
    auto* target = new QLabel(this);
    target->setObjectName(layout.Name);
    target->setGeometry(QRect(topLeft, QSize(layout.Width, TargetHeight)));
    target->setToolTip(QString::fromUtf8(layout.Hint));
    target->setFocusPolicy(Qt::NoFocus);
    targets_[i] = target;
    available_[i] = true;
    // Reads the label's size, targets_[i] and available_[i], so it comes after all three are set.
    DrawTarget(static_cast<TQuickTarget>(i));
    if (!layout.BarName) continue;
    auto* bar = new TProgressBar(this);
    bar->setObjectName(layout.BarName);
    bar->setGeometry(topLeft.x(), topLeft.y() + TargetHeight + BarGap, layout.Width, BarHeight);
    bar->setToolTip("Click here to cancel current process");
    bar->hide();
    bars_[i] = bar;
  }
  dropFrame_->setObjectName("DropSpot");
  dropFrame_->setStyleSheet(
      "QFrame#DropSpot { border: 1px solid #1f6fd1;"
      " background: rgba(31, 111, 209, 50); }");
  // Lets the pointer reach the target below the frame.
  dropFrame_->setAttribute(Qt::WA_TransparentForMouseEvents);
  dropFrame_->hide();
}

void TQuickBox::DrawTarget(TQuickTarget target) {
  const int i = static_cast<int>(target);
  QLabel& label = *targets_[i];
  const QPixmap picture = SvgPixmap(TargetLayouts[i].Picture, label.size(), devicePixelRatioF());
  // QIcon derives the disabled look from the normal picture, so no second image is needed.
  label.setPixmap(available_[i] ? picture : QIcon(picture).pixmap(label.size(), QIcon::Disabled));
}

// Redraws the target as well as changing its tip. missingHint is used for an unavailable target,
// as a second line under the usual hint.
void TQuickBox::SetTargetAvailable(TQuickTarget target, bool available,
                                   const QString& missingHint) {
  const int i = static_cast<int>(target);
  available_[i] = available;
  const QString hint = QString::fromUtf8(TargetLayouts[i].Hint);
  targets_[i]->setToolTip(available ? hint : hint + "\n" + missingHint);
  DrawTarget(target);
}

bool TQuickBox::IsTargetAvailable(TQuickTarget target) const {
  return available_[static_cast<int>(target)];
}

bool TQuickBox::AcceptsDropAt(const QPoint& clientPos) const {
  const std::optional<TQuickTarget> target = TargetAt(clientPos);
  // A point between targets is refused as well as one on an unavailable target.
  return target && IsTargetAvailable(*target);
}

// The targets stand two pixels apart, so a frame one pixel outside a target touches no
// other target.
void TQuickBox::ShowDropSpot(const std::optional<QPoint>& clientPos) {
  highlighted_ = clientPos ? TargetAt(*clientPos) : std::nullopt;
  if (!highlighted_) return dropFrame_->hide();
  dropFrame_->setGeometry(Target(*highlighted_).geometry().adjusted(-1, -1, 1, 1));
  dropFrame_->show();
  // dropFrame_ is created before the labels and so starts beneath them in the stacking order.
  dropFrame_->raise();
}

QLabel& TQuickBox::Target(TQuickTarget target) const {
  return *targets_[static_cast<int>(target)];
}

TProgressBar* TQuickBox::ProgressBar(TQuickTarget target) const {
  return bars_[static_cast<int>(target)];
}

std::optional<TQuickTarget> TQuickBox::TargetAt(const QPoint& clientPos) const {
  // The labels' geometry includes the frame offset: client (30, 40) is tested as (32, 42) and
  // falls in imgAutoContrast.
  const QPoint inWindow = clientPos + ClientOrigin();
  for (int i = 0; i < QuickTargetCount; ++i)
    if (IsPointInControl(inWindow, *targets_[i])) return static_cast<TQuickTarget>(i);
  return std::nullopt;
}

}  // namespace tw
