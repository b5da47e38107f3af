#include "panel/AutoHide.h"

namespace tw {

namespace {
bool WithinVerticalExtent(const TPanelBounds& bounds, TCursorPos cursor) {
  return bounds.Top <= cursor.Y && cursor.Y <= bounds.Top + bounds.Height;
}
bool IsInside(const TPanelBounds& bounds, TCursorPos cursor) {
  return bounds.Left <= cursor.X && cursor.X <= bounds.Left + bounds.Width &&
         WithinVerticalExtent(bounds, cursor);
}
}  // namespace

void TAutoHide::SetSwitches(bool autoHide, bool alwaysOnTop) {
  autoHide_ = autoHide;
  alwaysOnTop_ = alwaysOnTop;
}

bool TAutoHide::IsDockedLeft(const TPanelBounds& bounds) const {
  return bounds.Left == 0;
}

bool TAutoHide::IsDockedRight(const TPanelBounds& bounds) const {
  return bounds.Left == host_.ScreenWidth() - bounds.Width;
}

bool TAutoHide::IsAtEdge(const TPanelBounds& bounds, TCursorPos cursor) const {
  int screenWidth = host_.ScreenWidth();
  if (bounds.Left == -bounds.Width)
    return cursor.X < kEdgeZone && WithinVerticalExtent(bounds, cursor);
  if (bounds.Left == screenWidth)
    return cursor.X >= screenWidth - kEdgeZone && WithinVerticalExtent(bounds, cursor);
  return false;
}

void TAutoHide::StartCount() {
  // A running count is not restarted: the 5 seconds run from the first tick outside.
  if (!hideDeadline_) hideDeadline_ = host_.Now() + kHideDelay;
}

void TAutoHide::Tick(TCursorPos cursor) {
  TPanelBounds bounds = host_.PanelBounds();
  if (!Active() || (shown_ && !IsDockedLeft(bounds) && !IsDockedRight(bounds))) {
    // Only a docked panel with auto hide on counts down; a stale count would otherwise
    // end at once when the panel is docked again.
    StopCount();
    return;
  }
  if (shown_) {
    if (IsInside(bounds, cursor))
      StopCount();
    else
      StartCount();
  } else if (IsAtEdge(bounds, cursor)) {
    ComeBack(bounds);
  }
  // The count is checked after the cursor test, so a tick that finds the cursor back
  // over the panel cancels a count that would end on that same tick.
  if (hideDeadline_ && host_.Now() >= *hideDeadline_) SlideOut();
}

void TAutoHide::ComeBack(const TPanelBounds& bounds) {
  shown_ = true;
  host_.MovePanelLeft(bounds.Left < 0 ? 0 : host_.ScreenWidth() - bounds.Width);
  host_.ReassertTopmost();
}

// Only a docked panel counts down (see Tick), so one of the two slides applies.
void TAutoHide::SlideOut() {
  StopCount();
  TPanelBounds bounds = host_.PanelBounds();
  int width = bounds.Width;
  int screenWidth = host_.ScreenWidth();
  if (IsDockedLeft(bounds)) {
    shown_ = false;
    SlideThrough(-width / 4, -2 * width / 4, -3 * width / 4, -width);
  } else if (IsDockedRight(bounds)) {
    shown_ = false;
    SlideThrough(screenWidth - 3 * width / 4, screenWidth - 2 * width / 4, screenWidth - width / 4,
                 screenWidth);
  }
}

void TAutoHide::SlideThrough(int first, int second, int third, int parked) {
  for (int left : {first, second, third}) {
    host_.MovePanelLeft(left);
    host_.PauseSlide(kSlidePause);
  }
  host_.MovePanelLeft(parked);
}

void TAutoHide::Show() {
  host_.MakeVisible();
  shown_ = true;
  TPanelBounds bounds = host_.PanelBounds();
  int screenWidth = host_.ScreenWidth();
  if (bounds.Left < 1 - bounds.Width)
    host_.MovePanelLeft(0);
  else if (bounds.Left >= screenWidth - 1)
    host_.MovePanelLeft(screenWidth - bounds.Width);
  StopCount();
  if (Active()) StartCount();
  host_.ForceForeground();
  host_.ReassertTopmost();
}

void TAutoHide::ToggleAutoHide() {
  autoHide_ = !autoHide_;
  host_.StoreAutoHide(autoHide_);
  if (!autoHide_) Show();
}

void TAutoHide::ToggleAlwaysOnTop() {
  alwaysOnTop_ = !alwaysOnTop_;
  host_.StoreAlwaysOnTop(alwaysOnTop_);
  if (!alwaysOnTop_) Show();
}

}  // namespace tw
