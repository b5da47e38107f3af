#include "panel/AutoHide.h"

namespace tw {

namespace {
bool WithinVerticalExtent(const TPanelBounds& bounds, TCursorPos cursor) {
  return bounds.Top <= cursor.Y && cursor.Y <= bounds.Bottom();
}
bool IsInside(const TPanelBounds& bounds, TCursorPos cursor) {
  return bounds.Left <= cursor.X && cursor.X <= bounds.Right() &&
         WithinVerticalExtent(bounds, cursor);
}
}  // namespace

void TAutoHide::SetSwitches(bool autoHide, bool alwaysOnTop) {
  autoHide_ = autoHide;
  alwaysOnTop_ = alwaysOnTop;
}

int TAutoHide::HomeLeft() const {
  return parked_ ? parked_->Home.Left : host_.PanelBounds().Left;
}

// Docked: flush with the edge of the screen or of its work area (a side bar shrinks the
// work area), on a side without a neighbouring screen.
std::optional<TAutoHide::TEdge> TAutoHide::DockedEdge(const TPanelBounds& bounds,
                                                      const TPanelScreen& screen) const {
  if (!screen.NeighbourLeft &&
      (bounds.Left == screen.Screen.Left || bounds.Left == screen.WorkArea.Left))
    return TEdge::Left;
  if (!screen.NeighbourRight &&
      (bounds.Right() == screen.Screen.Right() || bounds.Right() == screen.WorkArea.Right()))
    return TEdge::Right;
  return std::nullopt;
}

bool TAutoHide::IsAtEdge(const TParked& parked, TCursorPos cursor) const {
  if (!WithinVerticalExtent(parked.Home, cursor)) return false;
  const TPanelBounds& screen = parked.Screen.Screen;
  if (parked.Edge == TEdge::Left) return cursor.X < screen.Left + kEdgeZone;
  return cursor.X >= screen.Right() - kEdgeZone;
}

void TAutoHide::StartCount() {
  // A running count is not restarted: the 5 seconds run from the first tick outside.
  if (!hideDeadline_) hideDeadline_ = host_.Now() + kHideDelay;
}

void TAutoHide::Tick(TCursorPos cursor) {
  if (!Active() || inTray_ || !host_.CanPark()) {
    StopCount();
    return;
  }
  if (parked_) {
    if (IsAtEdge(*parked_, cursor)) ComeBack();
    return;
  }
  const TPanelBounds bounds = host_.PanelBounds();
  const TPanelScreen screen = host_.Screen();
  const std::optional<TEdge> edge = DockedEdge(bounds, screen);
  // Only a docked panel that nothing holds open counts down; a stale count would
  // otherwise end at once when the panel is docked again or the menu closes.
  if (!edge || host_.PanelInUse() || IsInside(bounds, cursor)) {
    StopCount();
    return;
  }
  StartCount();
  if (host_.Now() >= *hideDeadline_) SlideOut(bounds, screen, *edge);
}

void TAutoHide::ComeBack() {
  const TPanelBounds home = parked_->Home;
  parked_.reset();
  host_.MovePanelLeft(home.Left);
  host_.Remap();
  host_.ReassertTopmost();
}

// Four steps from the docked place to beyond the screen's edge, a quarter of the panel's
// width each (as integer divisions, so a panel docked at the screen's edge passes the
// same columns whatever its width), then off the screen.
void TAutoHide::SlideOut(const TPanelBounds& bounds, const TPanelScreen& screen, TEdge edge) {
  StopCount();
  const int docked = bounds.Left;
  const int parkedLeft =
      edge == TEdge::Left ? screen.Screen.Left - bounds.Width : screen.Screen.Right();
  parked_ = TParked{edge, bounds, screen};
  for (int step = 1; step <= 3; ++step) {
    const int left = edge == TEdge::Left ? docked - step * (docked - parkedLeft) / 4
                                         : parkedLeft - (4 - step) * (parkedLeft - docked) / 4;
    host_.MovePanelLeft(left);
    host_.PauseSlide(kSlidePause);
  }
  host_.MovePanelLeft(parkedLeft);
  host_.Withdraw();
}

// A panel standing beyond an edge without having slid there (moved by hand or by the
// window manager) is docked at that edge of the work area.
void TAutoHide::DockStrandedPanel() {
  const TPanelBounds bounds = host_.PanelBounds();
  const TPanelScreen screen = host_.Screen();
  if (bounds.Left < screen.Screen.Left + 1 - bounds.Width)
    host_.MovePanelLeft(screen.WorkArea.Left);
  else if (bounds.Left >= screen.Screen.Right() - 1)
    host_.MovePanelLeft(screen.WorkArea.Right() - bounds.Width);
}

void TAutoHide::Show() {
  inTray_ = false;
  if (parked_) {
    // Back to its docked place before it is mapped, so it never flashes at the edge.
    host_.MovePanelLeft(parked_->Home.Left);
    parked_.reset();
  }
  host_.MakeVisible();
  DockStrandedPanel();
  StopCount();
  if (Active()) StartCount();
  host_.ForceForeground();
  host_.ReassertTopmost();
}

void TAutoHide::HideToTray() {
  StopCount();
  inTray_ = true;
  host_.Withdraw();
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
