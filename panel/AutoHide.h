#pragma once
// Auto hide at the screen edge: a panel docked against the left or right edge of its
// screen (flush with the edge of the screen or of its work area) slides off it in four
// steps once the cursor has stayed away for 5 seconds, parks beyond the screen's edge and
// comes back at once when the cursor touches that edge within the panel's vertical extent,
// or through Show. Active only while both AutoHide and AlwaysOnTop are set.
//
// A parked panel is withdrawn from the screen: window managers keep a strip of every
// window on screen (openbox keeps 14 px), so a panel merely moved beyond the edge would
// stay in sight and under the cursor. The 200 ms tick watches the edge without a window
// there. Positions are always read back from the window system, never taken as asked for.
//
// Qt-free: the window, the screen, the cursor and the clock are reached through
// TAutoHideHost, so the whole behaviour runs in tests without a screen. GUI thread only.
#include <chrono>
#include <optional>

namespace tw {

struct TPanelBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  int Right() const { return Left + Width; }  // one past the last column
  int Bottom() const { return Top + Height; }
};

struct TCursorPos {
  int X = 0;
  int Y = 0;
};

// The screen the panel stands on, its work area (the screen less the bars along its
// edges), and whether another screen adjoins its left or right edge: a panel never parks
// over a neighbouring screen.
struct TPanelScreen {
  TPanelBounds Screen;
  TPanelBounds WorkArea;
  bool NeighbourLeft = false;
  bool NeighbourRight = false;
};

class TAutoHideHost {
 public:
  virtual ~TAutoHideHost() = default;
  // Where the window system has the panel now.
  virtual TPanelBounds PanelBounds() const = 0;
  virtual TPanelScreen Screen() const = 0;
  // A notice, menu, dialog or drag is open over the panel, or the welcome notice is still
  // to come: no count runs meanwhile.
  virtual bool PanelInUse() const = 0;
  // The window system lets the panel place itself beyond the screen's edge and tells
  // where the cursor is (Wayland does neither): auto hide stays still otherwise.
  virtual bool CanPark() const = 0;
  virtual std::chrono::milliseconds Now() const = 0;
  virtual void MovePanelLeft(int left) = 0;
  // The pause between slide steps; blocks the GUI thread (100 ms each, 300 ms in all).
  virtual void PauseSlide(std::chrono::milliseconds duration) = 0;
  // Takes the panel off the screen (parked or hidden to the tray).
  virtual void Withdraw() = 0;
  // Puts a parked panel back on the screen without activating it.
  virtual void Remap() = 0;
  // Makes the panel visible and active (Show).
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

  enum class TEdge { Left, Right };

  explicit TAutoHide(TAutoHideHost& host) : host_(host) {}

  // The two switches, as loaded from the settings when the panel is shown.
  void SetSwitches(bool autoHide, bool alwaysOnTop);
  bool AutoHide() const { return autoHide_; }
  bool AlwaysOnTop() const { return alwaysOnTop_; }
  bool Active() const { return autoHide_ && alwaysOnTop_; }
  // On screen: neither parked nor hidden to the tray.
  bool Shown() const { return !parked_ && !inTray_; }
  bool Parked() const { return parked_.has_value(); }
  // Whether the 5-second count runs.
  bool Counting() const { return hideDeadline_.has_value(); }
  // Where the panel stands when it is on screen: a parked panel's docked place. This is
  // the position to store, never the parked one.
  int HomeLeft() const;

  // The step of the panel's 200 ms tick (never called while the panel is dragged): starts
  // or cancels the count, brings a parked panel back at the edge, and slides the panel
  // out once the count has run for 5 seconds.
  void Tick(TCursorPos cursor);
  // The tray icon's, the tray menu's and a second start's "Show": brings the panel back
  // from wherever it is parked, docked, and starts the count again when auto hide is active.
  void Show();
  // Hide to tray: off the screen until Show; the edge does not bring it back.
  void HideToTray();
  // "Auto Hide" and "Always on Top": invert, store, and show the panel when now off.
  void ToggleAutoHide();
  void ToggleAlwaysOnTop();

  // Menu states: both "Auto Hide" items are enabled exactly while AlwaysOnTop is set.
  bool AutoHideItemEnabled() const { return alwaysOnTop_; }

 private:
  struct TParked {
    TEdge Edge;
    TPanelBounds Home;  // the docked bounds it slid out from
    TPanelScreen Screen;
  };

  std::optional<TEdge> DockedEdge(const TPanelBounds& bounds, const TPanelScreen& screen) const;
  bool IsAtEdge(const TParked& parked, TCursorPos cursor) const;
  void StartCount();
  void StopCount() { hideDeadline_.reset(); }
  void ComeBack();
  void SlideOut(const TPanelBounds& bounds, const TPanelScreen& screen, TEdge edge);
  void DockStrandedPanel();

  TAutoHideHost& host_;
  bool autoHide_ = true;
  bool alwaysOnTop_ = true;
  bool inTray_ = false;
  std::optional<TParked> parked_;
  std::optional<std::chrono::milliseconds> hideDeadline_;
};

}  // namespace tw
