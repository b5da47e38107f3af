#pragma once
// The panel's window as auto hide sees it: its real geometry, the screen it stands on,
// whether something of the program is open over it, and the moves, pauses and mappings
// of the slide. GUI thread only.
#include <QWidget>
#include <functional>

#include "panel/AutoHide.h"

class QScreen;

namespace tw {

class TPanelWindowHost : public TAutoHideHost {
 public:
  // welcomePending: the welcome notice is still to come (auto hide waits for it).
  TPanelWindowHost(QWidget& panel, std::function<bool()> welcomePending);

  // A slide step is being shown: the tick skips meanwhile.
  bool Sliding() const { return sliding_; }

  TPanelBounds PanelBounds() const override;
  TPanelScreen Screen() const override;
  bool PanelInUse() const override;
  bool CanPark() const override;
  std::chrono::milliseconds Now() const override;
  void MovePanelLeft(int left) override;
  void PauseSlide(std::chrono::milliseconds duration) override;
  void Withdraw() override;
  void Remap() override;
  void MakeVisible() override;
  void ForceForeground() override;
  void ReassertTopmost() override;
  void StoreAutoHide(bool value) override;
  void StoreAlwaysOnTop(bool value) override;

 private:
  QWidget& panel_;
  std::function<bool()> welcomePending_;
  bool sliding_ = false;
};

// A screen's geometry, work area and neighbours as auto hide needs them; y is the
// height (in global coordinates) at which neighbours are looked for.
TPanelScreen PanelScreenOf(const QScreen& screen, int y);

// Brings a window to the front and activates it; true when it is the active window
// afterwards.
bool ForceForegroundWindow(QWidget& window);

}  // namespace tw
