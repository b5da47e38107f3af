#pragma once
// Auto hide at the screen edge: a panel standing flush against the left or right edge of
// the primary screen slides off it in four steps once the cursor has stayed away for
// 5 seconds, parks just outside (left -W or S, W the panel's width, S the screen's full
// width) and comes back at once when the cursor touches that edge within the panel's
// vertical extent, or through Show. Active only while both AutoHide and AlwaysOnTop are
// set.
//
// Qt-free: the window, the cursor and the clock are reached through TAutoHideHost, so
// the whole behaviour runs in tests without a screen. GUI thread only.
#include <chrono>
#include <optional>

namespace tw {

struct TPanelBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

struct TCursorPos {
  int X = 0;
  int Y = 0;
};

class TAutoHideHost {
 public:
  virtual ~TAutoHideHost() = default;
  virtual TPanelBounds PanelBounds() const = 0;
  // The full width of the primary screen (not the work area).
  virtual int ScreenWidth() const = 0;
  virtual std::chrono::milliseconds Now() const = 0;
  virtual void MovePanelLeft(int left) = 0;
  // The pause between slide steps; blocks the GUI thread (100 ms each, 300 ms in all).
  virtual void PauseSlide(std::chrono::milliseconds duration) = 0;
  // Makes the panel visible (which runs its show handler).
  virtual void MakeVisible() = 0;
  virtual void ForceForeground() = 0;
  // Raises the panel as a topmost window at its bounds without activating it.
  virtual void ReassertTopmost() = 0;
  // Store a toggled switch in the settings at once.
  virtual void StoreAutoHide(bool value) = 0;
  virtual void StoreAlwaysOnTop(bool value) = 0;
};

class TAutoHide {
 public:
  static constexpr std::chrono::milliseconds kHideDelay{5000};
  static constexpr std::chrono::milliseconds kSlidePause{100};
  static constexpr int kEdgeZone = 5;

  explicit TAutoHide(TAutoHideHost& host) : host_(host) {}

  // The two switches, as loaded from the settings when the panel is shown.
  void SetSwitches(bool autoHide, bool alwaysOnTop);
  bool AutoHide() const { return autoHide_; }
  bool AlwaysOnTop() const { return alwaysOnTop_; }
  bool Active() const { return autoHide_ && alwaysOnTop_; }
  bool Shown() const { return shown_; }
  // Whether the 5-second count runs.
  bool Counting() const { return hideDeadline_.has_value(); }

  // The step of the panel's 200 ms tick (never called while the panel is dragged): starts
  // or cancels the count, brings a parked panel back at the edge, and slides the panel
  // out once the count has run for 5 seconds.
  void Tick(TCursorPos cursor);
  // The tray icon's and tray menu's "Show": brings the panel back docked and starts the
  // count again when auto hide is active.
  void Show();
  // "Auto Hide" and "Always on Top": invert, store, and show the panel when now off.
  void ToggleAutoHide();
  void ToggleAlwaysOnTop();

  // Menu states: both "Auto Hide" items are enabled exactly while AlwaysOnTop is set.
  bool AutoHideItemEnabled() const { return alwaysOnTop_; }

 private:
  bool IsDockedLeft(const TPanelBounds& bounds) const;
  bool IsDockedRight(const TPanelBounds& bounds) const;
  bool IsAtEdge(const TPanelBounds& bounds, TCursorPos cursor) const;
  void StartCount();
  void StopCount() { hideDeadline_.reset(); }
  void ComeBack(const TPanelBounds& bounds);
  void SlideOut();
  void SlideThrough(int first, int second, int third, int parked);

  TAutoHideHost& host_;
  bool autoHide_ = true;
  bool alwaysOnTop_ = true;
  bool shown_ = true;
  std::optional<std::chrono::milliseconds> hideDeadline_;
};

}  // namespace tw
